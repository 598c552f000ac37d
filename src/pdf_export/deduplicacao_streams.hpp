#pragma once

// Identical streams (the same image, font or page content carried by several imported
// files) are stored once: one copy is kept, every reference is pointed at it, the others go.

#include <cstddef>
#include <functional>
#include <unordered_map>

#include "pdf/base/qpdf.hpp"

namespace zavel::pdf_export {

struct HashObjGen {
  std::size_t operator()(const QPDFObjGen& id) const {
    return std::hash<long long>{}((static_cast<long long>(id.getObj()) << 16) ^ id.getGen());
  }
};

// Object id of a duplicate stream to the stream kept in its place. A kept stream is never a
// key, so one lookup gives the final object.
using MapaDuplicados = std::unordered_map<QPDFObjGen, QPDFObjectHandle, HashObjGen>;

// Streams with the same dictionary and the same stored (still encoded) bytes become one: the
// first in object id order is kept, references everywhere (trailer included) name it, and
// the others are replaced by null, which removes them from the written file. The highest
// object number does not go down. A stream whose data cannot be read is left as it is.
// Never fails.
void deduplicar_streams(QPDF& documento);

// Points the references inside `objeto` (arrays, dictionaries and stream dictionaries,
// recursively; never stream data) that name a key of `duplicados` at the kept stream.
void reescrever_referencias_duplicadas(QPDFObjectHandle objeto, const MapaDuplicados& duplicados);

}  // namespace zavel::pdf_export
