// Comment removal (CSS Syntax §4.3.2 comments, applied as a plain text pass:
// quotes are not considered).
#include "css/stylesheet.h"

namespace css {

std::string strip_comments(std::string_view css) {
  std::string out;
  out.reserve(css.size());
  size_t pos = 0;
  while (pos < css.size()) {
    size_t open = css.find("/*", pos);
    if (open == std::string_view::npos) {
      out.append(css.substr(pos));
      break;
    }
    out.append(css.substr(pos, open - pos));
    size_t close = css.find("*/", open + 2);
    if (close == std::string_view::npos) break;  // an unclosed comment runs to the end
    pos = close + 2;
  }
  return out;
}

}  // namespace css
