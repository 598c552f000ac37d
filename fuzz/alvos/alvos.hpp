#pragma once

// The entry points that read outside input, each fed one input as the fuzzer and the
// regression tests give it. An entry returns normally for every input; a broken promise of
// the code under test (a half-written file, a file outside the export folder, an answer that
// contradicts itself) aborts, so the fuzzer reports it as a crash.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace zavel::fuzz {

// A broken promise: says which, then aborts.
[[noreturn]] inline void falhar(const char* promessa) {
  std::fprintf(stderr, "promessa quebrada: %s\n", promessa);
  std::abort();
}

// The bytes as a whole PDF file given to the analysis.
void alvo_analise_pdf(std::string_view dados);

// The bytes as a whole PDF file given to the PDF/A-2b conversion.
void alvo_conversao_pdfa(std::string_view dados);

// The bytes as the JSON text of one manifest: parsed, read and validated.
void alvo_manifesto(std::string_view dados);

// The bytes as both the base PDF and the external PDF of a fixed manifest with a stamp, a
// bookmark and an index link, exported into a private temporary folder.
void alvo_exportacao(std::string_view dados);

// The bytes as the JSON text of one written piece: parsed, read, validated and written into
// a private temporary folder, every path it names replaced by a fixed one there.
void alvo_peca_payload(std::string_view dados);

// The bytes as the external PDF of a fixed written piece (a text sheet, then the external
// pages with page numbers stamped), written into a private temporary folder.
void alvo_peca_externa(std::string_view dados);

// The bytes as a font file: parsed with every figure read, loaded as a stamp font, and used
// for the text sheet of a fixed written piece.
void alvo_fonte(std::string_view dados);

struct Alvo {
  std::string_view nome;  // name of its seeds and regression cases (folder and list)
  void (*executar)(std::string_view dados);
};

// Every target. A new one is its function (a file listed in alvos/CMakeLists.txt), one line
// here, one zavel_fuzz line in fuzz/CMakeLists.txt and its seeds: a folder fuzz/corpus/<nome>,
// a list fuzz/corpus/<nome>.lista of shared seed PDFs, or both (tests/regressao the same way);
// scripts/fuzz.sh and the regression test then pick it up.
inline constexpr std::array ALVOS{
    Alvo{"analise_pdf", alvo_analise_pdf},
    Alvo{"conversao_pdfa", alvo_conversao_pdfa},
    Alvo{"manifesto", alvo_manifesto},
    Alvo{"exportacao", alvo_exportacao},
    Alvo{"peca_payload", alvo_peca_payload},
    Alvo{"peca_externa", alvo_peca_externa},
    Alvo{"fonte", alvo_fonte},
};

}  // namespace zavel::fuzz
