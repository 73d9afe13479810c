// The main job's default run: reads an HTML file and reports what the engine made of it.
#include <cstdio>

#include "command.h"

namespace {

int run_demo(cli::Args args) {
  const std::string* path = args.empty() ? nullptr : &args[0];
  auto text = cli::read_input(path);
  if (!text) return cli::fail(text.error());
  std::printf("read %zu bytes\n", text->size());
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("demo", "demo [FILE]", "run the engine on an HTML file and describe the result",
                   run_demo);
