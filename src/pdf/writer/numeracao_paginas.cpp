#include "pdf/writer/numeracao_paginas.hpp"

#include <cmath>

#include "comum/fronteira.hpp"
#include "comum/numeros.hpp"
#include "pdf/base/arvore_paginas.hpp"
#include "pdf/base/leitura_objetos.hpp"
#include "pdf/base/numero_pdf.hpp"
#include "pdf/writer/objetos_documento.hpp"

namespace zavel::pdf {
namespace {

std::string texto_pagina(const char* antes, std::uint32_t pagina, const char* depois) {
  return antes + std::to_string(pagina) + depois;
}

// The page's own MediaBox or the nearest ancestor's.
Resultado<QPDFObjectHandle> procurar_mediabox(QPDFObjectHandle pagina, std::uint32_t numero) {
  auto caixa = atributo_herdado(pagina, "/MediaBox");
  if (!caixa) return caixa.erro_como_valor();
  if (!*caixa) return falha(texto_pagina("MediaBox ausente na página ", numero, ""));
  return **caixa;
}

struct Caixa {
  float x1, y1, x2, y2;
};

Resultado<Caixa> ler_caixa(QPDFObjectHandle valor, std::uint32_t numero) {
  auto lido = ler_retangulo(valor, ItensIndiretos::seguir);
  if (const auto* falta = std::get_if<NaoRetangulo>(&lido)) {
    switch (falta->defeito) {
      case DefeitoRetangulo::nao_e_lista:
        return falha(erro_tipo("array", falta->objeto));
      case DefeitoRetangulo::sem_quatro_itens:
        return falha(texto_pagina("MediaBox inválida na página ", numero, ""));
      case DefeitoRetangulo::item_nao_numerico:
        return falha(erro_tipo("number", falta->objeto));
    }
  }
  const auto& r = std::get<Retangulo>(lido);
  return Caixa{static_cast<float>(r.x1), static_cast<float>(r.y1), static_cast<float>(r.x2),
               static_cast<float>(r.y2)};
}

// The new stream goes last in Contents. A reference to an array of streams is not wrapped
// in another array (that would hide the page's own content): its items are copied into a
// new array for this page, so pages sharing that array keep theirs unnumbered.
bool acrescentar_conteudo(QPDFObjectHandle pagina, QPDFObjectHandle stream) {
  auto conteudo = pagina.getKey("/Contents");
  if (conteudo.isIndirect()) {
    if (conteudo.isStream()) {
      pagina.replaceKey("/Contents", QPDFObjectHandle::newArray({conteudo, stream}));
      return true;
    }
    if (!conteudo.isArray()) return false;
    auto copia = QPDFObjectHandle::newArray(conteudo.getArrayAsVector());
    copia.appendItem(stream);
    pagina.replaceKey("/Contents", copia);
    return true;
  }
  if (!conteudo.isArray()) return false;
  conteudo.appendItem(stream);
  return true;
}

// Each stroke of `numero` in drawing order, as tracar(xa, ya, xb, yb): the ends that the
// drawing writes, computed once for it and for the check of what it may write.
template <typename Tracar>
void percorrer_tracos(std::uint32_t numero, float x0, float y0, float escala, Tracar&& tracar) {
  const std::string digitos = std::to_string(numero);
  for (std::size_t k = 0; k < digitos.size(); ++k) {
    const float avanco = static_cast<float>(k) * AVANCO_DIGITO_CARIMBO;
    const float xd = avanco * escala + x0;
    const auto lit = DIGITOS_SEGMENTOS[static_cast<std::size_t>(digitos[k] - '0')];
    for (std::size_t i = 0; i < SEGMENTOS_SETE.size(); ++i) {
      if (!((lit >> i) & 1)) continue;
      const auto& seg = SEGMENTOS_SETE[i];
      tracar(seg.x1 * escala + xd, seg.y1 * escala + y0, seg.x2 * escala + xd,
             seg.y2 * escala + y0);
    }
  }
}

}  // namespace

std::string desenhar_numero_sete_segmentos(std::uint32_t numero, float x0, float y0, float escala) {
  std::string saida = "q " + formatar_decimal(ESPESSURA_TRACO_CARIMBO) + " w 0 0 0 RG\n";
  percorrer_tracos(numero, x0, y0, escala, [&saida](float xa, float ya, float xb, float yb) {
    saida += formatar_decimal(xa) + ' ' + formatar_decimal(ya) + " m " + formatar_decimal(xb) +
             ' ' + formatar_decimal(yb) + " l S\n";
  });
  saida += "Q\n";
  return saida;
}

Resultado<void> carimbar_numero_pagina(QPDF& documento, std::uint32_t pagina,
                                       std::uint32_t numero) {
  return na_fronteira([&]() -> Resultado<void> {
    auto objeto = pagina_numero(documento, pagina);
    if (!objeto) return falha(texto_pagina("A página ", pagina, " não existe no PDF final"));
    return numerar_pagina(documento, *objeto, pagina, numero);
  });
}

Resultado<void> numerar_pagina(QPDF& documento, QPDFObjectHandle objeto, std::uint32_t pagina,
                               std::uint32_t numero) {
  auto caixa_pdf = procurar_mediabox(objeto, pagina);
  if (!caixa_pdf) return caixa_pdf.erro_como_valor();
  auto caixa = ler_caixa(*caixa_pdf, pagina);
  if (!caixa) return caixa.erro_como_valor();

  const float largura = caixa->x2 - caixa->x1;
  const float altura = caixa->y2 - caixa->y1;
  float escala = std::fmin(largura, altura) / ESCALA_CARIMBO_REFERENCIA_PT;
  if (escala < ESCALA_CARIMBO_MIN) escala = ESCALA_CARIMBO_MIN;
  if (escala > ESCALA_CARIMBO_MAX) escala = ESCALA_CARIMBO_MAX;
  const float x0 = (-RECUO_DIREITO_CARIMBO * escala) + caixa->x2;
  const float y0 = (RECUO_INFERIOR_CARIMBO * escala) + caixa->y1;
  // A box whose strokes fall at or beyond 2^31 points (or out of a float's range) makes no
  // drawable number: such a number comes out as an integer readers refuse, or "inf".
  bool representavel = true;
  percorrer_tracos(numero, x0, y0, escala,
                   [&representavel](float xa, float ya, float xb, float yb) {
                     for (const float v : {xa, ya, xb, yb})
                       representavel = representavel && cabe_em_numero_pdf(v);
                   });
  if (!representavel) return falha(texto_pagina("MediaBox inválida na página ", pagina, ""));

  auto stream = documento.newStream(desenhar_numero_sete_segmentos(numero, x0, y0, escala));
  if (!acrescentar_conteudo(objeto, stream)) {
    return falha(texto_pagina("A página ", pagina, " não tem Contents válido"));
  }
  return {};
}

}  // namespace zavel::pdf
