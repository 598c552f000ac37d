#pragma once

#include <string>
#include <vector>

namespace zavel::pdf {

// The text of a small classic PDF 1.7 whose object n (from 1) has the body objetos[n-1],
// with a correct cross-reference table; `trailer` holds the trailer's keys (Size is added).
std::string pdf_de_objetos(const std::vector<std::string>& objetos, const std::string& trailer);

}  // namespace zavel::pdf
