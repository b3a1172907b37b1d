// The report command: the record engine made resident in this process, the file opened and
// searched through RecordManagerCall with the viewer's key (ticker trimmed, padded to 6,
// upper-cased, then "999999"), and each screen drawn as the viewer draws it (ReportScreen).
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/records/file_alias.h"
#include "platform/records/record_engine.h"
#include "platform/screen/cp437.h"
#include "store/forecast_figures.h"
#include "store/forecast_record.h"
#include "store/record_manager.h"
#include "support/short_string.h"
#include "support/text_utils.h"
#include "tools/base/input_paths.h"
#include "tools/commands/commands.h"
#include "tools/compute/report_screen.h"
#include "tools/input/typed_text.h"
#include "tools/output/standard_output.h"

namespace velt::tool {

namespace {

constexpr char kReportHelp[] =
    "Writes, for each TICKER, the report screen that the viewer shows for it, as\n"
    "text: its 24 rows in UTF-8 with trailing blanks removed. The ticker is read as\n"
    "its letters typed at the viewer's prompt (UTF-8, each character taken in code\n"
    "page 437, one the viewer cannot show left out) and looked up as the viewer looks\n"
    "it up (trailing blanks removed, padded to 6 characters, upper-cased; the newest\n"
    "record of that ticker). A ticker the file does not hold gets the not-found\n"
    "screen's text instead. Between two screens stands a line holding one form feed,\n"
    "so that printing starts each screen on a page of its own.\n";

// A typed ticker in a message: its code page 437 characters as UTF-8, trailing blanks left
// out.
std::string Shown(const ShortString& typed) {
  const ShortString trimmed = TrimRight(typed);
  std::string shown;
  for (const char c : trimmed.View()) shown += Cp437ToUtf8(static_cast<uint8_t>(c));
  return shown;
}

// The record manager's own words for the statuses an open or a look-up can give here.
std::string StatusText(Status status) {
  switch (status) {
    case kEngineIoError:
      return "I/O error";
    case kEngineNoRecord:
      return "no record";
    case kEngineFileNotFound:
      return "file not found";
    case kEngineNotRecordFile:
      return "not a record manager file";
    case kEngineDamagedRecord:
      return "damaged record";
    case kEngineNeedsRecovery:
      return "file needs recovery";
    case kEngineFileLocked:
      return "file locked";
    default:
      return "status " + std::to_string(status);
  }
}

// The resident record manager with one file open, as the viewer has it.
class ReportSession {
 public:
  ReportSession() : engine_(vector_) {}
  ~ReportSession() {
    if (open_) Call(kOperationClose, scratch_.data(), key_.data(), kTickerKeyLength);
    Call(kOperationStop, scratch_.data(), key_.data(), kTickerKeyLength);
  }
  ReportSession(const ReportSession&) = delete;
  ReportSession& operator=(const ReportSession&) = delete;

  Status Open(const std::string& path) {
    std::array<uint8_t, ShortString::kMaxCapacity> name{};
    std::copy(path.begin(), path.end(), name.begin());
    const Status status =
        Call(kOperationOpen, scratch_.data(), name.data(), static_cast<uint8_t>(path.size() + 1));
    open_ = status == kStatusSuccess;
    return status;
  }

  // The newest record at or below the text's look-up key.
  Status LookUp(const ShortString& text) {
    key_ = LookUpKey(text.View());
    return Call(kOperationGetLessOrEqual, record_.data(), key_.data(), kTickerKeyLength);
  }

  const ForecastRecord& Record() const { return record_; }

 private:
  Status Call(uint16_t operation, void* data, void* key, uint8_t key_length) {
    data_length_ = kForecastRecordLength;
    return RecordManagerCall(vector_, operation, position_block_.data(), data, &data_length_, key,
                             0, key_length);
  }

  RecordVector vector_;
  RecordEngine engine_;
  std::array<uint8_t, kPositionBlockLength> position_block_{};
  ForecastRecord record_{};
  TickerKey key_{};
  std::array<uint8_t, kForecastRecordLength> scratch_{};
  uint16_t data_length_ = 0;
  bool open_ = false;
};

int RunReport(const CommandCall& call) {
  std::ostream& out = call.Out();
  const std::string& path = call.Operand(0);
  if (std::string refusal; !DataFileIsNotStandardOutput(path, &refusal)) {
    call.Error() << path << ": " << refusal << '\n';
    return kExitFailure;
  }
  // The record manager takes a file name that runs to the first blank or NUL of its key, in
  // at most 254 bytes; any other path is opened here and handed over by its alias.
  FileAlias alias;
  std::string engine_name = path;
  if (path.empty() || path.size() >= static_cast<size_t>(ShortString::kMaxCapacity) ||
      path.find_first_of(std::string_view(" \0", 2)) != std::string::npos) {
    std::string error;
    if (!alias.Open(path, &error)) {
      call.Error() << error;
      return kExitFailure;
    }
    engine_name = alias.Name();
  }

  ReportSession session;
  const Status open_status = session.Open(engine_name);
  if (open_status != kStatusSuccess) {
    call.Error() << path << ": the Open gave status " << open_status << " ("
                 << StatusText(open_status) << ")";
    return kExitFailure;
  }

  ReportScreen screen;
  bool all_found = true;
  for (size_t i = 1; i < call.Operands().size(); ++i) {
    if (i > 1) out << "\f\n";
    const ShortString typed = PreparedTicker(ShortString(TypedText(call.Operand(i))));
    const Status status = session.LookUp(typed);
    if (status == kStatusSuccess &&
        typed.View() == std::string_view(session.Record().data(), kTickerLength)) {
      out << screen.Report(session.Record());
      continue;
    }
    all_found = false;
    if (status == kStatusSuccess || status == kEngineNoRecord) {
      out << screen.NotFound(typed);
      call.Error() << path << ": " << Shown(typed) << " not found";
    } else {
      call.Error() << path << ": the look-up of " << Shown(typed) << " gave status " << status
                   << " (" << StatusText(status) << ")";
    }
  }
  return all_found ? kExitOk : kExitFailure;
}

}  // namespace

extern const CommandRow kReportCommand = {
    .name = "report",
    .summary = "write tickers' report screens as the viewer draws them",
    .operands = "DATAFILE TICKER...",
    .min_operands = 2,
    .max_operands = SIZE_MAX,
    .operands_named = "DATAFILE and at least one TICKER",
    .tickers_from = 1,
    .data_file = 0,
    .description = kReportHelp,
    .exit_status = "0 every ticker found, 1 a ticker not found or the file could not be read",
    .run = RunReport,
};

}  // namespace velt::tool
