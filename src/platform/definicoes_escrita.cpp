/*
 * Tries each desktop entry of kAplicacoes in order, skipping any that g_desktop_app_info_new
 * cannot load, and launches the first one that loads; aplicacoes_definicoes_escrita hands out a
 * span over the same static array.
 */
#include "platform/definicoes_escrita.hpp"

#include <gio/gdesktopappinfo.h>

#include <array>
#include <memory>
#include <string>

namespace zavel::platform {
namespace {

constexpr std::array<std::string_view, 6> kAplicacoes{
    "gnome-keyboard-panel.desktop",       "kcm_keyboard.desktop",
    "xfce-keyboard-settings.desktop",     "mate-keyboard.desktop",
    "cinnamon-settings-keyboard.desktop", "lxqt-config-input.desktop"};

struct LibertarObjeto {
  void operator()(gpointer objeto) const { g_object_unref(objeto); }
};
struct LibertarErro {
  void operator()(GError* erro) const { g_error_free(erro); }
};

}  // namespace

std::span<const std::string_view> aplicacoes_definicoes_escrita() {
  return kAplicacoes;
}

Resultado<void> abrir_definicoes_escrita_sistema() {
  for (auto identificador : kAplicacoes) {
    // The unique_ptr drops the reference with g_object_unref on every way out of the loop body,
    // the early returns included.
    std::unique_ptr<GDesktopAppInfo, LibertarObjeto> aplicacao(
        g_desktop_app_info_new(std::string(identificador).c_str()));
    if (!aplicacao) continue;
    GError* erro_bruto = nullptr;
    // A failed launch ends the search at once: the later entries in the list are not tried.
    if (!g_app_info_launch(G_APP_INFO(aplicacao.get()), nullptr, nullptr, &erro_bruto)) {
      std::unique_ptr<GError, LibertarErro> erro(erro_bruto);
      return falha(erro ? erro->message : "erro desconhecido");
    }
    return {};
  }
  return falha("nenhuma aplicação de definições encontrada");
}

}  // namespace zavel::platform
