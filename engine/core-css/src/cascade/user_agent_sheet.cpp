// The built-in sheets: the user-agent defaults, the quirks-mode table font
// reset and the dark-scheme colours.
#include "css/rule_index.h"

namespace css {

namespace {

constexpr std::string_view kUserAgentSheet = R"css(
html, body, div, p, section, article, header, footer, main, nav, aside, h1, h2, h3, h4, h5, h6, ul, ol, li, blockquote, pre, figure, figcaption, table, thead, tbody, tfoot, tr, td, th, caption, form, hr, address, center, dl, dt, dd, dir, menu, fieldset, legend, details, summary { display: block }
dialog { display: none; position: absolute; background-color: #ffffff; color: #000000; margin: auto; border: solid; padding: 1em; width: fit-content; height: fit-content }
dialog[open] { display: block }
[hidden] { display: none }
iframe { border: 2px inset #c0c0c0 }
html { font-family: serif; font-size: medium }
body { margin: 8px; color: #000000 }
h1 { font-size: 2em; font-weight: bold; margin-top: 0.67em; margin-bottom: 0.67em }
h2 { font-size: 1.5em; font-weight: bold; margin-top: 0.83em; margin-bottom: 0.83em }
h3 { font-size: 1.17em; font-weight: bold; margin-top: 1em; margin-bottom: 1em }
h4 { font-size: 1em; font-weight: bold; margin-top: 1.33em; margin-bottom: 1.33em }
h5 { font-size: 0.83em; font-weight: bold; margin-top: 1.67em; margin-bottom: 1.67em }
h6 { font-size: 0.67em; font-weight: bold; margin-top: 2.33em; margin-bottom: 2.33em }
p { margin-top: 1em; margin-bottom: 1em }
ul, ol, dir, menu { margin-top: 1em; margin-bottom: 1em; padding-left: 40px }
ul, dir, menu { list-style-type: disc }
:is(dir, menu, ol, ul) ul, :is(dir, menu, ol, ul) dir, :is(dir, menu, ol, ul) menu { list-style-type: circle }
:is(dir, menu, ol, ul) :is(dir, menu, ol, ul) ul, :is(dir, menu, ol, ul) :is(dir, menu, ol, ul) dir, :is(dir, menu, ol, ul) :is(dir, menu, ol, ul) menu { list-style-type: square }
li { display: list-item }
details > summary:first-of-type { padding-left: 1.1em }
blockquote { margin-top: 1em; margin-bottom: 1em; margin-left: 40px; margin-right: 40px }
dl { margin-top: 1em; margin-bottom: 1em }
:is(dir, dl, menu, ol, ul) ul, :is(dir, dl, menu, ol, ul) ol, :is(dir, dl, menu, ol, ul) dl, :is(dir, dl, menu, ol, ul) dir, :is(dir, dl, menu, ol, ul) menu { margin-top: 0; margin-bottom: 0 }
dd { margin-left: 40px }
abbr[title] { text-decoration: underline; text-decoration-style: dotted }
b, strong, th { font-weight: bold }
optgroup { font-weight: bold }
table { text-align: start; box-sizing: border-box; border-spacing: 2px }
td, th { padding: 1px; vertical-align: middle }
colgroup { display: table-column-group }
col { display: table-column }
th { text-align: center }
caption { text-align: center }
input:disabled, textarea:disabled, select:disabled { background-color: #f8f8f8; color: #545454; border-color: #d0d0d0 }
button:disabled { background-color: #eeeeee; color: #ababab; border-color: #cfcfcf }
i, em, cite, dfn, var, address { font-style: italic }
center { text-align: center }
figure { margin: 1em 40px }
a:any-link { color: #0000EE; text-decoration: underline }
s, del, strike { text-decoration: line-through }
ins, u { text-decoration: underline }
pre { font-family: monospace; white-space: pre; margin-top: 1em; margin-bottom: 1em }
code, kbd, samp, tt { font-family: monospace }
small { font-size: 0.8333em }
big { font-size: 1.2em }
sup { vertical-align: super; font-size: smaller }
sub { vertical-align: sub; font-size: smaller }
hr { color: #808080; border: 1px inset; margin: 0.5em auto; overflow: hidden }
mark { background-color: #ffff00; color: #000000 }
input, textarea, select, button { font-family: Arial, sans-serif; font-size: 13.3333px; line-height: normal; letter-spacing: normal; word-spacing: normal; text-transform: none; text-indent: 0; text-shadow: none }
input, select, textarea { text-align: start }
input, textarea, select { display: inline-block; border: 1px solid #767676; border-radius: 2px; padding: 3px 6px; background: #ffffff; color: #000000; white-space: nowrap }
button { display: inline-block; border: 1px solid #adadad; border-radius: 3px; padding: 2px 7px; background: #efefef; color: #000000; text-align: center }
textarea { font-family: monospace; padding: 2px; overflow: auto }
button, select, input[type=checkbox], input[type=radio], input[type=submit], input[type=reset], input[type=button], input[type=color], input[type=search] { box-sizing: border-box }
input:not([type=checkbox]):not([type=radio]) { padding-top: 2px; padding-bottom: 2px }
input:not([type=checkbox]):not([type=radio]):not([type=submit]):not([type=reset]):not([type=button]) { padding-left: 3px; padding-right: 3px }
input[type=submit], input[type=reset], input[type=button] { border: 1px solid #adadad; border-radius: 3px; padding: 2px 7px; background: #efefef; color: #111111; text-align: center; white-space: nowrap }
input[type=checkbox], input[type=radio] { margin: 3px 3px 3px 4px }
select:not([multiple]):not([size]) { padding-top: 1px; padding-bottom: 1px }
input[type=time]:not([readonly]) { padding-top: 3px; padding-bottom: 4px }
input[type=date], input[type=time], input[type=datetime-local], input[type=month], input[type=week] { letter-spacing: 1px }
input[type=range]:not([readonly]) { border: 0; padding: 0; background: none; border-radius: 0; min-height: 0 }
button { padding-top: 1px; padding-bottom: 3px }
select { background: #ffffff; border-color: #767676; border-radius: 0; padding-left: 4px; padding-right: 16px }
select[multiple], select[size]:not([size="1"]) { background: #ffffff; border-radius: 0; padding-right: 3px }
input { min-height: 1.1em }
input[type=date] { width: 117px }
input[type=time] { width: 70px }
input[type=datetime-local] { width: 177px }
input[type=month] { width: 147px }
input[type=week] { width: 139px }
input[type=checkbox], input[type=radio] { padding: 0; border: 0; border-radius: 0; background: transparent }
legend { padding: 0 2px }
fieldset { margin: 0 2px; padding: 0.35em 0.75em 0.625em; border: 2px groove #efefef; border-radius: 0 }
)css";

constexpr std::string_view kQuirksSheet =
    "\ntable { font-size: medium; font-weight: normal; font-style: normal; font-variant: normal; line-height: normal }\n";

constexpr std::string_view kDarkSchemeSheet =
    "html, body { background: #121212; color: #e0e0e0 } a { color: #8ab4f8 } input, textarea, select { background: "
    "#2a2a2a; color: #e0e0e0; border-color: #565656 } button, select { background: #3a3a3a }";

}  // namespace

std::string_view user_agent_sheet() { return kUserAgentSheet; }
std::string_view quirks_sheet() { return kQuirksSheet; }
std::string_view dark_scheme_sheet() { return kDarkSchemeSheet; }

}  // namespace css
