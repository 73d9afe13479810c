// `ombrix --headless [--data-dir DIR] batch [FILE|-]`: the service commands
// and the local store's commands without a window, one
// {"cmd":NAME,"args":{…}} per line, answered in order as {"ok":RESULT} or
// {"error":TEXT}. The store opens at its first command, under the key the
// browser itself would use.
#include <fstream>
#include <iostream>
#include <memory>

#include "app/app.h"
#include "service_routes.h"
#include "shell/credential_store.h"
#include "store_commands/store_commands.h"

namespace app {

namespace {

constexpr std::string_view kHeadlessUsage = "usage: ombrix --headless [--data-dir DIR] batch [FILE|-]\n";

// The store, opened once for the batch; its error stays for every command.
struct BatchStore {
  std::optional<std::string> data_dir;
  std::unique_ptr<storage::Storage> db;
  std::optional<std::string> error;

  storage::Storage* open() {
    if (!db && !error) {
      storage::OpenOptions options;
      options.data_dir = data_dir;
      options.credentials = shell::make_secret_service_store();
      auto opened = storage::Storage::open(std::move(options));
      if (opened) db = std::move(*opened);
      else error = opened.error();
    }
    return db.get();
  }
};

std::string answer_line(std::string_view line, const ServiceContext& context, BatchStore& store) {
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
  const base::JsonValue& given = args ? *args : kNoArgs;
  if (const store_commands::StoreCommand* command = store_commands::find_store_command(cmd->string)) {
    storage::Storage* db = store.open();
    if (!db) return "{\"error\":" + base::json_string(*store.error) + "}";
    auto r = command->run(*db, shell::CommandArgs(&given));
    if (!r) return "{\"error\":" + base::json_string(r.error()) + "}";
    return "{\"ok\":" + *r + "}";
  }
  if (!is_service_command(cmd->string))
    return "{\"error\":" + base::json_string("command " + cmd->string + " needs a window") + "}";
  auto r = run_service_command(cmd->string, given, context);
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
  BatchStore store{context.data_dir, nullptr, std::nullopt};
  for (std::string line; std::getline(in, line);) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const std::string answer = answer_line(line, context, store);
    std::fprintf(out, "%s\n", answer.c_str());
    std::fflush(out);
  }
  return 0;
}

}  // namespace app
