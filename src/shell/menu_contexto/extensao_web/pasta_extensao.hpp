#pragma once

// Where the program's web-process extension lies: beside the program in the build tree, or
// under the installed library folder.

#include <filesystem>

namespace zavel::shell {

inline constexpr const char* kNomeExtensaoWeb = "libzavel-extensao-web.so";

// Empty when neither folder holds the extension.
std::filesystem::path pasta_extensao_web();

}  // namespace zavel::shell
