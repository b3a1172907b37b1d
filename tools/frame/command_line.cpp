// The parse of a command's words by its row, the texts the row gives, and CommandCall's
// accessors and error lines.
#include "tools/frame/command_line.h"

#include <algorithm>
#include <charconv>

#include "support/console_writer.h"

namespace velt::tool {

namespace {

const OptionSpec* FindOption(const CommandSpec& spec, std::string_view name) {
  for (const OptionSpec& option : spec.options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Whether `value` is one the option takes.
bool ValueIsTaken(const OptionSpec& option, std::string_view value) {
  int64_t number = 0;
  switch (option.value) {
    case OptionValue::kNone:
      return false;
    case OptionValue::kText:
      return true;
    case OptionValue::kCount:
      return ParseCount(value, option.low, option.high, &number);
    case OptionValue::kChoice:
      return std::find(option.choices.begin(), option.choices.end(), value) != option.choices.end();
  }
  return false;
}

}  // namespace

bool ParseCount(std::string_view text, int64_t low, int64_t high, int64_t* value) {
  int64_t number = 0;
  const char* end = text.data() + text.size();
  const auto [stop, code] = std::from_chars(text.data(), end, number);
  if (text.empty() || code != std::errc() || stop != end || number < low || number > high) {
    return false;
  }
  *value = number;
  return true;
}

bool ParseCommandLine(const CommandSpec& spec, std::span<const std::string> args,
                      ParsedCommandLine* parsed, std::string* error) {
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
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
    if (!arg.starts_with("--")) {
      *error = "unknown option " + arg;
      return false;
    }
    const size_t equals = arg.find('=');
    const std::string name =
        arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const OptionSpec* option = FindOption(spec, name);
    if (option == nullptr) {
      *error = "unknown option --" + name;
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
  if (parsed->help) return true;
  const size_t count = parsed->operands.size();
  if (count < spec.min_operands) {
    *error = "expects " + std::string(spec.operands_named);
    return false;
  }
  if (count > spec.max_operands) {
    *error = "too many arguments; expects " + std::string(spec.operands_named);
    return false;
  }
  for (size_t i = spec.tickers_from; spec.tickers_from > 0 && i < count; ++i) {
    if (parsed->operands[i].empty()) {
      *error = "an empty TICKER";
      return false;
    }
    if (parsed->operands[i].size() > static_cast<size_t>(kLineInputLimit)) {
      *error =
          "a TICKER longer than the viewer's " + std::to_string(kLineInputLimit) + " characters";
      return false;
    }
  }
  return true;
}

std::string UsageLine(const CommandSpec& spec) {
  std::string line = std::string(kToolName) + ' ' + std::string(spec.name);
  if (!spec.operands.empty()) line += ' ' + std::string(spec.operands);
  for (const OptionSpec& option : spec.options) {
    line += " [--" + std::string(option.name);
    if (option.value != OptionValue::kNone) line += ' ' + std::string(option.value_name);
    line += ']';
  }
  return line;
}

std::string HelpText(const CommandSpec& spec) {
  return "usage: " + UsageLine(spec) + "\n\n" + std::string(spec.description);
}

int WriteUsageError(std::ostream& err, std::string_view command, std::string_view message,
                    std::string_view usage) {
  {
    MessageLine line(err, kToolName);
    if (!command.empty()) line << ' ' << command;
    line << ": " << message;  // it may quote an argument
  }
  MessageLine(err, "usage: ") << usage;
  return kExitUsage;
}

const std::string* CommandCall::Value(std::string_view option) const {
  const auto found = options_.find(option);
  return found == options_.end() ? nullptr : &found->second;
}

int64_t CommandCall::Count(std::string_view option, int64_t absent) const {
  const std::string* value = Value(option);
  int64_t number = absent;
  if (value != nullptr) ParseCount(*value, INT64_MIN, INT64_MAX, &number);
  return number;
}

std::string CommandCall::Prefix() const {
  return std::string(kToolName) + ' ' + std::string(spec_.name) + ": ";
}

int CommandCall::UsageError(std::string_view message) const {
  return WriteUsageError(err_, spec_.name, message, UsageLine(spec_));
}

}  // namespace velt::tool
