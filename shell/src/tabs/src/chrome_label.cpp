/*
 * Names a window's chrome view: main gives chrome, w2 gives chrome-w2.
 */
#include <string>

#include "tabs/tab_commands.h"

namespace tabs {

std::string chrome_label(std::string_view window) {
  if (window == "main") return "chrome";
  return "chrome-" + std::string(window);
}

}  // namespace tabs
