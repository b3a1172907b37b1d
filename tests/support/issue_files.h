// For the data tool's tests that run commands on real files: a folder holding an issue's text,
// its CSV and its data file, each made by the tool from the sample issue, beside a target that
// no file holds yet; and a run of every command that writes a target, each writing that one.
#pragma once

#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/record_texts.h"
#include "tests/support/sample_records.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_run.h"
#include "tools/base/exit_codes.h"

namespace velt::tool {

struct IssueFiles {
  explicit IssueFiles(const std::string& prefix) : folder(prefix) {}

  velt::testing::TempFolder folder;
  const std::string text = folder / "issue.txt";
  const std::string csv = folder / "issue.csv";
  const std::string data = folder / "#_930329.OPT";
  const std::string target = folder / "target";
};

// Writes the text of a sample issue of 20 tickers and 3 weeks, loads it into the data file
// and exports that as the CSV; false, with the step that failed in `error`.
inline bool MakeIssueFiles(const IssueFiles& files, std::string* error) {
  if (!WriteWholeFile(files.text, RecordsText(MakeSampleIssue({.tickers = 20, .weeks = 3})),
                      error)) {
    return false;
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"load", files.text, files.data},
        std::vector<std::string>{"export-csv", files.data, files.csv}}) {
    if (const ToolRun run = Tool(args); run.code != kExitOk) {
      *error = args[0] + ": " + run.err;
      return false;
    }
  }
  return true;
}

// One run of each command that writes a target, the target its own.
inline std::vector<std::vector<std::string>> WritingRuns(const IssueFiles& files) {
  return {
      {"load", files.text, files.target},         {"import-csv", files.csv, files.target},
      {"sample", files.target, "--tickers", "3"}, {"dump", files.data, files.target},
      {"export-csv", files.data, files.target},   {"web", files.data, files.target},
  };
}

}  // namespace velt::tool
