// The parse of a command's words by its row, the texts the row gives, and CommandCall's
// accessors and error lines.
#include "tools/frame/command_line.h"

#include <algorithm>
#include <charconv>

#include "platform/files/commit_signals.h"
#include "support/console_writer.h"
#include "tools/base/input_paths.h"

namespace velt::tool {

namespace {

// Turns the words typed after a command's name into operands and an option map, with the command's
// row as the single source of what is allowed. Option values are checked against the row while
// parsing but kept as text, and the CommandCall accessors convert that text again when a command
// asks for it. Usage and help texts are built from the same rows, so a change to a row shows in
// both the parse and the help. Errors come back as message text, and WriteUsageError prints such a
// message with the usage line and gives the exit status.
const OptionRow* FindOption(const CommandRow& row, std::string_view name) {
  for (const OptionRow& option : row.options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Whether `value` is one the option takes.
bool ValueIsTaken(const OptionRow& option, std::string_view value) {
  int64_t number = 0;
  double price = 0;
  switch (option.value) {
    case OptionValue::kNone:
      // ParseCommandLine deals with flags before it asks about a value, so a flag reaching this
      // point is simply refused.
      return false;
    case OptionValue::kText:
      return true;
    case OptionValue::kCount:
      // The parsed number is dropped here: the parse keeps the text, and CommandCall::Count reads
      // it again.
      return ParseCount(value, option.low, option.high, &number);
    case OptionValue::kChoice:
      return std::find(option.choices.begin(), option.choices.end(), value) != option.choices.end();
    case OptionValue::kPrice:
      return ParsePrice(value, &price);
  }
  return false;
}

// The short forms the tool takes for long options, wherever the command has the long one.
struct ShortOption {
  std::string_view short_form;
  std::string_view name;
};
// A short form counts only where FindOption finds its long name in the row; elsewhere "-q" ends as
// an unknown option.
constexpr ShortOption kShortOptions[] = {{"-q", "quiet"}};

// The optimal string alignment distance of `a` and `b`: edits of one character, and swaps of
// two neighbours, each counted once.
size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i characters of `a` and the first j of `b`; row 0
  // and column 0 stand for the empty start, reached by insertions or deletions alone.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // For "ab" and "ba" this takes d[2][2] from 2 down to d[0][0] + 1 = 1, so a swap costs one
      // edit instead of two.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// The options of `row` as "--NAME", for the nearest-name offer.
std::vector<std::string> OptionWords(const CommandRow& row) {
  // "--help" is put in by hand because the parse knows it without a row entry. The dashes stay on
  // each name since the typed word is compared with its own.
  std::vector<std::string> words = {"--help"};
  for (const OptionRow& option : row.options) words.push_back("--" + std::string(option.name));
  return words;
}

// The name the usage line gives operand `index`: "DATAFILE" of "DATAFILE [TICKER...]" for 0,
// "TICKER" for 1 and every later one.
std::string OperandName(const CommandRow& row, size_t index) {
  std::vector<std::string> names;
  std::string name;
  for (const char c : std::string_view(row.operands)) {
    if (c == ' ') {
      if (!name.empty()) names.push_back(std::move(name));
      name.clear();
    } else if (c != '[' && c != ']' && c != '.') {
      // Brackets and dots are left out, so "[TICKER...]" gives "TICKER" and the last name can
      // serve every repeated operand.
      name += c;
    }
  }
  if (!name.empty()) names.push_back(std::move(name));
  if (names.empty()) return "operand";
  return names[std::min(index, names.size() - 1)];
}

std::string UnknownOption(const CommandRow& row, std::string_view word) {
  const std::vector<std::string> words = OptionWords(row);
  // These views point into `words`, which has to outlive the DidYouMean call; the result is a
  // string of its own.
  const std::vector<std::string_view> names(words.begin(), words.end());
  return "unknown option " + std::string(word) + DidYouMean(word, names);
}

}  // namespace

std::string_view NearestName(std::string_view word, std::span<const std::string_view> names) {
  constexpr size_t kShortestStart = 3;
  if (word.size() >= kShortestStart) {
    // A start wins over any edit distance: "--qui" gives "--quiet" at once. The name must be
    // longer than the word, so an equal name is left to the distance search.
    for (const std::string_view name : names) {
      if (name.size() > word.size() && name.starts_with(word)) return name;
    }
  }
  const size_t most = word.size() <= 4 ? 1 : 2;
  std::string_view nearest;
  // Starting one past the limit lets the strict comparison below do two jobs: a name beyond `most`
  // edits never gets in, and at a tie the earlier name stays.
  size_t nearest_distance = most + 1;
  for (const std::string_view name : names) {
    const size_t distance = EditDistance(word, name);
    if (distance < nearest_distance) {
      nearest = name;
      nearest_distance = distance;
    }
  }
  return nearest;
}

std::string DidYouMean(std::string_view word, std::span<const std::string_view> names) {
  const std::string_view nearest = NearestName(word, names);
  if (nearest.empty() || nearest == word) return {};
  return " (did you mean '" + std::string(nearest) + "'?)";
}

bool ParsePrice(std::string_view text, double* price) {
  const size_t point = text.find('.');
  // Without a point, `point` is npos and `whole` is the entire text. With two, as in "1.2.3", the
  // fraction is "2.3" and fails the digit check.
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto digits = [](std::string_view part) {
    return part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (whole.empty() && fraction.empty()) return false;
  // from_chars alone would also take "1e5", "-3" or "inf"; the digit check keeps them out. An
  // empty part passes it, so "12." and ".5" are prices while a lone "." was refused above.
  if (!digits(whole) || !digits(fraction)) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *price);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseCount(std::string_view text, int64_t low, int64_t high, int64_t* value) {
  int64_t number = 0;
  const char* end = text.data() + text.size();
  // The number goes to a local first, so `value` is unchanged on failure, which CommandCall::Count
  // relies on for its default. Comparing `stop` with `end` refuses trailing characters, as in
  // "12x".
  const auto [stop, code] = std::from_chars(text.data(), end, number);
  if (text.empty() || code != std::errc() || stop != end || number < low || number > high) {
    return false;
  }
  *value = number;
  return true;
}

// Reads the words left to right, then checks the operands as a group. On failure `parsed` may
// already hold earlier words, so it should not be used. An option given twice keeps its last
// value.
bool ParseCommandLine(const CommandRow& row, std::span<const std::string> args,
                      ParsedCommandLine* parsed, std::string* error) {
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty word are both shorter than two characters and become operands; the
    // checks after the loop decide whether they are allowed.
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      parsed->operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      parsed->help = true;
      continue;
    }
    const auto short_option =
        std::find_if(std::begin(kShortOptions), std::end(kShortOptions),
                     [&](const ShortOption& known) { return known.short_form == arg; });
    if (short_option != std::end(kShortOptions) && FindOption(row, short_option->name)) {
      // Stored under the long name, so a lookup for "quiet" finds either spelling.
      parsed->options[std::string(short_option->name)] = "";
      continue;
    }
    if (!arg.starts_with("--")) {
      *error = UnknownOption(row, arg);
      return false;
    }
    const size_t equals = arg.find('=');
    // The length leaves out the two dashes: in "--low=5" the sign is at 5, so three characters
    // from 2 give "low". Only the first '=' splits, and a value may hold more of them.
    const std::string name =
        arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const OptionRow* option = FindOption(row, name);
    if (option == nullptr) {
      *error = UnknownOption(row, "--" + name);
      return false;
    }
    if (option->value == OptionValue::kNone) {
      if (equals != std::string::npos) {
        *error = "option --" + name + " takes no value";
        return false;
      }
      parsed->options[name] = "";
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next word is the value whatever it looks like, even "--" or one starting with a dash;
      // advancing `i` keeps it from being read again as an operand or option.
      value = args[++i];
    } else {
      *error = "option --" + name + " needs a value";
      return false;
    }
    if (!ValueIsTaken(*option, value)) {
      *error = "--" + name + " takes " + std::string(option->takes);
      return false;
    }
    parsed->options[name] = std::move(value);
  }
  // Every word has been parsed by now; a request for help skips just the operand rules below.
  if (parsed->help) return true;
  const size_t count = parsed->operands.size();
  if (count < row.min_operands) {
    *error = "expects " + std::string(row.operands_named);
    return false;
  }
  if (count > row.max_operands) {
    *error = "too many arguments (it takes " + std::string(row.operands_named) + ")";
    return false;
  }
  // Nothing is done with an empty word: it names no file and no ticker.
  for (size_t i = 0; i < count; ++i) {
    if (parsed->operands[i].empty()) {
      *error = "an empty " + OperandName(row, i);
      return false;
    }
  }
  const auto is_dash = [&](size_t index) {
    // An index past the operands given is no dash, so a data file that was left out passes.
    return index < count && parsed->operands[index] == "-";
  };
  if (is_dash(row.data_file) || is_dash(row.second_data_file)) {
    *error = kDataFileNotAStream;
    return false;
  }
  // A `tickers_from` of 0 means the row has no tickers, so the first operand is never checked as
  // one.
  for (size_t i = row.tickers_from; row.tickers_from > 0 && i < count; ++i) {
    if (parsed->operands[i].size() > static_cast<size_t>(kLineInputLimit)) {
      *error =
          "a TICKER longer than the viewer's " + std::to_string(kLineInputLimit) + " characters";
      return false;
    }
  }
  return true;
}

std::string UsageLine(const CommandRow& row) {
  std::string line = std::string(kToolName) + ' ' + std::string(row.name);
  if (!row.operands.empty()) line += ' ' + std::string(row.operands);
  for (const OptionRow& option : row.options) {
    line += " [--" + std::string(option.name);
    if (option.value != OptionValue::kNone) line += ' ' + std::string(option.value_name);
    line += ']';
  }
  return line;
}

std::string WrappedUsageLine(const CommandRow& row, size_t column) {
  std::string head = std::string(kToolName) + ' ' + std::string(row.name);
  // Taken before the operands are added, so later lines start under them: at column 7 with
  // "forecast-data" and a three-letter command, 7 + 17 + 1 = 25.
  const size_t indent = column + head.size() + 1;
  if (!row.operands.empty()) head += ' ' + std::string(row.operands);
  std::string text = head;
  size_t width = column + head.size();  // of the line being written
  for (const OptionRow& option : row.options) {
    std::string word = "[--" + std::string(option.name);
    if (option.value != OptionValue::kNone) word += ' ' + std::string(option.value_name);
    word += ']';
    // The 1 is the blank before the word; a line of exactly kHelpWidth columns is still allowed.
    if (width + 1 + word.size() > kHelpWidth) {
      text += '\n' + std::string(indent, ' ') + word;
      width = indent + word.size();
    } else {
      text += ' ' + word;
      width += 1 + word.size();
    }
  }
  return text;
}

std::string WrappedText(std::string_view text, size_t width) {
  std::string wrapped;
  size_t line = 0;  // the width of the line being written
  size_t start = 0;
  while (start < text.size()) {
    if (text[start] == ' ') {
      ++start;
      continue;
    }
    const size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view word = text.substr(start, end - start);
    // Asking for `line > 0` keeps a word wider than `width` from leaving an empty line before it.
    // Only blanks split words, so a caller with line feeds in its text must divide it first, as
    // OptionsHelp does.
    if (line > 0 && line + 1 + word.size() > width) {
      wrapped += '\n';
      line = 0;
    }
    if (line > 0) {
      wrapped += ' ';
      ++line;
    }
    wrapped += word;
    line += word.size();
    start = end;
  }
  return wrapped + '\n';
}

std::string OptionsHelp(std::span<const OptionRow> options) {
  const auto form = [](const OptionRow& option) {
    std::string text = "  --" + std::string(option.name);
    if (option.value == OptionValue::kNone) return text;
    return text + ' ' +
           std::string(option.help_value_name.empty() ? option.value_name : option.help_value_name);
  };
  size_t column = 0;
  for (const OptionRow& option : options) {
    // Measured with the same `form` that prints the line, so the padding below always has at least
    // two blanks to add.
    if (!option.help.empty()) column = std::max(column, form(option).size() + 2);
  }
  if (column == 0) return {};
  // A widest form of 17 gives 19, moved up to 20.
  column += column % 2;  // on a stop of two columns
  std::string text = "\nOptions:\n";
  for (const OptionRow& option : options) {
    if (option.help.empty()) continue;
    std::string line = form(option);
    line.resize(column, ' ');
    text += line;
    bool first = true;
    size_t start = 0;
    // The `<=` lets a help text ending in a line feed yield a last empty piece; `start` then
    // passes the size and the loop ends.
    while (start <= option.help.size()) {
      const size_t end = std::min(option.help.find('\n', start), option.help.size());
      const std::string wrapped =
          WrappedText(option.help.substr(start, end - start), kHelpWidth - column);
      for (size_t at = 0; at < wrapped.size();) {
        // WrappedText ends each line with a line feed, so the search always finds one and `at`
        // moves forward.
        const size_t line_end = wrapped.find('\n', at) + 1;
        if (!first) text += std::string(column, ' ');
        text += wrapped.substr(at, line_end - at);
        first = false;
        at = line_end;
      }
      start = end + 1;
    }
  }
  return text;
}

std::string HelpText(const CommandRow& row) {
  // 7 is the width of "usage: ". OptionsHelp begins with a line feed, so the description has to
  // end its own last line for a blank one to appear between them.
  std::string text = "usage: " + WrappedUsageLine(row, 7) + "\n\n" + std::string(row.description) +
                     OptionsHelp(row.options);
  if (!row.exit_status.empty()) {
    // The usage error's status is never broken: on the last line, or else on one of its own.
    constexpr std::string_view kUsageStatus = "2 usage error.";
    std::string paragraph =
        WrappedText("Exit status: " + std::string(row.exit_status) + ",", kHelpWidth);
    // The final line feed goes so that the usage status can follow on the same line.
    paragraph.pop_back();
    // With no line feed left, rfind gives npos and adding 1 wraps to 0, making the whole paragraph
    // the last line. The status is 14 characters, so a last line of up to 65 still takes it: 65 +
    // 1 + 14 = 80.
    const size_t last_line = paragraph.size() - (paragraph.rfind('\n') + 1);
    paragraph += last_line + 1 + kUsageStatus.size() <= kHelpWidth ? ' ' : '\n';
    text += '\n' + paragraph + std::string(kUsageStatus) + '\n';
  }
  return text;
}

int WriteUsageError(std::ostream& err, std::string_view command, std::string_view message,
                    std::string_view usage) {
  {
    // The inner block ends this MessageLine before the usage one is made, so the two never
    // overlap.
    MessageLine line(err, kToolName);
    if (!command.empty()) line << ' ' << command;
    line << ": " << message;  // it may quote an argument
  }
  MessageLine(err, "usage: ") << usage;
  return kExitUsage;
}

// Null means the option was not given; a flag that was given yields a pointer to an empty string,
// so test the pointer and not the text. It points into `options_`.
const std::string* CommandCall::Value(const OptionRow& option) const {
  const auto found = options_.find(option.name);
  return found == options_.end() ? nullptr : &found->second;
}

int64_t CommandCall::Count(const OptionRow& option, int64_t absent) const {
  const std::string* value = Value(option);
  int64_t number = absent;
  // The row's range was applied during the parse, so the full range is enough here.
  if (value != nullptr) ParseCount(*value, INT64_MIN, INT64_MAX, &number);
  return number;
}

double CommandCall::Price(const OptionRow& option, double absent) const {
  const std::string* value = Value(option);
  double price = absent;
  if (value != nullptr && !ParsePrice(*value, &price)) price = absent;
  return price;
}

size_t CommandCall::Choice(const OptionRow& option, size_t absent) const {
  const std::string* value = Value(option);
  if (value == nullptr) return absent;
  const auto found = std::find(option.choices.begin(), option.choices.end(), *value);
  // The result is a position in the row's `choices`, so reordering them changes what callers get.
  return found != option.choices.end() ? static_cast<size_t>(found - option.choices.begin())
                                       : absent;
}

std::string CommandCall::Prefix() const {
  return std::string(kToolName) + ' ' + std::string(row_.name) + ": ";
}

int CommandCall::UsageError(std::string_view message) const {
  return WriteUsageError(err_, row_.name, message, UsageLine(row_));
}

bool CommandCall::CommitTarget(const std::function<bool()>& commit) const {
  // `signals` has to exist before `commit` runs and last through it. Committed() and `committed_`
  // follow only a successful commit; a failed one returns with both untouched.
  CommitSignals signals;
  if (!commit()) return false;
  signals.Committed();
  committed_ = true;
  return true;
}

}  // namespace velt::tool
