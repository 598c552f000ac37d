"""What case files import: the case decorator and the check."""

CASOS = []


def caso(funcao):
    """Registers a case: a function taking the runner's Contexto."""
    CASOS.append(funcao)
    return funcao


class Falha(Exception):
    pass


def verificar(condicao, mensagem):
    if not condicao:
        raise Falha(mensagem)
