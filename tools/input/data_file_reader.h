// Opening a forecast data file for the data tool's reading commands (check, dump, export-csv,
// stats, history, accuracy), and their error lines "forecast-data COMMAND: PATH: ...".
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "platform/record_file.h"

namespace velt::tool {

// Opens `path` read-only and checks that its layout is a forecast file's; false, with the
// reason written to `err`, when it is not, and before anything is opened when standard output
// writes to that very file (DataFileIsNotStandardOutput).
bool OpenForecastData(std::string_view command, const std::string& path, RecordFile* file,
                      std::ostream& err);

// Writes "forecast-data COMMAND: PATH: RESULT: DETAIL".
void ReportFileError(std::ostream& err, std::string_view command, const std::string& path,
                     RecordFileResult result, const std::string& detail);

}  // namespace velt::tool
