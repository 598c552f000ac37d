/*
 * Applies the pruning rules to the plain copy of a context menu. e_item_ortografia normalises a
 * label or command name to recognise the spelling marker. contem_item_ortografia searches nested
 * submenus up to the depth limit, and podar_menu_contexto removes every entry that is not kept,
 * recursing into submenus.
 */
#include "shell/menu_contexto/menu_contexto.hpp"

#include <glib.h>

#include <array>

#include "comum/utf8.hpp"

namespace zavel::shell {
namespace {

bool nomeia_ortografia(const ItemMenu& item) {
  return e_item_ortografia(item.nome) || e_item_ortografia(item.rotulo);
}

bool mantem_sem_mudar(std::string_view nome) {
  constexpr std::array<std::string_view, 3> kNomes{"copy", "undo", "paste"};
  for (auto n : kNomes) {
    if (nome == n) return true;
  }
  return false;
}

}  // namespace

bool e_item_ortografia(std::string_view texto) {
  constexpr std::string_view kMarcador = "spellcheck";
  std::string reduzido;
  std::size_t posicao = 0;
  while (posicao < texto.size()) {
    const auto ponto = proximo_ponto_codigo(texto, posicao);
    // Punctuation, spaces and invalid bytes are skipped, so "Spell-Check" and "spell check" both
    // reduce to "spellcheck".
    if (!ponto || !g_unichar_isalnum(*ponto)) continue;
    // Six bytes hold anything g_unichar_to_utf8 writes.
    char bytes[6];
    const auto n = g_unichar_to_utf8(g_unichar_tolower(*ponto), bytes);
    reduzido.append(bytes, static_cast<std::size_t>(n));
    // Longer than the marker already: it can only differ.
    if (reduzido.size() > kMarcador.size()) return false;
  }
  return reduzido == kMarcador;
}

bool contem_item_ortografia(const std::vector<ItemMenu>& itens, unsigned profundidade) {
  if (profundidade >= kProfundidadeMaximaMenu) return false;
  for (const auto& item : itens) {
    if (nomeia_ortografia(item)) return true;
    if (item.submenu && contem_item_ortografia(item.filhos, profundidade + 1)) return true;
  }
  return false;
}

bool podar_menu_contexto(std::vector<ItemMenu>& itens) {
  // Backwards, so that a removal never shifts an entry still to be visited.
  for (std::size_t i = itens.size(); i-- > 0;) {
    auto& item = itens[i];
    // A submenu is kept when its own pruning leaves entries. Separators have an empty name and
    // label, so they are always removed.
    const bool manter = (nomeia_ortografia(item) && !em_branco(item.rotulo)) ||
                        (item.submenu && podar_menu_contexto(item.filhos)) ||
                        mantem_sem_mudar(item.nome);
    if (!manter) {
      itens.erase(itens.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  return !itens.empty();
}

}  // namespace zavel::shell
