/*
 * Defines SCRIPT_WRAPPER as the string literal held in script_wrapper.inc.
 */
#include "shell/scripts/script_wrapper.hpp"

namespace zavel::shell {

const std::string_view SCRIPT_WRAPPER =
#include "shell/scripts/script_wrapper.inc"
    ;

}  // namespace zavel::shell
