// For the data tool's tests: one run of the tool in this process, with what it wrote to its
// standard output and error.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tools/frame/data_tool.h"

namespace velt::tool {

struct ToolRun {
  int code;
  std::string out, err;
};

inline ToolRun Tool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = RunDataTool(args, out, err);
  return {code, out.str(), err.str()};
}

}  // namespace velt::tool
