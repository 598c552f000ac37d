/*
 * Tests the pure helpers behind the context menu: recognising a spelling entry by its text,
 * searching a menu tree for one down to a fixed depth, and pruning a tree down to the entries that
 * stay. item and submenu build ItemMenu values, and numerado stamps each entry with its position
 * on its own level. nomes then prints each survivor as "name@position", so the pruning tests can
 * see which original entries remain at every level.
 */
#include "shell/menu_contexto/menu_contexto.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zavel::shell {
namespace {

ItemMenu item(std::string nome, std::string rotulo = "rótulo") {
  // Fields in order: name, label, not a submenu, no children, origin 0. numerado sets the origin
  // afterwards.
  return {std::move(nome), std::move(rotulo), false, {}, 0};
}

ItemMenu submenu(std::string rotulo, std::vector<ItemMenu> filhos) {
  return {"submenu", std::move(rotulo), true, std::move(filhos), 0};
}

// Numbers each level's entries by position, as the window layer reads them.
std::vector<ItemMenu> numerado(std::vector<ItemMenu> itens) {
  for (std::size_t i = 0; i < itens.size(); ++i) {
    itens[i].origem = i;
    // Recurses so that children are numbered from 0 on their own level: {cut, submenu{paste}}
    // gives cut@0, submenu@1 and paste@0.
    itens[i].filhos = numerado(std::move(itens[i].filhos));
  }
  return itens;
}

std::vector<std::string> nomes(const std::vector<ItemMenu>& itens) {
  std::vector<std::string> n;
  // An entry with an empty name still shows its origin, for example "@9".
  for (const auto& i : itens) n.push_back(i.nome + "@" + std::to_string(i.origem));
  return n;
}

TEST(MenuContexto, ItemOrtografiaIgnoraMaiusculasBrancosEHifens) {
  struct Caso {
    const char* texto;
    bool ortografia;
  };
  // As the expectations state, case, spaces (a non-breaking one too), hyphens, underscores and
  // punctuation are ignored, and what is left must be exactly "spellcheck". Longer, shorter, empty
  // or accented text does not count.
  const Caso casos[] = {
      {"spellcheck", true},       {"SpellCheck", true},   {"spell-check", true},
      {" Spell Check ", true},    {"spell_check!", true}, {"SPELLCHECK", true},
      {"spellchecker", false},    {"spell", false},       {"", false},
      {"spellchecK\u00a0", true}, {"spéllcheck", false},
  };
  for (const auto& caso : casos) {
    // Streaming the text names the failing case in the report.
    EXPECT_EQ(e_item_ortografia(caso.texto), caso.ortografia) << caso.texto;
  }
}

TEST(MenuContexto, ProcuraPorNomeOuRotuloAteNoveNiveis) {
  EXPECT_FALSE(contem_item_ortografia({}));
  EXPECT_FALSE(contem_item_ortografia({item("copy"), item("paste")}));
  EXPECT_TRUE(contem_item_ortografia({item("copy"), item("spellCheck")}));
  EXPECT_TRUE(contem_item_ortografia({item("other", "Spell check")}));

  // A spelling entry nested n submenus down is found when n < 9.
  const auto aninhado = [](int niveis) {
    std::vector<ItemMenu> menu{item("spellcheck")};
    // Each round makes the previous menu the second entry of a new level beside "cut", so
    // aninhado(n) puts the spelling entry n submenus down.
    for (int i = 0; i < niveis; ++i) menu = {item("cut"), submenu("s", std::move(menu))};
    return menu;
  };
  EXPECT_TRUE(contem_item_ortografia(aninhado(0)));
  EXPECT_TRUE(contem_item_ortografia(aninhado(8)));
  EXPECT_FALSE(contem_item_ortografia(aninhado(9)));
  // The second argument acts as a starting level. An entry n levels down is found only while start
  // + n < 9: 0 + 9 fails, 1 + 7 = 8 is found, and 1 + 8 = 9 is not.
  EXPECT_FALSE(contem_item_ortografia(aninhado(0), 9));
  EXPECT_TRUE(contem_item_ortografia(aninhado(1), 7));
  EXPECT_FALSE(contem_item_ortografia(aninhado(1), 8));

  // Children of an entry that is not a submenu are not searched.
  ItemMenu falso = item("x");
  falso.filhos = {item("spellcheck")};
  // The children of falso are ignored because its submenu flag is false.
  EXPECT_FALSE(contem_item_ortografia({falso}));
}

TEST(MenuContexto, PodaMantemCopiaColarDesfazerEOrtografia) {
  auto menu = numerado({
      item("cut"),
      item("copy"),
      item("Copy"),  // case-sensitive names
      item("spellcheck", "coração"),
      item("spellcheck", "  "),  // a spelling entry without a label goes
      item("paste"),
      item("selectAll"),
      item("undo"),
      item("inspectElement"),
      item("", "spell check"),
  });
  // Kept: copy@1, the labelled spellcheck@3, paste@5, undo@7, and @9, which counts by its label
  // alone. Dropped: cut, "Copy", the spelling entry whose label is blank, selectAll and
  // inspectElement.
  EXPECT_TRUE(podar_menu_contexto(menu));
  EXPECT_EQ(nomes(menu),
            (std::vector<std::string>{"copy@1", "spellcheck@3", "paste@5", "undo@7", "@9"}));

  std::vector<ItemMenu> nada = numerado({item("cut"), item("reload")});
  // The return value tells whether anything is left: false here, and the vector is emptied.
  EXPECT_FALSE(podar_menu_contexto(nada));
  EXPECT_TRUE(nada.empty());
}

TEST(MenuContexto, SubmenusSoFicamComFilhosMantidos) {
  auto menu = numerado({
      submenu("vazio", {item("cut"), item("reload")}),
      submenu("ortografia", {item("cut"), item("spellcheck", "coração"), item("x")}),
      submenu("fora", {submenu("dentro", {item("paste")})}),
      submenu("sem filhos", {}),
  });
  // "vazio" keeps no child and "sem filhos" has none, so both go. The two submenus left keep their
  // original origins 1 and 2.
  EXPECT_TRUE(podar_menu_contexto(menu));
  ASSERT_EQ(nomes(menu), (std::vector<std::string>{"submenu@1", "submenu@2"}));
  EXPECT_EQ(nomes(menu[0].filhos), std::vector<std::string>{"spellcheck@1"});
  ASSERT_EQ(menu[1].filhos.size(), 1u);
  // The nested paste keeps origin 0 from its own level, and its wrapping submenu survives because
  // it has a child that was kept.
  EXPECT_EQ(nomes(menu[1].filhos[0].filhos), std::vector<std::string>{"paste@0"});
}

}  // namespace
}  // namespace zavel::shell
