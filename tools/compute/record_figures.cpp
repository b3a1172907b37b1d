// The record's figures formatted as the report formats them.
#include "tools/compute/record_figures.h"

#include "support/real_format.h"

namespace velt::tool {

// Turns one record's decoded values, net change and targets into strings, each stored at the index
// the header assigns to it, so the order of the assignments does not matter.
FigureTexts RecordFigureTexts(const ReportFigures& figures) {
  const ForecastValues& v = figures.values;
  FigureTexts texts;
  texts[kFigureLast] = FormatReal(static_cast<double>(v.last), 3);
  texts[kFigureHigh] = FormatReal(static_cast<double>(v.high), 3);
  texts[kFigureLow] = FormatReal(static_cast<double>(v.low), 3);
  texts[kFigureNetChange] = FormatReal(figures.net_change, 3);
  // The zeros are appended as text, so 12345 hundreds read "1234500" with no multiplication that
  // could overflow.
  texts[kFigureVolume] = std::to_string(v.volume_hundreds) + "00";
  for (size_t k = 0; k < kReportHorizons; ++k) {
    texts[FigurePercent(k)] = std::to_string(v.percent[k]);
    texts[FigureChange(k)] = FormatReal(static_cast<double>(v.change[k]), 1);
    texts[FigureTarget(k)] = FormatReal(figures.target[k], 1);
  }
  return texts;
}

}  // namespace velt::tool
