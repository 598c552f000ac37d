// Times the PDF/A-2b conversion of whole files and compares it, in the same run, with
// Ghostscript's PDF/A-2b conversion of the same files.
//
//   bench_conversao_pdfa [--paginas N] [--saida PASTA] [ficheiro.pdf ...]
//
// Without files it converts a document of N pages (300 by default) that it makes itself,
// naming TrueType fonts without embedding them. One line per file: our time, size and
// warnings (or error), then Ghostscript's time and size and the ratios. --saida writes each
// converted file (ours, and Ghostscript's as *.gs.pdf) into the given folder.

#include "pdf/conversao_pdfa.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "medicao.hpp"
#include "pdf/base/qpdf.hpp"

// The current environment is handed on to Ghostscript through posix_spawn.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

double ms_desde(Relogio::time_point inicio) {
  return std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
}

// A document of many text pages whose fonts are named but not embedded: three TrueType
// families with Windows names and the standard Helvetica.
std::string documento_gerado(int paginas) {
  QPDF qpdf;
  qpdf.emptyPDF();
  auto fontes = QPDFObjectHandle::newDictionary();
  // Each pair is a font subtype and a base name; the fonts get no descriptor or embedded font
  // program.
  const char* nomes[][2] = {{"/TrueType", "/Arial"},
                            {"/TrueType", "/TimesNewRoman"},
                            {"/TrueType", "/CourierNew"},
                            {"/Type1", "/Helvetica"}};
  for (int i = 0; i < 4; ++i) {
    auto f = QPDFObjectHandle::newDictionary();
    f.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    f.replaceKey("/Subtype", QPDFObjectHandle::newName(nomes[i][0]));
    f.replaceKey("/BaseFont", QPDFObjectHandle::newName(nomes[i][1]));
    f.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
    // The keys /F1 to /F4 match the names the content streams pick with linha % 4 + 1.
    fontes.replaceKey("/F" + std::to_string(i + 1), qpdf.makeIndirectObject(f));
  }
  // One indirect resource dictionary is shared by every page, so the font objects are written
  // once.
  auto recursos = qpdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
  recursos.replaceKey("/Font", fontes);
  for (int p = 0; p < paginas; ++p) {
    std::ostringstream conteudo;
    for (int linha = 0; linha < 45; ++linha) {
      // Fonts cycle F1, F2, F3, F4 line by line; 45 lines step down by 16 from 800 to 800 - 16 *
      // 44 = 96.
      conteudo << "BT /F" << (linha % 4 + 1) << " 11 Tf 56 " << (800 - 16 * linha) << " Td (Pagina "
               << p + 1 << ", linha " << linha + 1
               << ": texto de exemplo para medir a conversao.) Tj ET\n";
    }
    auto pagina = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
    pagina.replaceKey("/Resources", recursos);
    pagina.replaceKey("/Contents", qpdf.newStream(conteudo.str()));
    // With false as its second argument, addPage appends the page at the end, keeping page order.
    qpdf.addPage(qpdf.makeIndirectObject(pagina), false);
  }
  // The writer serialises into a memory buffer, whose bytes are copied into the returned string.
  QPDFWriter escritor(qpdf);
  escritor.setOutputMemory();
  escritor.write();
  auto buffer = escritor.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// Splits PATH on ':' and returns the first candidate the process may execute; an empty entry
// stands for the current folder. The result is empty when PATH is unset or no entry holds the
// program.
std::optional<fs::path> procurar_programa(const std::string& nome) {
  const char* caminhos = std::getenv("PATH");
  if (!caminhos) return std::nullopt;
  std::istringstream lista(caminhos);
  for (std::string pasta; std::getline(lista, pasta, ':');) {
    const fs::path candidato = fs::path(pasta.empty() ? "." : pasta) / nome;
    if (access(candidato.c_str(), X_OK) == 0) return candidato;
  }
  return std::nullopt;
}

// Escapes '(', ')' and '\' so that the path cannot end the PostScript string early; for example
// a(b becomes (a\(b).
std::string string_postscript(const std::string& texto) {
  std::string saida = "(";
  for (char c : texto) {
    if (c == '(' || c == ')' || c == '\\') saida += '\\';
    saida += c;
  }
  return saida + ")";
}

// Ghostscript's PDF/A definition file: the output intent with our sRGB profile.
std::string definicao_pdfa(const fs::path& perfil) {
  // The file defines a three-component stream object filled from the profile file, an OutputIntent
  // dictionary that points at it, and puts that intent into the catalog's /OutputIntents.
  return "%!\n/ICCProfile " + string_postscript(perfil.string()) +
         " def\n"
         "[/_objdef {icc_PDFA} /type /stream /OBJ pdfmark\n"
         "[{icc_PDFA} << /N 3 >> /PUT pdfmark\n"
         "[{icc_PDFA} ICCProfile (r) file /PUT pdfmark\n"
         "[/_objdef {OutputIntent_PDFA} /type /dict /OBJ pdfmark\n"
         "[{OutputIntent_PDFA} << /Type /OutputIntent /S /GTS_PDFA1 "
         "/DestOutputProfile {icc_PDFA} /OutputConditionIdentifier (sRGB) >> /PUT pdfmark\n"
         "[{Catalog} << /OutputIntents [ {OutputIntent_PDFA} ] >> /PUT pdfmark\n";
}

// ok starts false, so each early return in converter_com_gs reports a failure, and ms stays 0 when
// Ghostscript never ran.
struct ResultadoGs {
  bool ok = false;
  double ms = 0;
  std::uintmax_t tamanho = 0;
  long pico_kib = 0;
};

ResultadoGs converter_com_gs(const fs::path& gs, const fs::path& perfil, const fs::path& definicao,
                             const fs::path& entrada, const fs::path& saida) {
  // The profile path is passed with --permit-file-read because the definition file opens it with
  // (r) file while Ghostscript runs.
  std::vector<std::string> argumentos{gs.string(),
                                      "-dPDFA=2",
                                      "-dBATCH",
                                      "-dNOPAUSE",
                                      "-dQUIET",
                                      "-sDEVICE=pdfwrite",
                                      "-sColorConversionStrategy=RGB",
                                      "-dPDFACompatibilityPolicy=1",
                                      "--permit-file-read=" + perfil.string(),
                                      "-sOutputFile=" + saida.string(),
                                      definicao.string(),
                                      entrada.string()};
  // The pointers point into the strings of argumentos, which must stay alive until posix_spawn has
  // returned.
  std::vector<char*> argv;
  for (auto& a : argumentos) argv.push_back(a.data());
  argv.push_back(nullptr);

  ResultadoGs r;
  // The clock starts before the launch, so Ghostscript's time includes starting the process and
  // reading the input, while ours in main excludes reading.
  const auto inicio = Relogio::now();
  pid_t pid = 0;
  // Ghostscript's own messages would break the one-line-per-file report.
  posix_spawn_file_actions_t accoes;
  posix_spawn_file_actions_init(&accoes);
  posix_spawn_file_actions_addopen(&accoes, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&accoes, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // posix_spawn uses the full path found in PATH; it does not search PATH itself.
  const int lancado = posix_spawn(&pid, gs.c_str(), &accoes, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&accoes);
  if (lancado != 0) return r;
  int estado = 0;
  rusage uso{};
  // wait4 fills uso with the child's own usage, so ru_maxrss is Ghostscript's peak resident set,
  // not this process's.
  if (wait4(pid, &estado, 0, &uso) != pid) return r;
  r.ms = ms_desde(inicio);
  r.pico_kib = uso.ru_maxrss;
  std::error_code erro;
  // The error_code form keeps a missing output file from throwing; it then makes ok false.
  r.tamanho = fs::file_size(saida, erro);
  // Success needs a normal exit with status 0 and an output file whose size could be read.
  r.ok = WIFEXITED(estado) && WEXITSTATUS(estado) == 0 && !erro;
  return r;
}

// The peak is cumulative for the whole process, so each file's figure is at least as large as
// every earlier one.
long pico_memoria_kib() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  return uso.ru_maxrss;
}

// Builds the count followed by each warning, for example "2 aviso(s) | a | b".
std::string avisos_em_texto(const std::vector<std::string>& avisos) {
  std::string texto = std::to_string(avisos.size()) + " aviso(s)";
  for (const auto& a : avisos) texto += " | " + a;
  return texto;
}

}  // namespace

int main(int argc, char** argv) {
  int paginas = 300;
  std::optional<fs::path> pasta_saida;
  std::vector<fs::path> ficheiros;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option at the end of the list has no value, so it falls through to the last branch and
    // becomes a file name. A count that atoi cannot read becomes 0.
    if (a == "--paginas" && i + 1 < argc) {
      paginas = std::atoi(argv[++i]);
    } else if (a == "--saida" && i + 1 < argc) {
      pasta_saida = argv[++i];
    } else if (a == "--help" || a == "-h") {
      std::cout << "uso: " << argv[0] << " [--paginas N] [--saida PASTA] [ficheiro.pdf ...]\n";
      return 0;
    } else {
      // Any other argument, including an unknown option, is taken as an input file.
      ficheiros.emplace_back(a);
    }
  }
  if (pasta_saida) fs::create_directories(*pasta_saida);

  // The process id in the folder name keeps concurrent runs from sharing temporary files.
  const fs::path temporaria =
      fs::temp_directory_path() / ("zavel-bench-" + std::to_string(getpid()));
  fs::create_directories(temporaria);
  if (ficheiros.empty()) {
    const auto inicio = Relogio::now();
    const fs::path gerado = temporaria / ("documento-" + std::to_string(paginas) + "-paginas.pdf");
    zavel::bench::escrever_ficheiro(gerado, documento_gerado(paginas));
    std::cout << "Documento gerado: " << paginas << " páginas, " << fs::file_size(gerado)
              << " bytes, em " << ms_desde(inicio) << " ms\n";
    ficheiros.push_back(gerado);
  }

  // weakly_canonical folds the ".." away, so Ghostscript gets the same resolved path both in
  // --permit-file-read and in the definition file.
  const fs::path perfil = fs::weakly_canonical(fs::path(ZAVEL_PASTA_BENCH) / ".." / "resources" /
                                               "sRGB_IEC61966-2.1.icc");
  const auto gs = procurar_programa("gs");
  const fs::path definicao = temporaria / "PDFA_def.ps";
  // The definition file is written only when Ghostscript will run.
  if (gs) {
    zavel::bench::escrever_ficheiro(definicao, definicao_pdfa(perfil));
  } else {
    std::cout << "Ghostscript (gs) não encontrado: só a nossa conversão é medida.\n";
  }

  for (const auto& ficheiro : ficheiros) {
    const std::string bytes = zavel::bench::ler_ficheiro(ficheiro);
    const auto inicio = Relogio::now();
    // Only the conversion of bytes already in memory is timed.
    auto r = zavel::pdf::converter_bytes_em_pdfa(bytes);
    const double ms = ms_desde(inicio);
    std::cout << ficheiro.filename().string() << ": ";
    if (!r) {
      std::cout << "zavel erro em " << ms << " ms: " << r.erro();
    } else {
      std::cout << "zavel " << ms << " ms, " << r->pdf.size() << " B, pico " << pico_memoria_kib()
                << " KiB";
      // Our output keeps the input's file name inside the output folder.
      if (pasta_saida) zavel::bench::escrever_ficheiro(*pasta_saida / ficheiro.filename(), r->pdf);
    }
    if (gs) {
      // Ghostscript always writes a file; it goes to the temporary folder when no output folder
      // was given.
      const fs::path saida_gs =
          (pasta_saida ? *pasta_saida : temporaria) / (ficheiro.stem().string() + ".gs.pdf");
      const auto g = converter_com_gs(*gs, perfil, definicao, ficheiro, saida_gs);
      if (!g.ok) {
        std::cout << "; gs falhou após " << g.ms << " ms";
      } else {
        std::cout << "; gs " << g.ms << " ms, " << g.tamanho << " B, pico " << g.pico_kib << " KiB";
        // Ratios are printed only when both conversions succeeded; a value above 1 means
        // Ghostscript was slower or larger.
        if (r) {
          std::cout << "; tempo gs/zavel " << g.ms / ms << "x, tamanho gs/zavel "
                    << static_cast<double>(g.tamanho) / static_cast<double>(r->pdf.size());
        }
      }
      // Without an output folder Ghostscript's file is deleted after its size is read.
      if (!pasta_saida) fs::remove(saida_gs);
    }
    if (r) std::cout << "; " << avisos_em_texto(r->avisos);
    std::cout << "\n";
  }
  std::error_code erro;
  // The error_code overload keeps a failed cleanup from throwing at exit.
  fs::remove_all(temporaria, erro);
  return 0;
}
