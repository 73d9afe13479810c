// ombrix [--data-dir DIR] [--no-first-run] [URL] | ombrix assets list | get PATH | serve PATH
#include <string>
#include <vector>

#include "app/app.h"
#include "gtkhost/gtk_platform.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return app::run(args, gtkhost::make_platform);
}
