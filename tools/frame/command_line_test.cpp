// Tests of the one parse by a command's row, on a row made for them: flags and options with
// a value given apart or after "=", "--" and "-" and "-h", a count one below, at and one above
// each end, a choice, operands one short of, at and one past each limit, and ticker operands
// of 0, 1, 126 and 127 characters; the usage line the row gives.
#include "tools/frame/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace velt::tool {
namespace {

constexpr std::string_view kColours[] = {"red", "green"};
constexpr OptionRow kOptions[] = {
    {"quiet"},
    {"weeks", "W", OptionValue::kCount, 1, 520, {}, "a count from 1 to 520"},
    {"title", "T", OptionValue::kText, 0, 0, {}, "a title"},
    {"colour", "C", OptionValue::kChoice, 0, 0, kColours, "red or green"},
};
constexpr CommandRow kRow = {
    .name = "try",
    .operands = "FILE [TICKER] [TICKER]",
    .min_operands = 1,
    .max_operands = 3,
    .operands_named = "FILE and at most two TICKERs",
    .options = kOptions,
    .tickers_from = 1,
    .description = "Tries the parse.\n",
};

struct Parsed {
  bool ok;
  std::string error;
  std::vector<std::string> operands;
  std::map<std::string, std::string, std::less<>> options;
  bool help;
};

Parsed Parse(const CommandRow& row, const std::vector<std::string>& args) {
  ParsedCommandLine parsed;
  std::string error;
  const bool ok = ParseCommandLine(row, args, &parsed, &error);
  return {ok, error, parsed.operands, parsed.options, parsed.help};
}

TEST(ParseCommandLine, EachWordByTheRow) {
  const std::string t126(126, 'T');
  struct Case {
    std::vector<std::string> args;
    std::string error = {};  // empty: parsed
    std::vector<std::string> operands = {};
    std::map<std::string, std::string, std::less<>> options = {};
    bool help = false;
  };
  const Case kCases[] = {
      // Operands: one short of the least, the least, the most, one past it.
      {{}, "expects FILE and at most two TICKERs"},
      {{"f"}, "", {"f"}},
      {{"f", "A", "B"}, "", {"f", "A", "B"}},
      {{"f", "A", "B", "C"}, "too many arguments (it takes FILE and at most two TICKERs)"},
      // Tickers of 0, 1, 126 and 127 characters; the FILE before them is no ticker.
      {{"f", ""}, "an empty TICKER"},
      {{"f", "A", ""}, "an empty TICKER"},
      {{"f", "A"}, "", {"f", "A"}},
      {{"f", t126}, "", {"f", t126}},
      {{"f", "A", t126 + "T"}, "a TICKER longer than the viewer's 126 characters"},
      {{"", "A"}, "an empty FILE"},
      {{t126 + "T"}, "", {t126 + "T"}},
      // "-" is an operand, "-h" asks for help, any other single dash is unknown.
      {{"-"}, "", {"-"}},
      {{"-h"}, "", {}, {}, true},
      {{"--help", "a", "b", "c", "d"}, "", {"a", "b", "c", "d"}, {}, true},  // not counted
      {{"f", "-x"}, "unknown option -x"},
      {{"f", "-hx"}, "unknown option -hx"},
      // "--" ends the options: every word after it is an operand.
      {{"--", "--quiet"}, "", {"--quiet"}},
      {{"--", "-h", "--"}, "", {"-h", "--"}},
      {{"f", "--", "-x"}, "", {"f", "-x"}},
      // A flag.
      {{"f", "--quiet"}, "", {"f"}, {{"quiet", ""}}},
      {{"--quiet", "f"}, "", {"f"}, {{"quiet", ""}}},
      {{"f", "--quiet=yes"}, "option --quiet takes no value"},
      {{"f", "--quiet="}, "option --quiet takes no value"},
      {{"f", "--loud"}, "unknown option --loud"},
      {{"f", "--loud=1"}, "unknown option --loud"},
      {{"f", "--=1"}, "unknown option --"},
      // A count apart or after "=", one below, at and one above each end.
      {{"f", "--weeks", "0"}, "--weeks takes a count from 1 to 520"},
      {{"f", "--weeks", "1"}, "", {"f"}, {{"weeks", "1"}}},
      {{"f", "--weeks=520"}, "", {"f"}, {{"weeks", "520"}}},
      {{"f", "--weeks=521"}, "--weeks takes a count from 1 to 520"},
      {{"f", "--weeks", "12x"}, "--weeks takes a count from 1 to 520"},
      {{"f", "--weeks="}, "--weeks takes a count from 1 to 520"},
      {{"f", "--weeks"}, "option --weeks needs a value"},
      {{"--weeks", "f"}, "--weeks takes a count from 1 to 520"},  // the next word is its value
      {{"--weeks", "3", "f"}, "", {"f"}, {{"weeks", "3"}}},
      // Text: anything, "=" and a leading dash included.
      {{"f", "--title=a=b"}, "", {"f"}, {{"title", "a=b"}}},
      {{"f", "--title="}, "", {"f"}, {{"title", ""}}},
      {{"f", "--title", "--quiet"}, "", {"f"}, {{"title", "--quiet"}}},
      // A choice.
      {{"f", "--colour", "red"}, "", {"f"}, {{"colour", "red"}}},
      {{"f", "--colour=green"}, "", {"f"}, {{"colour", "green"}}},
      {{"f", "--colour", "blue"}, "--colour takes red or green"},
      {{"f", "--colour", "Red"}, "--colour takes red or green"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Parsed got = Parse(kRow, c.args);
    EXPECT_EQ(got.ok, c.error.empty());
    EXPECT_EQ(got.error, c.error);
    if (c.error.empty()) {
      EXPECT_EQ(got.operands, c.operands);
      EXPECT_EQ(got.options, c.options);
      EXPECT_EQ(got.help, c.help);
    }
  }
}

TEST(ParseCommandLine, ARowWithoutTickersOrOperands) {
  constexpr CommandRow kBare = {.name = "bare", .operands_named = "nothing"};
  EXPECT_TRUE(Parse(kBare, {}).ok);
  EXPECT_EQ(Parse(kBare, {""}).error, "too many arguments (it takes nothing)");
  constexpr CommandRow kFiles = {.name = "files", .min_operands = 0, .max_operands = SIZE_MAX};
  EXPECT_EQ(Parse(kFiles, {"", std::string(200, 'x')}).operands,
            (std::vector<std::string>{"", std::string(200, 'x')}));
}

TEST(ParseCount, WholeNumbersFromLowToHigh) {
  struct Case {
    const char* text;
    int64_t low, high;
    bool ok;
  };
  const Case kCases[] = {
      {"0", 0, 10, true},
      {"-1", 0, 10, false},
      {"10", 0, 10, true},
      {"11", 0, 10, false},
      {"-5", -5, 5, true},
      {"-6", -5, 5, false},
      {"", 0, 10, false},
      {"+5", 0, 10, false},
      {" 5", 0, 10, false},
      {"5 ", 0, 10, false},
      {"0x5", 0, 10, false},
      {"9223372036854775807", 0, INT64_MAX, true},
      {"9223372036854775808", 0, INT64_MAX, false},
  };
  for (const Case& c : kCases) {
    int64_t value = -99;
    EXPECT_EQ(ParseCount(c.text, c.low, c.high, &value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(std::to_string(value), c.text);
    } else {
      EXPECT_EQ(value, -99) << c.text;  // left alone
    }
  }
}

TEST(CommandCall, ValuesCountsAndAbsentOnes) {
  std::ostringstream out, err;
  const CommandCall call(kRow, {"f"}, {{"weeks", "12"}, {"quiet", ""}}, out, err);
  EXPECT_TRUE(call.Has(kOptions[0]));
  EXPECT_FALSE(call.Has(kOptions[2]));
  EXPECT_EQ(call.Value(kOptions[2]), nullptr);
  ASSERT_NE(call.Value(kOptions[1]), nullptr);
  EXPECT_EQ(*call.Value(kOptions[1]), "12");
  EXPECT_EQ(call.Count(kOptions[1], 4), 12);
  EXPECT_EQ(call.Count(kOptions[2], 4), 4);
  // A choice by its place among the row's choices: the first, the last, and none given.
  for (const auto& [colour, place] : {std::pair<std::string, size_t>{"red", 0}, {"green", 1}}) {
    const CommandCall chosen(kRow, {"f"}, {{"colour", colour}}, out, err);
    EXPECT_EQ(chosen.Choice(kOptions[3], 7), place) << colour;
  }
  EXPECT_EQ(call.Choice(kOptions[3], 7), 7u);
  EXPECT_EQ(call.OperandOr(0, "-"), "f");
  EXPECT_EQ(call.OperandOr(1, "-"), "-");
  EXPECT_EQ(call.UsageError("expects more"), kExitUsage);
  EXPECT_EQ(err.str(),
            "forecast-data try: expects more\n"
            "usage: forecast-data try FILE [TICKER] [TICKER] [--quiet] [--weeks W] [--title T] "
            "[--colour C]\n");
  EXPECT_EQ(out.str(), "");
}

TEST(WrappedText, LinesUpToTheWidthBrokenAtBlanks) {
  struct Case {
    std::string text;
    size_t width;
    std::string wrapped;
  };
  const Case kCases[] = {
      {"aaa bbb", 7, "aaa bbb\n"},   // exactly the width
      {"aaa bbb", 6, "aaa\nbbb\n"},  // one column short
      {"aaa bbb", 8, "aaa bbb\n"},   // one to spare
      {"aaa  bbb ccc", 7, "aaa bbb\nccc\n"},
      {"aaaaaaaa b", 4, "aaaaaaaa\nb\n"},  // a longer word stands alone
      {"", 10, "\n"},
  };
  for (const Case& c : kCases) EXPECT_EQ(WrappedText(c.text, c.width), c.wrapped) << c.text;
}

// The list of options lays out each row's help: the column on a stop of two at least two past
// the widest form, each line at most the help width, a line feed in the help kept.
TEST(OptionsHelp, EachRowsHelpInAColumnWrappedToTheWidth) {
  const OptionRow ab = WithHelp(FlagOption("ab"), "x");    // "  --ab": 6 columns
  const OptionRow abc = WithHelp(FlagOption("abc"), "x");  // 7
  OptionRow horizon = WithHelp(TextOption("n", "1|2"), "y");
  horizon.help_value_name = "N";
  const std::string a70(70, 'a');
  const std::string fits = a70 + " b", over = a70 + "a b";  // the help outlives the rows
  struct Case {
    std::vector<OptionRow> options;
    std::string help;
  };
  const std::vector<Case> kCases = {
      {{}, ""},
      {{FlagOption("quiet")}, ""},  // no help: left out
      {{ab}, "\nOptions:\n  --ab  x\n"},
      {{abc}, "\nOptions:\n  --abc   x\n"},  // 9 columns: on to 10
      {{ab, FlagOption("longest-of-all"), abc}, "\nOptions:\n  --ab    x\n  --abc   x\n"},
      {{WithHelp(TextOption("weeks", "W"), "y")}, "\nOptions:\n  --weeks W   y\n"},
      {{horizon}, "\nOptions:\n  --n N   y\n"},
      {{WithHelp(FlagOption("ab"), "x\ny z")}, "\nOptions:\n  --ab  x\n        y z\n"},
      // 8 columns of form and 72 of help: 80 at most.
      {{WithHelp(FlagOption("ab"), fits)}, "\nOptions:\n  --ab  " + a70 + " b\n"},
      {{WithHelp(FlagOption("ab"), over)}, "\nOptions:\n  --ab  " + a70 + "a\n        b\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.help);
    EXPECT_EQ(OptionsHelp(c.options), c.help);
  }
  CommandRow row = kRow;
  const OptionRow listed[] = {ab};
  row.options = listed;
  EXPECT_EQ(HelpText(row),
            "usage: " + WrappedUsageLine(row, 7) + "\n\nTries the parse.\n\nOptions:\n  --ab  x\n");
}

TEST(HelpText, EndsWithTheExitStatusOfTheRowAndOfAUsageError) {
  CommandRow row = kRow;
  row.exit_status = "0 tried, 1 a try failed";
  EXPECT_EQ(HelpText(row), "usage: " + WrappedUsageLine(row, 7) +
                               "\n\nTries the parse.\n\nExit status: 0 tried, 1 a try failed, 2 "
                               "usage error.\n");
}

TEST(UsageLine, TheRowsOperandsThenItsOptionsInOrder) {
  EXPECT_EQ(HelpText(kRow),
            "usage: forecast-data try FILE [TICKER] [TICKER] [--quiet] [--weeks W]\n"
            "                         [--title T] [--colour C]\n\nTries the parse.\n");
  EXPECT_EQ(UsageLine({.name = "bare"}), "forecast-data bare");
  std::ostringstream err;
  EXPECT_EQ(WriteUsageError(err, "", "no command given", "forecast-data COMMAND"), kExitUsage);
  EXPECT_EQ(err.str(), "forecast-data: no command given\nusage: forecast-data COMMAND\n");
}

}  // namespace
}  // namespace velt::tool
