// The style sheet, the script and their policy. Both texts are ASCII (other characters are
// written as CSS or JavaScript escapes) so that their digests are of the bytes the page holds.
#include "tools/web/web_assets.h"

#include "tools/web/sha256.h"

namespace velt::tool {

namespace {

// Holds the site's style sheet and the index's sorting and finding script as constant texts, and
// builds the policies from the digests of those same constants. A page takes its text through
// SiteStyleSheet or IndexScript and its policy from MakeSitePolicies, so an edit to one of these
// texts changes its digest with no second place to update. The script takes its elements by the
// ids tickers, finder, find and shown and counts the columns from the ticker's at 0, so it depends
// on the markup that AppendIndexHead and AppendIndexRow write.
constexpr char kStyleSheet[] =
    "\n"
    ":root{color-scheme:light}\n"
    "body{margin:0 auto;max-width:75rem;padding:0 1rem 2rem;font:1rem/1.45 system-ui,"
    "sans-serif;color:#111;background:#fff}\n"
    "a{color:#0645ad}\n"
    "a:visited{color:#5b2e91}\n"
    "h1{font-size:1.6rem;margin:1rem 0 .5rem}\n"
    "h2{font-size:1.2rem;margin:1.5rem 0 .5rem}\n"
    "nav ul{list-style:none;display:flex;flex-wrap:wrap;gap:.25rem 1.5rem;padding:0;"
    "margin:.75rem 0}\n"
    ".facts{display:grid;grid-template-columns:max-content auto;gap:0 1rem;margin:.5rem 0}\n"
    ".facts dt{font-weight:bold}\n"
    ".facts dd{margin:0}\n"
    ".scroll{overflow-x:auto;max-width:100%}\n"
    ".screen{font:.9rem/1.2 \"DejaVu Sans Mono\",\"Liberation Mono\",monospace;"
    "background:#f6f6f0;border:1px solid #777;padding:.5rem;margin:0;display:inline-block}\n"
    "table{border-collapse:collapse;font-variant-numeric:tabular-nums}\n"
    "caption{text-align:left;font-weight:bold;padding:.25rem 0}\n"
    "th,td{padding:.15rem .5rem;border-bottom:1px solid #ccc;text-align:right;"
    "white-space:nowrap}\n"
    "thead th{background:#eee;vertical-align:bottom}\n"
    "tbody th,.ticker{text-align:left;white-space:pre}\n"
    "thead th:first-child{text-align:left}\n"
    "th button{font:inherit;font-weight:bold;color:inherit;background:none;border:0;"
    "padding:0;cursor:pointer;text-align:inherit}\n"
    "th[aria-sort=ascending] button::after{content:\" \\25B2\"}\n"
    "th[aria-sort=descending] button::after{content:\" \\25BC\"}\n"
    ".finder{margin:1rem 0}\n"
    ".finder input{font:inherit;padding:.2rem .4rem;width:10rem}\n"
    ".finder p{margin:.25rem 0}\n"
    "figure{margin:1rem 0}\n"
    ".chart{display:block;width:100%;max-width:45rem;height:auto}\n"
    ".chart text{font:13px system-ui,sans-serif;fill:#222}\n"
    ".chart .grid line{stroke:#aaa;stroke-width:1}\n"
    ".chart polyline{fill:none;stroke-width:2.5}\n"
    ".chart .last{stroke:#111;fill:#111}\n"
    ".chart .t1{stroke:#00569b;fill:#00569b;stroke-dasharray:9 4}\n"
    ".chart .t2{stroke:#a84300;fill:#a84300;stroke-dasharray:3 3}\n"
    ".chart .t3{stroke:#6a2c9f;fill:#6a2c9f;stroke-dasharray:12 3 2 3}\n"
    ".chart polyline.last,.chart polyline.t1,.chart polyline.t2,.chart polyline.t3"
    "{fill:none}\n"
    "@media print{\n"
    "@page{margin:10mm}\n"
    "body{max-width:none;padding:0;font-size:8pt;line-height:1.25}\n"
    "nav,.finder{display:none}\n"
    "h1{font-size:12pt;margin:0 0 2pt}\n"
    "h2{font-size:9pt;margin:5pt 0 2pt}\n"
    ".screen{font-size:6.6pt;line-height:1.15;padding:2pt;border-color:#000}\n"
    "th,td{font-size:6.6pt;padding:0 3pt}\n"
    "thead th{background:none;border-bottom:1px solid #000}\n"
    "a{color:#000;text-decoration:none}\n"
    ".scroll{overflow:visible}\n"
    "figure{margin:2pt 0;break-inside:avoid}\n"
    ".chart{max-width:120mm}\n"
    "}\n";

// The rows keep their first order (the ticker order) in `order`; a sort is stable on it, so
// ties stay in ticker order, and a value that is no number goes last either way.
constexpr char kScript[] =
    "\n"
    "(function () {\n"
    "  'use strict';\n"
    "  var table = document.getElementById('tickers');\n"
    "  var body = table.tBodies[0];\n"
    "  var rows = Array.prototype.slice.call(body.rows);\n"
    "  var order = new Map();\n"
    "  rows.forEach(function (row, i) { order.set(row, i); });\n"
    "  var heads = table.tHead.rows[0].cells;\n"
    "  var column = -1, descending = false;\n"
    "  function value(row, at) {\n"
    "    if (at === 0) return order.get(row);\n"
    "    var text = row.cells[at].textContent;\n"
    "    if (text === 'INF') return Infinity;\n"
    "    if (text === '-INF') return -Infinity;\n"
    "    return /^-?[0-9]+(\\.[0-9]+)?$/.test(text) ? Number(text) : NaN;\n"
    "  }\n"
    "  function sortBy(at) {\n"
    "    descending = at === column ? !descending : heads[at].hasAttribute('data-descending');\n"
    "    column = at;\n"
    "    var keyed = rows.map(function (row) { return [value(row, at), order.get(row), row]; });\n"
    "    keyed.sort(function (a, b) {\n"
    "      var x = a[0], y = b[0], nx = isNaN(x), ny = isNaN(y);\n"
    "      if (nx || ny) return nx === ny ? a[1] - b[1] : (nx ? 1 : -1);\n"
    "      if (x !== y) return (x < y) === descending ? 1 : -1;\n"
    "      return a[1] - b[1];\n"
    "    });\n"
    "    var fragment = document.createDocumentFragment();\n"
    "    keyed.forEach(function (k) { fragment.appendChild(k[2]); });\n"
    "    body.appendChild(fragment);\n"
    "    for (var i = 0; i < heads.length; i++) {\n"
    "      if (i === at) heads[i].setAttribute('aria-sort', descending ? 'descending' : "
    "'ascending');\n"
    "      else heads[i].removeAttribute('aria-sort');\n"
    "    }\n"
    "  }\n"
    "  Array.prototype.forEach.call(heads, function (head, at) {\n"
    "    var button = document.createElement('button');\n"
    "    button.type = 'button';\n"
    "    while (head.firstChild) button.appendChild(head.firstChild);\n"
    "    head.appendChild(button);\n"
    "    button.addEventListener('click', function () { sortBy(at); });\n"
    "  });\n"
    "  var finder = document.getElementById('finder');\n"
    "  var box = document.getElementById('find');\n"
    "  var shown = document.getElementById('shown');\n"
    "  function find() {\n"
    "    var typed = box.value.toUpperCase();\n"
    "    var count = 0;\n"
    "    rows.forEach(function (row) {\n"
    "      var match = row.cells[0].textContent.toUpperCase().indexOf(typed) === 0;\n"
    "      row.hidden = !match;\n"
    "      if (match) count++;\n"
    "    });\n"
    "    shown.textContent = count + ' of ' + rows.length + ' tickers shown';\n"
    "  }\n"
    "  box.addEventListener('input', find);\n"
    "  box.addEventListener('keydown', function (event) {\n"
    "    if (event.key !== 'Enter') return;\n"
    "    var link = body.querySelector('tr:not([hidden]) a');\n"
    "    if (link) link.click();\n"
    "  });\n"
    "  finder.hidden = false;\n"
    "  find();\n"
    "})();\n";

// Joins the directives into one policy text, with the script's digest where the page has a script.
// Without it script-src is not named, scripts fall under default-src 'none' and the browser runs
// none. A digest lets through a whole style or script element of exactly that text; style
// attributes and handler attributes such as onclick are not covered by it and stay blocked, so new
// markup must do without them.
std::string Policy(bool with_script) {
  // default-src 'none' is the fallback for the kinds of loading that have no directive of their
  // own, such as fonts, frames and connections. The directives after it make the exceptions.
  std::string policy = "default-src 'none'; style-src " + CspHashSource(kStyleSheet);
  if (with_script) policy += "; script-src " + CspHashSource(kScript);
  // base-uri and form-action do not fall back to default-src, so they have to be named to be
  // closed. img-src would fall back and is stated for clearness. SVG elements written inline in
  // the page are no image loading, so this does not stop them.
  policy += "; img-src 'none'; base-uri 'none'; form-action 'none'";
  return policy;
}

}  // namespace

// The text must not hold "</style": the browser would end the element there, show the rest as page
// text and find a digest that no longer matches.
Markup SiteStyleSheet() { return kStyleSheet; }

// For the same reason the text must not hold "</script". A worked sort: tickers A, B, C and D with
// the figures 5, n/a, 7 and 5 come out as A, D, C, B ascending and as C, A, D, B descending. A and
// D tie and keep their first order, and n/a, which value() turns into NaN, stays last both ways.
Markup IndexScript() { return kScript; }

// The two texts fill SitePolicies by position, index first and ticker second. Swapped, the index's
// script would be blocked.
SitePolicies MakeSitePolicies() { return {Policy(true), Policy(false)}; }

}  // namespace velt::tool
