#include "platform/definicoes_escrita.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "apoio/ficheiros_teste.hpp"

namespace zavel::platform {
namespace {

namespace fs = std::filesystem;

// GLib reads the XDG folders once per process: each test sets them before its first call
// (ctest runs every test in a process of its own).
class DefinicoesEscrita : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(pasta_ / "dados" / "applications");
    fs::create_directories(pasta_ / "sistema");
    ::setenv("XDG_DATA_HOME", (pasta_ / "dados").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (pasta_ / "sistema").c_str(), 1);
  }

  // A settings application that writes its name into `marca` when started.
  fs::path instalar(std::string_view identificador) {
    const auto marca = pasta_ / (std::string(identificador) + ".aberta");
    std::ofstream(pasta_ / "dados" / "applications" / identificador)
        << "[Desktop Entry]\nType=Application\nName=Teclado\n"
        << "Exec=/bin/sh -c \"echo aberta > " << marca.string() << "\"\n";
    return marca;
  }

  static bool esperar(const fs::path& ficheiro) {
    for (int i = 0; i < 100 && !fs::exists(ficheiro); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return fs::exists(ficheiro);
  }

  teste::PastaTemporaria pasta_;
};

TEST_F(DefinicoesEscrita, NenhumaInstalada) {
  auto aberta = abrir_definicoes_escrita_sistema();
  ASSERT_FALSE(aberta.ok());
  EXPECT_EQ(aberta.erro(), "nenhuma aplicação de definições encontrada");
}

TEST_F(DefinicoesEscrita, APrimeiraDaListaEAberta) {
  const auto lista = aplicacoes_definicoes_escrita();
  ASSERT_GE(lista.size(), 2u);
  const auto segunda = instalar(lista[1]);
  const auto ultima = instalar(lista.back());
  ASSERT_TRUE(abrir_definicoes_escrita_sistema().ok());
  EXPECT_TRUE(esperar(segunda));
  EXPECT_FALSE(fs::exists(ultima));
}

}  // namespace
}  // namespace zavel::platform
