// One record's figures as text, in the formats of the viewer's report: the last, high and low
// prices and the net change with 3 decimals, the volume in shares, and for each horizon the
// percent, the dollar change and the target (1 decimal). The history command lines them up
// in columns; the web edition puts each in a cell of its own.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "store/forecast_figures.h"

namespace velt::tool {

inline constexpr size_t kFigureLast = 0;
inline constexpr size_t kFigureHigh = 1;
inline constexpr size_t kFigureLow = 2;
inline constexpr size_t kFigureNetChange = 3;
inline constexpr size_t kFigureVolume = 4;
// Horizon k's (0 to 2) percent, change and target.
constexpr size_t FigurePercent(size_t horizon) { return 5 + 3 * horizon; }
constexpr size_t FigureChange(size_t horizon) { return 6 + 3 * horizon; }
constexpr size_t FigureTarget(size_t horizon) { return 7 + 3 * horizon; }
inline constexpr size_t kFigureCount = 5 + 3 * kReportHorizons;

using FigureTexts = std::array<std::string, kFigureCount>;

// The figures of `figures` (as ComputeReportFigures gives them) as text.
FigureTexts RecordFigureTexts(const ReportFigures& figures);

}  // namespace velt::tool
