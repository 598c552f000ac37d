#pragma once

// Paths of a manifest compared as paths, the way the page's platform reads them: "/" and "\"
// both separate components, repeated and trailing separators do not count, a "." inside the
// path does not count, and letters are compared exactly.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavel::pdf_export {

// "/" and "\\" both separate components.
bool separador_caminho(char c);

// The components; a leading separator is a component of its own (the root).
std::vector<std::string> componentes_caminho(std::string_view caminho);

bool mesmo_caminho(std::string_view a, std::string_view b);

// The folder part as written ("a/b\\c.pdf" -> "a/b"; "/c.pdf" -> "/"), or none for a bare name.
std::optional<std::string> pasta_do_caminho(std::string_view caminho);

// The last component, or an empty text for a path that has none (a root).
std::string nome_do_caminho(std::string_view caminho);

// A path holding a NUL byte: the system would take only the part before it, another file,
// so such a path names no file at all.
bool caminho_com_nul(std::string_view caminho);

}  // namespace zavel::pdf_export
