# The shell's addresses, screens, reveal, navigation policy and close handshake: logic over window
# operations, free of the window framework so that tests drive it with windows of their own.
include(${PROJECT_SOURCE_DIR}/cmake/Embed.cmake)
add_library(zavel_shell_ecras STATIC
  shell/navegacao_fecho/acompanhamento_navegacao.cpp
  shell/ecras/apresentacao.cpp
  shell/base/endereco.cpp
  shell/ecras/monitores.cpp
  shell/navegacao_fecho/pedido_fecho.cpp
  shell/navegacao_fecho/politica_navegacao.cpp
  shell/scripts_pagina/scripts_ecras.cpp
  shell/base/tempos_teste.cpp
  shell/ecras/versao_velto.cpp)
# The offline page is written into documents, never requested: its own copy, with the logo's.
zavel_embed(zavel_shell_ecras ${PROJECT_SOURCE_DIR}/web/offline.html PAGINA_SEM_LIGACAO zavel::shell)
zavel_embed(zavel_shell_ecras ${PROJECT_SOURCE_DIR}/web/zavel-logo.png LOGOTIPO zavel::shell)
target_include_directories(zavel_shell_ecras PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zavel_shell_ecras
  PUBLIC zavel_comum zavel_json nlohmann_json::nlohmann_json
  PRIVATE PkgConfig::GIO_UNIX zavel_warnings)

# The same on the window framework: its windows and the hooks of both windows.
add_library(zavel_shell_janelas STATIC
  shell/base/janela_webview.cpp
  shell/ecras/ligacao_ecras.cpp)
target_link_libraries(zavel_shell_janelas
  PUBLIC zavel_shell_ecras zavel_webview
  PRIVATE zavel_warnings)
target_link_libraries(zavel_shell PUBLIC zavel_shell_janelas)
