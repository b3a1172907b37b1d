// One row of the data tool's command table: a command's name, summary, argument form and run
// function, and the CommandCall that its run function is handed once the dispatcher has
// parsed and checked the arguments by the row. A command never parses its own words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/base/exit_codes.h"
#include "tools/base/message_text.h"

namespace velt {
class RecordFile;
}  // namespace velt

namespace velt::tool {

// What an option's value must be; the dispatcher refuses any other before the command runs.
enum class OptionValue {
  kNone,    // a flag: "--quiet" alone, never given a value
  kText,    // any text
  kCount,   // a whole number from `low` to `high`
  kChoice,  // one of `choices`
  kPrice,   // a price in dollars: digits with at most one decimal point ("12", "12.5", ".5")
};

struct OptionRow {
  std::string_view name = {};        // without the "--": "delimiter"
  std::string_view value_name = {};  // in the usage line: "D"; empty for a flag
  OptionValue value = OptionValue::kNone;
  int64_t low = 0;  // kCount
  int64_t high = 0;
  std::span<const std::string_view> choices = {};  // kChoice
  std::string_view takes = {};  // what the usage error says it takes: "a count from 1 to 520"
  // What it does, for the help's list of options (wrapped to fit; a line feed starts a new
  // line); empty: the option is left out of the list, the description telling of it.
  std::string_view help = {};
  // The value's name in that list when it is not `value_name`: "H" where the usage line
  // spells the choices "1|2|3".
  std::string_view help_value_name = {};
};

// `option` with the help that the help's list of options gives it.
constexpr OptionRow WithHelp(OptionRow option, std::string_view help) {
  option.help = help;
  return option;
}

// The rows of an option table, each form with what it needs.
constexpr OptionRow FlagOption(std::string_view name) {
  return {.name = name, .value_name = {}, .value = OptionValue::kNone, .takes = {}};
}
constexpr OptionRow TextOption(std::string_view name, std::string_view value_name) {
  return {.name = name, .value_name = value_name, .value = OptionValue::kText, .takes = "a value"};
}
constexpr OptionRow CountOption(std::string_view name, std::string_view value_name, int64_t low,
                                int64_t high, std::string_view takes) {
  return {.name = name,
          .value_name = value_name,
          .value = OptionValue::kCount,
          .low = low,
          .high = high,
          .takes = takes};
}
constexpr OptionRow ChoiceOption(std::string_view name, std::string_view value_name,
                                 std::span<const std::string_view> choices,
                                 std::string_view takes) {
  return {.name = name,
          .value_name = value_name,
          .value = OptionValue::kChoice,
          .choices = choices,
          .takes = takes};
}

// The --quiet flag (-q), the same row in every command that has it.
inline constexpr OptionRow kQuietOption = FlagOption("quiet");

class CommandCall;

inline constexpr size_t kNoDataFile = SIZE_MAX;

struct CommandRow {
  std::string_view name = {};      // as typed: "import-csv"
  std::string_view summary = {};   // one line for the tool's --help
  std::string_view operands = {};  // the usage line's operands: "DATAFILE [TICKER...]"
  size_t min_operands = 0;
  size_t max_operands = 0;               // SIZE_MAX: no upper limit
  std::string_view operands_named = {};  // for the usage error "expects DATAFILE and TICKER"
  std::span<const OptionRow> options = {};
  // Operands from this index on are tickers as typed at the viewer's prompt: each must be 1 to
  // 126 characters, the line the prompt takes. 0: no operand is a ticker.
  size_t tickers_from = 0;
  // The operand that names the data file the command reads or writes; kNoDataFile: none.
  // "-" there is a usage error: a data file is a database, never a stream.
  size_t data_file = kNoDataFile;
  // A second operand that names a data file (diff's OLD), refused as "-" the same way.
  size_t second_data_file = kNoDataFile;
  // Whether the frame opens the data files before the command runs, in the order of their
  // operands: read-only, each one's layout checked as a forecast file's, the command handed
  // them as CommandCall::DataFile() and SecondDataFile(). The first open that fails is said on
  // standard error and ends the command with status 1 unrun.
  bool opens_data_file = false;
  std::string_view description = {};  // --help after the usage line: what it does
  // --help's last paragraph, "Exit status: " and this, then the usage error's status: "0
  // written, 1 bad input or a write failure".
  std::string_view exit_status = {};
  int (*run)(const CommandCall& call) = nullptr;
};

// The arguments of one command after the parse by its row, and its two streams.
class CommandCall {
 public:
  CommandCall(const CommandRow& row, std::vector<std::string> operands,
              std::map<std::string, std::string, std::less<>> options, std::ostream& out,
              std::ostream& err, RecordFile* data_file = nullptr,
              RecordFile* second_data_file = nullptr)
      : row_(row),
        operands_(std::move(operands)),
        options_(std::move(options)),
        out_(out),
        err_(err),
        data_file_(data_file),
        second_data_file_(second_data_file) {}

  const CommandRow& Row() const { return row_; }
  const std::vector<std::string>& Operands() const { return operands_; }
  const std::string& Operand(size_t index) const { return operands_[index]; }
  // `index`'s operand, or `absent` when fewer were given.
  std::string OperandOr(size_t index, std::string_view absent) const {
    return index < operands_.size() ? operands_[index] : std::string(absent);
  }
  // The data file the frame opened for a row that opens it, and the operand that names it.
  RecordFile& DataFile() const { return *data_file_; }
  const std::string& DataFilePath() const { return operands_[row_.data_file]; }
  // The same for the row's second data file (diff's OLD).
  RecordFile& SecondDataFile() const { return *second_data_file_; }
  const std::string& SecondDataFilePath() const { return operands_[row_.second_data_file]; }
  // Whether the option (a flag or one with a value) was given. Options are named by their row
  // of the command's table, so that a name typed wrong does not compile.
  bool Has(const OptionRow& option) const { return options_.contains(option.name); }
  // Whether --quiet (-q) was given.
  bool Quiet() const { return Has(kQuietOption); }
  // The value given to the option; nullptr when it was not given.
  const std::string* Value(const OptionRow& option) const;
  // A kCount option's value (checked by the parse), or `absent` when it was not given.
  int64_t Count(const OptionRow& option, int64_t absent) const;
  // A kPrice option's value (checked by the parse), or `absent` when it was not given.
  double Price(const OptionRow& option, double absent) const;
  // The place in `choices` of a kChoice option's value (checked by the parse), or `absent`
  // when it was not given.
  size_t Choice(const OptionRow& option, size_t absent) const;

  // Standard output; and standard error, for what writes message lines of its own (the
  // progress line, the data file's open, the problem report).
  std::ostream& Out() const { return out_; }
  std::ostream& Err() const { return err_; }
  // "forecast-data NAME: ", the start of each of the command's message lines.
  std::string Prefix() const;
  // An error line on standard error that begins with the prefix; the rest is written into
  // it, and the line ends at the end of the statement:
  //   call.Error() << path << ": " << error;
  MessageLine Error() const { return MessageLine(err_, Prefix()); }
  // A summary line of the command on standard output ("forecast-data NAME: " first):
  //   call.Summary() << Counted(records, "record") << " written to " << path;
  MessageLine Summary() const { return MessageLine(out_, Prefix()); }
  // Writes the usage error "forecast-data NAME: MESSAGE" and the usage line; kExitUsage.
  int UsageError(std::string_view message) const;

  // Puts the command's new target in place: `commit` (the writer's Commit, true when the new
  // target stands whole) runs with the end signals held. Until it returns a signal waits; if
  // it returned false the signal then ends the tool as any signal before the commit does.
  // Once it returned true the command has done what it was asked: no signal ends the tool
  // from then on, and a summary line whose reader is gone is no failure. Returns what
  // `commit` returned.
  bool CommitTarget(const std::function<bool()>& commit) const;
  // Whether CommitTarget put the command's new target in place.
  bool Committed() const { return committed_; }

 private:
  const CommandRow& row_;
  std::vector<std::string> operands_;
  std::map<std::string, std::string, std::less<>> options_;
  std::ostream& out_;
  std::ostream& err_;
  RecordFile* data_file_ = nullptr;
  RecordFile* second_data_file_ = nullptr;
  mutable bool committed_ = false;
};

}  // namespace velt::tool
