// forecast-data import-csv CSV DATAFILE and export-csv DATAFILE [CSV]: a data file from, and to, a
// CSV of decoded values (a header row, then one row per record). Export then import gives the
// same records byte for byte; a record that could not come back so stops the export.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace velt::tool {

inline constexpr char kImportCsvUsage[] =
    "forecast-data import-csv CSV DATAFILE [--delimiter D] [--quiet]";
inline constexpr char kExportCsvUsage[] = "forecast-data export-csv DATAFILE [CSV]";

// `args` are the words after the command's name. Each returns the exit code.
int RunImportCsvCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int RunExportCsvCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace velt::tool
