// The chart's scale, lines, labels and legend as SVG, and its text alternative.
#include "tools/web/svg_chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "support/real_format.h"

namespace velt::tool {

namespace {

// The drawing's frame, in the units of its viewBox.
constexpr double kWidth = 720;
constexpr double kHeight = 300;  // the plot, the dates, two rows of the legend
// The space left of the plot holds the price labels, which end 8 units before it.
constexpr double kLeft = 72;
constexpr double kRight = 700;
// SVG's y grows downwards, so the highest price has the smaller y.
constexpr double kTop = 16;
constexpr double kBottom = 216;

// The values of a label's text-anchor.
constexpr Markup kStart = "start", kMiddle = "middle", kEnd = "end";

// "1 to 3 weeks".
std::string HorizonWeeks(size_t k) { return std::string(kHorizons[k].weeks) + " weeks"; }

// A coordinate with one decimal (rounded half away from zero), whatever the locale, in an
// attribute's value.
void AppendNumber(HtmlWriter& out, double value) {
  // Rounds once to whole tenths and then writes only integers: 82.667 becomes 827 and goes out as
  // "82.7". The sign is taken after rounding, so -0.04 gives "0.0" and not "-0.0". The value must
  // be finite, as llround has no defined result for others.
  const long long tenths = std::llround(value * 10);
  // Negated as unsigned, since the lowest long long has no positive counterpart.
  const unsigned long long magnitude = tenths < 0 ? 0ull - static_cast<unsigned long long>(tenths)
                                                  : static_cast<unsigned long long>(tenths);
  char buffer[32];
  char* at = buffer;
  if (tenths < 0) *at++ = '-';
  // The two bytes held back are for the point and the one decimal.
  const auto [end, error] = std::to_chars(at, buffer + sizeof buffer - 2, magnitude / 10);
  at = error == std::errc() ? end : at;
  *at++ = '.';
  *at++ = static_cast<char>('0' + magnitude % 10);
  out.Attribute(std::string_view(buffer, static_cast<size_t>(at - buffer)));
}

void AppendPoint(HtmlWriter& out, double x, double y) {
  AppendNumber(out, x);
  out += ",";
  AppendNumber(out, y);
}

// Maps weeks and prices to the plot. Each week has an equal slot and stands in its middle: of
// three weeks the first is at 72 + 0.5 * 628 / 3 = 176.7. Y puts low on kBottom and high on kTop.
// Both divide, so count must not be 0 and high must differ from low before either is called.
struct Scale {
  double low = 0, high = 0;
  size_t count = 0;
  double X(size_t week) const {
    return kLeft +
           (static_cast<double>(week) + 0.5) * (kRight - kLeft) / static_cast<double>(count);
  }
  double Y(double value) const { return kBottom - (value - low) / (high - low) * (kBottom - kTop); }
};

// Draws one line over all the weeks: a negative horizon takes the last price, 0 to 2 the target of
// that index.
void AppendLine(HtmlWriter& out, Markup css_class, const Scale& scale,
                const std::vector<WebChartWeek>& weeks, int horizon) {
  out += "<polyline class=\"";
  out += css_class;
  out += "\" points=\"";
  bool first = true;
  for (size_t i = 0; i < weeks.size(); ++i) {
    const double value =
        horizon < 0 ? weeks[i].last : weeks[i].target[static_cast<size_t>(horizon)];
    // A skipped week still counts in i, so the later points keep their places, and the line runs
    // straight from the point before the gap to the one after it.
    if (!std::isfinite(value)) continue;
    // Asks for the first point written, not for week 0, which may itself have been skipped.
    if (!first) out += " ";
    first = false;
    AppendPoint(out, scale.X(i), scale.Y(value));
  }
  out += "\"/>\n";
}

// With a null anchor the attribute is left out and SVG's default applies: the text starts at x.
void AppendText(HtmlWriter& out, double x, double y, const Markup* anchor, std::string_view text) {
  out += "<text x=\"";
  AppendNumber(out, x);
  out += "\" y=\"";
  AppendNumber(out, y);
  out += "\"";
  if (anchor != nullptr) {
    out += " text-anchor=\"";
    out += *anchor;
    out += "\"";
  }
  out += ">";
  out.Text(text);
  out += "</text>\n";
}

}  // namespace

// The scale is settled first, over every finite figure, because the rules, lines and marks all
// take their places from it. The caption is then built as plain text and escaped in one go.
void AppendChartFigure(HtmlWriter& out, const std::vector<WebChartWeek>& weeks,
                       size_t total_weeks) {
  Scale scale;
  scale.count = std::max<size_t>(weeks.size(), 1);
  bool any = false;
  for (const WebChartWeek& week : weeks) {
    for (const double value : {week.last, week.target[0], week.target[1], week.target[2]}) {
      if (!std::isfinite(value)) continue;
      // The first finite value sets both ends, so the initial 0 does not stretch the scale: prices
      // of 10 to 13 give 10 to 13, not 0 to 13.
      scale.low = any ? std::min(scale.low, value) : value;
      scale.high = any ? std::max(scale.high, value) : value;
      any = true;
    }
  }
  // Keeps Y from dividing by zero. It also covers a chart without any finite figure, whose 0 to 0
  // becomes -1 to 1.
  if (scale.high == scale.low) {
    scale.low -= 1;
    scale.high += 1;
  }

  out += "<figure>\n<svg class=\"chart\" viewBox=\"0 0 ";
  AppendNumber(out, kWidth);
  out += " ";
  AppendNumber(out, kHeight);
  out +=
      "\" role=\"img\" aria-labelledby=\"chart-title chart-text\">\n"
      "<title id=\"chart-title\">Last price and the three horizons' targets, week by "
      "week</title>\n<g class=\"grid\">\n";
  // The top, middle and bottom of the scale: a rule and its price.
  for (const double fraction : {1.0, 0.5, 0.0}) {
    const double value = scale.low + (scale.high - scale.low) * fraction;
    const double y = scale.Y(value);
    out += "<line x1=\"";
    AppendNumber(out, kLeft);
    out += "\" y1=\"";
    AppendNumber(out, y);
    out += "\" x2=\"";
    AppendNumber(out, kRight);
    out += "\" y2=\"";
    AppendNumber(out, y);
    out += "\"/>\n";
    // The y of a text is its baseline, so 4 units down sets the figures about level with their
    // rule.
    AppendText(out, kLeft - 8, y + 4, &kEnd, FormatReal(value, 2));
  }
  out += "</g>\n";
  if (!weeks.empty()) {
    // The first date runs rightwards from its point and the last one leftwards, so both stay
    // within the plot's side of their weeks; a lone date is centred under its week.
    AppendText(out, scale.X(0), kBottom + 20, weeks.size() > 1 ? &kStart : &kMiddle,
               weeks.front().date);
    if (weeks.size() > 1)
      AppendText(out, scale.X(weeks.size() - 1), kBottom + 20, &kEnd, weeks.back().date);
  }
  // SVG paints later elements over earlier ones, so the last price comes last and stays visible
  // where lines cross.
  AppendLine(out, "t3", scale, weeks, 2);
  AppendLine(out, "t2", scale, weeks, 1);
  AppendLine(out, "t1", scale, weeks, 0);
  AppendLine(out, "last", scale, weeks, -1);
  // The newest week's points, so that a single week shows too.
  if (!weeks.empty()) {
    const WebChartWeek& newest = weeks.back();
    const double x = scale.X(weeks.size() - 1);
    struct Point {
      Markup css_class;
      double value;
    };
    // In the order of the lines above, so the last price's mark also lies on top where marks
    // coincide.
    const std::array<Point, 4> points = {{{"t3", newest.target[2]},
                                          {"t2", newest.target[1]},
                                          {"t1", newest.target[0]},
                                          {"last", newest.last}}};
    for (const auto& [css_class, value] : points) {
      if (!std::isfinite(value)) continue;
      out += "<circle class=\"";
      out += css_class;
      out += "\" cx=\"";
      AppendNumber(out, x);
      out += "\" cy=\"";
      AppendNumber(out, scale.Y(value));
      out += "\" r=\"4\"/>\n";
    }
  }
  // The legend: a sample of each line and its name.
  out += "<g class=\"legend\">\n";
  struct Entry {
    Markup css_class;
    std::string name;
  };
  const std::array<Entry, 4> legend = {{{"last", "Last price"},
                                        {"t1", "Target, " + HorizonWeeks(0)},
                                        {"t2", "Target, " + HorizonWeeks(1)},
                                        {"t3", "Target, " + HorizonWeeks(2)}}};
  for (size_t i = 0; i < legend.size(); ++i) {
    // Two columns of two: entries 0 and 1 in the first row, 2 and 3 in the second.
    const size_t column = i % 2;
    const size_t row = i / 2;
    const double x = kLeft + static_cast<double>(column) * 300;
    // The rows' baselines are at 264 and 288, inside the height of 300; another row would need a
    // larger kHeight.
    const double y = kBottom + 48 + static_cast<double>(row) * 24;
    out += "<polyline class=\"";
    out += legend[i].css_class;
    out += "\" points=\"";
    // The sample is 36 units long and raised 4 above the baseline, to run through the middle of
    // its name, which starts 8 units after it.
    AppendPoint(out, x, y - 4);
    out += " ";
    AppendPoint(out, x + 36, y - 4);
    out += "\"/>\n";
    AppendText(out, x + 44, y, nullptr, legend[i].name);
  }
  // The caption's id is one of the two that the svg's aria-labelledby names, so they must change
  // together.
  out += "</g>\n</svg>\n<figcaption id=\"chart-text\">";

  // The text alternative.
  std::string text;
  if (weeks.empty()) {
    text = "No week to show.";
  } else {
    const WebChartWeek& first = weeks.front();
    const WebChartWeek& newest = weeks.back();
    // Among equal prices both searches return the first, so the caption gives the oldest week that
    // had the lowest or highest price.
    const size_t lowest =
        static_cast<size_t>(std::min_element(weeks.begin(), weeks.end(),
                                             [](const WebChartWeek& a, const WebChartWeek& b) {
                                               return a.last < b.last;
                                             }) -
                            weeks.begin());
    const size_t highest =
        static_cast<size_t>(std::max_element(weeks.begin(), weeks.end(),
                                             [](const WebChartWeek& a, const WebChartWeek& b) {
                                               return a.last < b.last;
                                             }) -
                            weeks.begin());
    if (weeks.size() == 1) {
      text = "One week, " + first.date + ": the last price " + first.last_text + ".";
    } else {
      text = (weeks.size() < total_weeks ? "The newest " + std::to_string(weeks.size()) + " of " +
                                               std::to_string(total_weeks) + " weeks"
                                         : "All " + std::to_string(weeks.size()) + " weeks") +
             ", " + first.date + " to " + newest.date + ": the last price went from " +
             first.last_text + " to " + newest.last_text + ", lowest " + weeks[lowest].last_text +
             " (" + weeks[lowest].date + "), highest " + weeks[highest].last_text + " (" +
             weeks[highest].date + ").";
    }
    // Added for one week and for several alike; the figures are the ready-made texts, so they read
    // as in the table.
    text += " The targets of " + newest.date + ":";
    for (size_t k = 0; k < kReportHorizons; ++k) {
      text += std::string(k == 0 ? " " : ", ") + newest.target_text[k] + " in " + HorizonWeeks(k);
    }
    text += ". Every week's figures are in the table of records.";
  }
  out.Text(text);
  out += "</figcaption>\n</figure>\n";
}

}  // namespace velt::tool
