/*
 * Applies the context-menu rules to WebKitGTK's menu. filtrar_menu_contexto reads the menu into
 * ItemMenu records and takes the word the web extension attached as user data. It then drops
 * WebKit's own spelling entries, prunes the rest, and rebuilds the menu from the kept records.
 * Finally it inserts our spelling entries at the top. A record's origem is its only link back to
 * the live WebKit item, so reading, removal and rebuilding must all use the menu in the order it
 * was read.
 */
#include "shell/menu_contexto/menu_contexto_webkit.hpp"

#include <array>
#include <iostream>
#include <string>
#include <vector>

#include "shell/menu_contexto/acoes_menu_contexto.hpp"
#include "shell/menu_contexto/entradas_ortografia.hpp"
#include "shell/menu_contexto/menu_contexto.hpp"

namespace zavel::shell {
namespace {

bool acao_ortografia(WebKitContextMenuAction acao) {
  switch (acao) {
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    // Ignore-grammar counts here but not in the web extension's check, so on its own it does not
    // make the extension select a word.
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
      return true;
    default:
      return false;
  }
}

// WebKit's entries have no command names: its stock actions give them. Its spelling actions
// all read as the spelling marker; copy and paste keep their names.
std::string nome_da_acao(WebKitContextMenuAction acao) {
  if (acao_ortografia(acao)) return "spellcheck";
  if (acao == WEBKIT_CONTEXT_MENU_ACTION_CUSTOM) return "";
  // The enum value's nick supplies names such as "copy" and "paste", which the pruning rules
  // match; the class reference is held only for the lookup.
  GEnumClass* classe = G_ENUM_CLASS(g_type_class_ref(WEBKIT_TYPE_CONTEXT_MENU_ACTION));
  const GEnumValue* valor = g_enum_get_value(classe, acao);
  std::string nome = valor != nullptr ? valor->value_nick : "";
  g_type_class_unref(classe);
  return nome;
}

std::string rotulo_de(WebKitContextMenuItem* item) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  // WebKit keeps an entry's label only on its GtkAction.
  GtkAction* acao = webkit_context_menu_item_get_action(item);
  const char* rotulo = acao != nullptr ? gtk_action_get_label(acao) : nullptr;
  G_GNUC_END_IGNORE_DEPRECATIONS
  return rotulo != nullptr ? rotulo : "";
}

WebKitContextMenuItem* item_em(WebKitContextMenu* menu, std::size_t posicao) {
  // posicao comes from a record's origem, so it is only meaningful while the menu keeps the order
  // it was read in.
  return webkit_context_menu_get_item_at_position(menu, static_cast<guint>(posicao));
}

std::vector<ItemMenu> ler_menu(WebKitContextMenu* menu) {
  std::vector<ItemMenu> itens;
  std::size_t posicao = 0;
  for (GList* l = webkit_context_menu_get_items(menu); l != nullptr; l = l->next, ++posicao) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
    ItemMenu lido;
    // origem is the index within this menu level, separators included, so item_em finds the same
    // entry later.
    lido.origem = posicao;
    if (!webkit_context_menu_item_is_separator(item)) {
      lido.nome = nome_da_acao(webkit_context_menu_item_get_stock_action(item));
      lido.rotulo = rotulo_de(item);
    }
    if (WebKitContextMenu* submenu = webkit_context_menu_item_get_submenu(item)) {
      lido.submenu = true;
      lido.filhos = ler_menu(submenu);
    }
    itens.push_back(std::move(lido));
  }
  return itens;
}

// WebKit's own spelling entries make way for ours, taken from the same dictionary, so that no
// suggestion shows twice.
void retirar_ortografia_webkit(std::vector<ItemMenu>& itens, WebKitContextMenu* menu) {
  // Looks up each record's live item through origem, so this must run before aplicar_poda reorders
  // the menu; erasing records does not change the others' origem.
  std::erase_if(itens, [&](const ItemMenu& i) {
    return acao_ortografia(webkit_context_menu_item_get_stock_action(item_em(menu, i.origem)));
  });
  for (auto& i : itens) {
    if (i.submenu) {
      retirar_ortografia_webkit(i.filhos,
                                webkit_context_menu_item_get_submenu(item_em(menu, i.origem)));
    }
  }
}

// Rebuilds the menu from the kept records, each pointing at its entry by position.
void aplicar_poda(WebKitContextMenu* menu, const std::vector<ItemMenu>& mantidos) {
  std::vector<WebKitContextMenuItem*> itens;
  for (const auto& m : mantidos) {
    auto* item = item_em(menu, m.origem);
    if (m.submenu) aplicar_poda(webkit_context_menu_item_get_submenu(item), m.filhos);
    // Each kept item gets an extra reference before remove_all so that it survives being detached
    // and can be appended again; that reference is dropped after appending.
    itens.push_back(WEBKIT_CONTEXT_MENU_ITEM(g_object_ref(item)));
  }
  webkit_context_menu_remove_all(menu);
  for (auto* item : itens) {
    webkit_context_menu_append(menu, item);
    g_object_unref(item);
  }
}

std::string palavra_do_menu(WebKitContextMenu* menu) {
  GVariant* dados = webkit_context_menu_get_user_data(menu);
  // Empty when the extension attached nothing or the data is not a string, which leaves only the
  // settings entry.
  if (dados == nullptr || !g_variant_is_of_type(dados, G_VARIANT_TYPE_STRING)) return "";
  return g_variant_get_string(dados, nullptr);
}

// ---- our entries ----

struct Substituicao {
  // A copy of the window's script runner, kept with the suggestion until the action frees both.
  ExecutarScript executar;
  std::string sugestao;
};

void substituir_por_sugestao(GSimpleAction*, GVariant*, gpointer dados) {
  const auto* s = static_cast<Substituicao*>(dados);
  s->executar(script_substituir_por_sugestao(s->sugestao));
}

void chamar_adicionar_ao_dicionario(GSimpleAction*, GVariant*, gpointer dados) {
  adicionar_ao_dicionario(*static_cast<std::string*>(dados));
}

void chamar_abrir_definicoes_escrita(GSimpleAction*, GVariant*, gpointer) {
  abrir_definicoes_escrita();
}

template <class T>
void libertar(gpointer dados, GClosure*) {
  delete static_cast<T*>(dados);
}

// A command entry whose action owns `dados` (freed by `libertar_dados` with the menu). Each
// action has a name of its own: WebKit keeps the menu's actions by name.
WebKitContextMenuItem* criar_entrada(const std::string& nome, std::string_view rotulo,
                                     void (*ativar)(GSimpleAction*, GVariant*, gpointer),
                                     gpointer dados, GClosureNotify libertar_dados) {
  GSimpleAction* acao = g_simple_action_new(nome.c_str(), nullptr);
  // The destroy notify ties the data's lifetime to the handler, so it is freed when the action
  // goes.
  g_signal_connect_data(acao, "activate", G_CALLBACK(ativar), dados, libertar_dados,
                        GConnectFlags{});
  auto* item = webkit_context_menu_item_new_from_gaction(G_ACTION(acao),
                                                         std::string(rotulo).c_str(), nullptr);
  g_object_unref(acao);
  return item;
}

WebKitContextMenuItem* entrada_webkit(const ExecutarScript& executar,
                                      const EntradaOrtografia& entrada, std::size_t indice) {
  switch (entrada.tipo) {
    case TipoEntrada::sugestao:
      // The index keeps the action names apart, for example zavel-sugestao-0 through
      // zavel-sugestao-4.
      return criar_entrada("zavel-sugestao-" + std::to_string(indice), entrada.texto,
                           substituir_por_sugestao, new Substituicao{executar, entrada.texto},
                           libertar<Substituicao>);
    case TipoEntrada::adicionar_dicionario:
      return criar_entrada("zavel-adicionar-dicionario", kRotuloAdicionarDicionario,
                           chamar_adicionar_ao_dicionario, new std::string(entrada.texto),
                           libertar<std::string>);
    case TipoEntrada::separador:
      return webkit_context_menu_item_new_separator();
    case TipoEntrada::definicoes_escrita:
      return criar_entrada("zavel-definicoes-escrita", kRotuloDefinicoesEscrita,
                           chamar_abrir_definicoes_escrita, nullptr, nullptr);
  }
  return nullptr;
}

}  // namespace

bool filtrar_menu_contexto(WebKitContextMenu* menu, WebKitHitTestResult* alvo,
                           const ExecutarScript& executar) {
  if (menu == nullptr || alvo == nullptr) return false;
  // Returning true outside editable fields cancels the menu entirely.
  if (!webkit_hit_test_result_context_is_editable(alvo)) return true;

  auto itens = ler_menu(menu);
  // When WebKit offered no spelling entry the word stays empty, and only the settings entry is
  // planned.
  const std::string palavra = contem_item_ortografia(itens) ? palavra_do_menu(menu) : "";
  retirar_ortografia_webkit(itens, menu);
  podar_menu_contexto(itens);
  aplicar_poda(menu, itens);

  // The size after pruning tells whether any original entry remains, which decides the separator.
  const auto entradas = planear_entradas_ortografia(palavra, itens.size());
  for (std::size_t i = 0; i < entradas.size(); ++i) {
    // Inserting at index i places our entries, in order, above the pruned ones.
    webkit_context_menu_insert(menu, entrada_webkit(executar, entradas[i], i),
                               static_cast<gint>(i));
  }
  // False lets the changed menu open.
  return false;
}

}  // namespace zavel::shell
