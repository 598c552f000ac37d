/*
 * Runs filtrar_menu_contexto over real WebKitContextMenu objects built as WebKit builds them.
 * SetUp points ENCHANT_CONFIG_DIR at the test's temporary folder, so the Enchant spell checker
 * reads its settings from there, and creates an empty menu; TearDown releases the menu and clears
 * the variable. juntar appends stock entries, and filtrar attaches the word, builds a hit test
 * result and runs the filter. rotulos reads the labels back, so each test compares the menu that
 * would be shown.
 */
#include "shell/menu_contexto/menu_contexto_webkit.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "apoio/ficheiros_teste.hpp"

namespace zavel::shell {
namespace {

using ::testing::ElementsAre;

// WebKit's menus as it builds them before the filter, with no page: stock entries, a
// submenu of custom entries, the word the web extension hands over, and the hit test.
class MenuWebKit : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("ENCHANT_CONFIG_DIR", pasta_.caminho().c_str(), 1);
    // A fresh menu for each test, released in TearDown.
    menu_ = webkit_context_menu_new();
  }
  void TearDown() override {
    g_object_unref(menu_);
    ::unsetenv("ENCHANT_CONFIG_DIR");
  }

  void juntar(WebKitContextMenuAction acao, const char* rotulo = nullptr) {
    // A label given here replaces the stock one, which is how a suggestion such as "coração" is
    // built.
    webkit_context_menu_append(
        menu_, rotulo ? webkit_context_menu_item_new_from_stock_action_with_label(acao, rotulo)
                      : webkit_context_menu_item_new_from_stock_action(acao));
  }

  bool filtrar(bool editavel, const char* palavra = nullptr) {
    // The word reaches the filter as a string GVariant in the menu's user data, and only when one
    // is given.
    if (palavra) webkit_context_menu_set_user_data(menu_, g_variant_new_string(palavra));
    // The "context" construct property alone decides whether the click counts as landing in an
    // editable field or in the plain document.
    auto* alvo =
        WEBKIT_HIT_TEST_RESULT(g_object_new(WEBKIT_TYPE_HIT_TEST_RESULT, "context",
                                            editavel ? WEBKIT_HIT_TEST_RESULT_CONTEXT_EDITABLE
                                                     : WEBKIT_HIT_TEST_RESULT_CONTEXT_DOCUMENT,
                                            nullptr));
    // The callback taking a string does nothing here; only the menu's contents are checked.
    const bool sem_menu = filtrar_menu_contexto(menu_, alvo, [](const std::string&) {});
    g_object_unref(alvo);
    // true means the filter left no menu to show.
    return sem_menu;
  }

  // Labels as shown ("---" for a separator).
  std::vector<std::string> rotulos() const {
    std::vector<std::string> texto;
    for (GList* l = webkit_context_menu_get_items(menu_); l != nullptr; l = l->next) {
      auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
      if (webkit_context_menu_item_is_separator(item)) {
        texto.push_back("---");
        continue;
      }
      // gtk_action_get_label belongs to the deprecated GtkAction API, so the warnings are silenced
      // around these calls only.
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      GtkAction* acao = webkit_context_menu_item_get_action(item);
      // An entry without an action would show as "?".
      texto.push_back(acao ? gtk_action_get_label(acao) : "?");
      G_GNUC_END_IGNORE_DEPRECATIONS
    }
    return texto;
  }

  teste::PastaTemporaria pasta_;
  WebKitContextMenu* menu_ = nullptr;
};

TEST_F(MenuWebKit, ForaDeUmCampoNaoHaMenu) {
  juntar(WEBKIT_CONTEXT_MENU_ACTION_GO_BACK);
  juntar(WEBKIT_CONTEXT_MENU_ACTION_COPY);
  // A document click with only Back and Copy gives no menu at all.
  EXPECT_TRUE(filtrar(false));
}

TEST_F(MenuWebKit, PalavraErradaTemSugestoesNoTopo) {
  juntar(WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, "coração");
  juntar(WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING);
  juntar(WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING);
  webkit_context_menu_append(menu_, webkit_context_menu_item_new_separator());
  juntar(WEBKIT_CONTEXT_MENU_ACTION_CUT);
  juntar(WEBKIT_CONTEXT_MENU_ACTION_COPY);
  juntar(WEBKIT_CONTEXT_MENU_ACTION_PASTE);
  juntar(WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL);
  auto* metodos = webkit_context_menu_new();
  webkit_context_menu_append(metodos, webkit_context_menu_item_new_from_stock_action(
                                          WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI));
  webkit_context_menu_append(
      menu_, webkit_context_menu_item_new_with_submenu("Métodos de entrada", metodos));

  // Ignore, Learn, Cut, Select All, the original separator and the input-method submenu all go.
  // Copy and Paste keep their stock mnemonic labels, and the add-to-dictionary entry and the
  // system settings entry are added.
  EXPECT_FALSE(filtrar(true, "coracao"));
  // WebKit's own spelling entries make way for ours: no suggestion shows twice.
  EXPECT_THAT(rotulos(), ElementsAre("coração", "Adicionar ao dicionário", "---",
                                     "Definições de escrita do sistema", "_Copy", "_Paste"));
}

TEST_F(MenuWebKit, SemEntradaDeOrtografiaSoAsDefinicoes) {
  juntar(WEBKIT_CONTEXT_MENU_ACTION_CUT);
  juntar(WEBKIT_CONTEXT_MENU_ACTION_COPY);
  juntar(WEBKIT_CONTEXT_MENU_ACTION_PASTE);
  // The word handed over is not asked about when the menu has no spelling entry.
  EXPECT_FALSE(filtrar(true, "coracao"));
  // Cut is dropped, and only the settings entry is added, with no suggestion or dictionary entry.
  EXPECT_THAT(rotulos(), ElementsAre("Definições de escrita do sistema", "_Copy", "_Paste"));
}

TEST_F(MenuWebKit, PalavraComDigitoNaoPedeSugestoes) {
  juntar(WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND);
  juntar(WEBKIT_CONTEXT_MENU_ACTION_PASTE);
  EXPECT_FALSE(filtrar(true, "coracao2"));
  // With a digit in the word, neither suggestions nor the dictionary entry appear, and WebKit's
  // "no guesses" entry is removed.
  EXPECT_THAT(rotulos(), ElementsAre("Definições de escrita do sistema", "_Paste"));
}

}  // namespace
}  // namespace zavel::shell
