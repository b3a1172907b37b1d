// The data tool's table of commands, in the order its --help lists them. A new command is one
// file in commands/ and one row here.
#pragma once

#include <span>

#include "tools/base/command_row.h"

namespace velt::tool {

std::span<const CommandRow* const> CommandTable();

}  // namespace velt::tool
