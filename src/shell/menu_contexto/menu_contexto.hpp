#pragma once

// The rules that cut the page's context menu down to copy, paste, undo and spelling, over a
// plain copy of the menu: the window layer reads its menu into these records, applies the
// rules, and rebuilds its menu from what is kept.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zavel::shell {

struct ItemMenu {
  std::string nome;    // the entry's command name ("copy", "paste", "spellcheck", ...)
  std::string rotulo;  // the text shown
  bool submenu = false;
  std::vector<ItemMenu> filhos;
  std::size_t origem = 0;  // the entry's position in the menu it was read from
};

// Levels searched: the top level and 8 levels of submenus.
inline constexpr unsigned kProfundidadeMaximaMenu = 9;

// The text names a spelling entry: its letters and digits, lower-cased, read "spellcheck".
bool e_item_ortografia(std::string_view texto);

// Whether any entry down to the depth limit names a spelling entry (`profundidade` 0 at the top).
bool contem_item_ortografia(const std::vector<ItemMenu>& itens, unsigned profundidade = 0);

// Keeps spelling entries with a label, submenus that keep something, and "copy", "undo" and
// "paste"; removes the rest, from the last entry to the first. True when entries remain.
bool podar_menu_contexto(std::vector<ItemMenu>& itens);

}  // namespace zavel::shell
