// glsl-parse: compiles one shader of the software WebGL's GLSL subset and
// links it for its stage.
//   glsl-parse --vertex|--fragment FILE
// prints the program model (one node per line, two spaces per level) and
// exits 0, or prints the compile or link log on standard error and exits 1.
#include <string>

#include "command.h"
#include "js/glsl.h"

namespace {

constexpr std::string_view kGlslUsage = "usage: glsl-parse --vertex|--fragment FILE";

int run_glsl_parse(cli::Args args) {
  auto parsed = cli::parse_args(args, {}, {"vertex", "fragment"});
  if (!parsed) return cli::fail(parsed.error());
  bool vertex = parsed->has_flag("vertex"), fragment = parsed->has_flag("fragment");
  if (vertex == fragment || parsed->positional.size() != 1) return cli::fail(kGlslUsage);
  auto text = cli::read_input(&parsed->positional[0]);
  if (!text) return cli::fail(text.error());
  auto program = js::glsl_parse(*text);
  if (!program) return cli::fail(program.error());
  auto linked = js::glsl_link(*program, vertex ? js::GlslStage::Vertex : js::GlslStage::Fragment);
  if (!linked) return cli::fail(linked.error());
  cli::write_stdout(js::glsl_dump(*program));
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("glsl-parse", "glsl-parse --vertex|--fragment FILE",
                   "compile and link a shader of the software WebGL's GLSL ES 1.0 subset: the program model, one node "
                   "per line, or the compile log on stderr (exit 1)",
                   run_glsl_parse);
