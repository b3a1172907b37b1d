// The product settings of this issue: the publisher, its address, telephone numbers, hours,
// the year of the rights notice and the companion analysis program. Every screen line that
// names one of them is built from these constants; all of them are invented.
#pragma once

#include <string_view>

namespace velt::settings {

// The newsletter's name, as the report's first line and the notices give it.
inline constexpr std::string_view kProductName = "Veltrocaster(tm)";
inline constexpr std::string_view kPublisherName = "Brindlewick Market Letters, Inc.";
inline constexpr std::string_view kStreet = "2718 Quillon Ave., Suite 140";
inline constexpr std::string_view kCity = "Marrowfield";
inline constexpr std::string_view kState = "OR";
inline constexpr std::string_view kPostalCode = "97999";
inline constexpr std::string_view kCountry = "USA";
inline constexpr std::string_view kOrderPhone = "(503) 555-0142";
inline constexpr std::string_view kSupportPhone = "(503) 555-0187";
inline constexpr std::string_view kBusinessHours = "9:00 AM to 5:00 PM";
inline constexpr std::string_view kBusinessDays = "Monday through Friday";
inline constexpr std::string_view kTimeZone = "Pacific Time";
inline constexpr std::string_view kRightsYear = "1993";
inline constexpr std::string_view kCompanionProgram = "Veltroscope(tm)";

}  // namespace velt::settings
