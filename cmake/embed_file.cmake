# Turns one file into a C++ source that defines its bytes as a constant.
# Run in script mode: cmake -DINPUT=... -DOUTPUT=... -DSYMBOL=... -DNAMESPACE=... -P embed_file.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_len)
math(EXPR size "${hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n  " bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
"// Generated from ${INPUT}; do not edit.\n"
"#include <cstddef>\n#include <cstdint>\n#include <span>\n\n"
"namespace ${NAMESPACE} {\n"
"namespace {\nconstexpr std::uint8_t bytes[${size}] = {\n  ${bytes}\n};\n}  // namespace\n"
"extern const std::span<const std::uint8_t> ${SYMBOL}{bytes, ${size}};\n"
"}  // namespace ${NAMESPACE}\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
