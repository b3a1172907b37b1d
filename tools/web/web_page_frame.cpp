// The head and the footer of every page.
#include "tools/web/web_page_frame.h"

#include "app/product_settings.h"
#include "tools/web/web_assets.h"

namespace velt::tool {

// Writes the parts that the pages share: AppendPageStart leaves the body open and
// AppendPublisherNotice adds one paragraph, so the caller closes the footer, the body and the
// document itself.
void AppendPageStart(HtmlWriter& out, std::string_view title, std::string_view policy,
                     Markup page_style) {
  // A policy in a meta element governs only what comes after it, so it has to precede the styles.
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  out.Attribute(policy);
  out +=
      "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"referrer\" content=\"no-referrer\">\n<title>";
  out.Text(title);
  // Nothing may be added between the tags and the sheet, as the digest covers the element's whole
  // text.
  out += "</title>\n<style>";
  out += SiteStyleSheet();
  out += "</style>\n";
  if (!page_style.View().empty()) {
    out += "<style>";
    out += page_style;
    out += "</style>\n";
  }
  out += "</head>\n<body>\n";
}

void AppendPublisherNotice(HtmlWriter& out) {
  using namespace settings;
  std::string text = std::string(kProductName) + " is Copyright (C) " + std::string(kRightsYear) +
                     " by " + std::string(kPublisherName) +
                     " All Rights Reserved. Always use the latest weekly forecasts: call " +
                     std::string(kOrderPhone) + ", " + std::string(kBusinessHours) + " " +
                     std::string(kTimeZone) + ", " + std::string(kBusinessDays) +
                     ", to order new forecasts.";
  out += "<p>";
  // Escaped as one text, so no setting can turn into markup.
  out.Text(text);
  out += "</p>\n";
}

}  // namespace velt::tool
