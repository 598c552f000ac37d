#include "shell/navegacao_fecho/acompanhamento_navegacao.hpp"

#include "shell/navegacao_fecho/politica_navegacao.hpp"

namespace zavel::shell {

namespace {

bool documento_about(std::string_view endereco) {
  return endereco.starts_with("about:");
}

// The main frame's request is known: the effects of an allowed navigation, once per load.
void conhecer_pedido(AcompanhamentoNavegacao& a, std::string_view endereco,
                     const ClassificarEndereco& classificar, EfeitosCarregamento& efeitos) {
  a.endereco_pedido = std::string(endereco);
  a.pedido_conhecido = true;
  if (!a.registada && classificar(endereco) == ClasseEndereco::no_dominio) {
    a.registada = true;
    efeitos.registar_navegacao = true;
  }
}

}  // namespace

EfeitosCarregamento ao_iniciar_carregamento(AcompanhamentoNavegacao& a,
                                            std::string_view endereco_vista, bool do_programa,
                                            const ClassificarEndereco& classificar) {
  EfeitosCarregamento efeitos;
  a.endereco_pedido.clear();
  a.pedido_conhecido = false;
  a.registada = false;
  a.falhou = false;
  a.recusado = false;
  if (do_programa) conhecer_pedido(a, endereco_vista, classificar, efeitos);
  return efeitos;
}

EfeitosCarregamento ao_pedir_documento(AcompanhamentoNavegacao& a, std::string_view endereco,
                                       const ClassificarEndereco& classificar) {
  EfeitosCarregamento efeitos;
  conhecer_pedido(a, endereco, classificar, efeitos);
  return efeitos;
}

EfeitosCarregamento ao_confirmar_documento(AcompanhamentoNavegacao& a,
                                           std::string_view endereco_vista,
                                           const ClassificarEndereco& classificar) {
  EfeitosCarregamento efeitos;
  efeitos.pagina_atual = true;
  // WebKit asks no response question for about: documents; the main frame's is undone when
  // it has loaded. A web address whose port WebKit refuses also ends at about:blank, without
  // a failure: that one is a failed navigation (see the end).
  if (documento_about(endereco_vista) &&
      (!a.pedido_conhecido || documento_about(a.endereco_pedido))) {
    a.recusado = true;
    efeitos.linha_bloqueada = linha_navegacao_bloqueada(endereco_vista);
    return efeitos;
  }
  if (!a.pedido_conhecido) conhecer_pedido(a, endereco_vista, classificar, efeitos);
  return efeitos;
}

EfeitosCarregamento ao_falhar_carregamento(AcompanhamentoNavegacao& a, std::string_view endereco,
                                           bool parado, const ClassificarEndereco& classificar) {
  EfeitosCarregamento efeitos;
  if (parado) {
    efeitos.pagina_atual = true;
    return efeitos;
  }
  a.falhou = true;
  // A foreign address is the default browser's even when it cannot be reached from here.
  if (classificar(endereco) == ClasseEndereco::externo) {
    efeitos.pagina_atual = true;
    efeitos.abrir_no_navegador = std::string(endereco);
    return efeitos;
  }
  efeitos.conclusao = Conclusao::falha;
  efeitos.endereco_concluido = std::string(endereco);
  return efeitos;
}

EfeitosCarregamento ao_terminar_carregamento(AcompanhamentoNavegacao& a,
                                             std::string_view endereco_vista) {
  EfeitosCarregamento efeitos;
  if (a.falhou) return efeitos;
  if (a.recusado) {
    a.recusado = false;
    efeitos.voltar = true;
    return efeitos;
  }
  if (endereco_vista == "about:blank" && a.pedido_conhecido && a.endereco_pedido != "about:blank") {
    efeitos.conclusao = Conclusao::falha;
    efeitos.endereco_concluido = a.endereco_pedido;
    return efeitos;
  }
  efeitos.conclusao = Conclusao::sucesso;
  efeitos.endereco_concluido = std::string(endereco_vista);
  return efeitos;
}

}  // namespace zavel::shell
