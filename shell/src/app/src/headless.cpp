// `ombrix --headless [--data-dir DIR] batch [FILE|-]`: the service commands
// without a window, one {"cmd":NAME,"args":{…}} per line, answered in order
// as {"ok":RESULT} or {"error":TEXT}.
#include <fstream>
#include <iostream>

#include "app/app.h"
#include "service_routes.h"

namespace app {

namespace {

constexpr std::string_view kHeadlessUsage = "usage: ombrix --headless [--data-dir DIR] batch [FILE|-]\n";

std::string answer_line(std::string_view line, const ServiceContext& context) {
  auto parsed = base::parse_json(line);
  if (!parsed || !parsed->is_object()) return "{\"error\":" + base::json_string("invalid batch line") + "}";
  const base::JsonValue* cmd = parsed->find("cmd");
  if (!cmd || !cmd->is_string()) return "{\"error\":" + base::json_string("batch line without cmd") + "}";
  static const base::JsonValue kNoArgs = [] {
    base::JsonValue v;
    v.kind = base::JsonValue::Kind::Object;
    return v;
  }();
  const base::JsonValue* args = parsed->find("args");
  if (!is_service_command(cmd->string))
    return "{\"error\":" + base::json_string("command " + cmd->string + " needs a window") + "}";
  auto r = run_service_command(cmd->string, args ? *args : kNoArgs, context);
  if (!r) return "{\"error\":" + base::json_string(r.error()) + "}";
  return "{\"ok\":" + *r + "}";
}

}  // namespace

int run_headless(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  ServiceContext context;
  size_t i = 0;
  if (i + 1 < args.size() && args[i] == "--data-dir") {
    context.data_dir = args[i + 1];
    i += 2;
  }
  if (i >= args.size() || args[i] != "batch" || args.size() > i + 2) {
    std::fputs(kHeadlessUsage.data(), err);
    return 2;
  }
  const std::string file = i + 1 < args.size() ? args[i + 1] : "-";
  std::ifstream in_file;
  if (file != "-") {
    in_file.open(file);
    if (!in_file) {
      std::fprintf(err, "ombrix: cannot read %s\n", file.c_str());
      return 1;
    }
  }
  std::istream& in = file == "-" ? std::cin : in_file;
  for (std::string line; std::getline(in, line);) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const std::string answer = answer_line(line, context);
    std::fprintf(out, "%s\n", answer.c_str());
    std::fflush(out);
  }
  return 0;
}

}  // namespace app
