/*
 * Tests the candidate paths for a system font and an sRGB profile, whose first entries change with
 * WINDIR, and the choice of the first path in a list that is a regular file.
 */
#include "platform/ficheiros_sistema.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "apoio/ficheiros_teste.hpp"

namespace zavel::platform {
namespace {

TEST(FicheirosSistema, CandidatosDoWindowsSoComWindir) {
  ::unsetenv("WINDIR");
  // With WINDIR unset, the DejaVu font comes first and only two profile candidates remain.
  EXPECT_EQ(FONTES_TTF_SISTEMA().front(), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  EXPECT_EQ(PERFIS_SRGB_SISTEMA().size(), 2u);
  ::setenv("WINDIR", "C:/Windows", 1);
  // Once WINDIR is set, the paths built from it come before the others.
  EXPECT_EQ(FONTES_TTF_SISTEMA().front(), "C:/Windows/Fonts/arial.ttf");
  EXPECT_EQ(PERFIS_SRGB_SISTEMA().front(),
            "C:/Windows/System32/spool/drivers/color/sRGB Color Space Profile.icm");
  ::unsetenv("WINDIR");
}

TEST(FicheirosSistema, SoFicheirosRegularesContam) {
  teste::PastaTemporaria pasta;
  teste::escrever_ficheiro(pasta / "real.ttf", "x");
  std::filesystem::create_symlink(pasta / "real.ttf", pasta / "ligacao.ttf");
  std::filesystem::create_directory(pasta / "pasta.ttf");
  // The missing file, the directory and the symbolic link are all passed over, although the link
  // points at a regular file; only real.ttf is taken.
  EXPECT_EQ(primeiro_existente({pasta / "falta.ttf", pasta / "pasta.ttf", pasta / "ligacao.ttf",
                                pasta / "real.ttf"}),
            pasta / "real.ttf");
  // A list with no regular file gives nullopt.
  EXPECT_EQ(primeiro_existente({pasta / "falta.ttf"}), std::nullopt);
}

}  // namespace
}  // namespace zavel::platform
