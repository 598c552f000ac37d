#pragma once

// Forced into every C++ file of the fuzzing build. clang 14 in C++20 mode rejects qpdf's
// JSON.hh (a std::vector of the class still being defined, whose constexpr destructor it
// instantiates at once). zavel never uses qpdf's JSON; the object model's headers only name
// the class in declarations, so a declaration in place of the header is enough.
#define JSON_HH
class JSON;
