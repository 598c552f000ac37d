#pragma once

// What a job leaves behind when it ends, whatever the outcome: its input files (working
// copies handed over with the manifests) are removed, and so are leftover export temporaries
// in the folders of its inputs and outputs.

#include <string>
#include <vector>

#include "pdf_export/manifesto.hpp"

namespace zavel::pdf_export {

// Every `paginasBase` and external `ficheiro`, each once, less those that are also a `saida`
// of the job, in the order they first appear.
std::vector<std::string> entradas_da_exportacao(const std::vector<Manifesto>& manifestos);

// The folders of the inputs and of every `saida`, each once; a bare file name adds none.
std::vector<std::string> pastas_da_exportacao(const std::vector<std::string>& entradas,
                                              const std::vector<Manifesto>& manifestos);

// Runs the clean-up and answers its messages in the order they arose (none when all went
// well). A temporary that a running save is still writing is left alone, and so is whatever is
// the same file as an output of the job once its saves are done, however its path is spelt.
std::vector<std::string> limpar_exportacao(const std::vector<Manifesto>& manifestos);

}  // namespace zavel::pdf_export
