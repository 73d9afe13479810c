// ombrix-store [--data-dir DIR] [--credentials secret|none|hang|fake:FILE] [--now MS] COMMAND
//   open                    opens the store and prints {"fallback":…,"movedAside":…}
//   call NAME [ARGS_JSON]   runs one command and prints its JSON result
//   batch [FILE|-]          runs {"cmd":NAME,"args":{…}} lines on one open store
//   fts-query [TEXT]        prints the FTS5 match text of TEXT
//   excerpt [FILE|-]        prints the plain-text feed excerpt of the text
//   engine-put ORIGIN KIND [FILE|-]   stores the bytes in the engine's site storage
//   engine-get ORIGIN KIND  prints the stored text as a JSON string, or null
//   window-size-save W H    saves a window size; window-size prints the opening size
//   new-window-label        prints a fresh window label
//   capsule-reply capture|replay [FILE|-]  prints a capsule reply's JSON from its fields
#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/json.h"
#include "shell/fake_credential_store.h"
#include "shell/json_record.h"
#include "engine_storage/engine_storage.h"
#include "news/plain_text_excerpt.h"
#include "shell/paths.h"
#include "storage/fts_query.h"
#include "storage/key.h"
#include "storage/storage.h"
#include "storage/window_size.h"
#include "tabs/window_label.h"
#include "store_command.h"
#include "store_commands/store_commands.h"

namespace {

constexpr const char* kUsage =
    "usage: ombrix-store [--data-dir DIR] [--credentials secret|none|hang|fake:FILE] [--now MS] "
    "open | call NAME [ARGS_JSON] | batch [FILE|-] | fts-query [TEXT] | excerpt [FILE|-] | engine-put ORIGIN KIND [FILE|-] | "
    "engine-get ORIGIN KIND | window-size-save W H | window-size | new-window-label\n";

int fail_with(std::string_view text) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  return 1;
}

// Writes by length, because a string_view need not end in a NUL and may contain one.
void print_line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

struct StoreToolOptions {
  std::optional<std::string> data_dir;
  std::string credentials = "secret";
  std::optional<int64_t> now;
  std::vector<std::string> rest;
};

// Options count only before the command. The first word that is not an option ends the loop, and
// everything from there on goes to rest untouched, so in "call NAME --now 5" the --now is an
// argument of call. A repeated option keeps its last value.
base::Result<StoreToolOptions> parse_store_tool_args(int argc, char** argv) {
  StoreToolOptions o;
  int i = 1;
  for (; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a != "--data-dir" && a != "--credentials" && a != "--now") break;
    if (i + 1 >= argc) return base::fail(std::string(a) + " needs a value");
    std::string value = argv[++i];
    if (a == "--data-dir") {
      o.data_dir = value;
    } else if (a == "--credentials") {
      o.credentials = value;
    } else {
      int64_t ms = 0;
      auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
      // "12x" leaves text unread, a number too large for 64 bits sets ec, and "-5" parses but is
      // negative; all three are refused.
      if (ec != std::errc() || ptr != value.data() + value.size() || ms < 0) return base::fail("bad --now " + value);
      o.now = ms;
    }
  }
  for (; i < argc; ++i) o.rest.emplace_back(argv[i]);
  if (o.rest.empty()) return base::fail("missing command");
  return o;
}

base::Result<std::unique_ptr<storage::Storage>> open_store(const StoreToolOptions& o) {
  auto credentials = shell::credential_store_for(o.credentials);
  if (!credentials) return std::unexpected(credentials.error());
  storage::OpenOptions options;
  options.data_dir = o.data_dir;
  options.credentials = *credentials;
  // The clock captures the number by value, so it does not depend on o and gives the same instant
  // at each call. Without --now the default clock of OpenOptions stays in place.
  if (o.now) options.clock = [ms = *o.now] { return ms; };
  return storage::Storage::open(std::move(options));
}

// args is null when call has no ARGS_JSON or a batch line has no "args" key; it is handed to
// CommandArgs as it is.
base::Result<std::string> run_store_call(storage::Storage& db, std::string_view name, const base::JsonValue* args) {
  const store_commands::StoreCommand* command = store_commands::find_store_command(name);
  if (!command) return base::fail("Command " + std::string(name) + " not found");
  return command->run(db, shell::CommandArgs(args, name));
}

// The inner lambda gathers each early error return into one Result, so a line that fails to parse,
// names no command or fails in its command becomes an err record and the batch goes on.
std::string batch_line_answer(storage::Storage& db, std::string_view line) {
  auto answer = [&]() -> base::Result<std::string> {
    auto request = base::parse_json(line);
    if (!request) return std::unexpected(request.error());
    // find is called only on an object. A non-null cmd therefore also proves that the later lookup
    // of "args" is made on an object.
    const base::JsonValue* cmd = request->is_object() ? request->find("cmd") : nullptr;
    if (!cmd || !cmd->is_string()) return base::fail("missing argument cmd");
    return run_store_call(db, cmd->string, request->find("args"));
  }();
  // The answer is already JSON text and goes in raw; adding it as a string would quote it a second
  // time. The error is plain text and does need quoting.
  if (answer) return shell::JsonRecord().raw("ok", *answer).finish();
  return shell::JsonRecord().string("err", answer.error()).finish();
}

// The engine's site storage beside browser.db, under the key that opened it.
base::Result<engine_storage::EngineStorage> open_site_storage(const StoreToolOptions& o, const storage::Storage& db) {
  // The key is taken from the shared DB_KEY, not from db, so the store has to be opened before
  // this runs.
  std::optional<storage::KeyText> key = storage::DB_KEY.get();
  if (!key) return base::fail("no database key");
  auto sites = o.now ? engine_storage::EngineStorage::open(db.dir() + "/engine-sites.db", key->view(), *o.now)
                     : engine_storage::EngineStorage::open(db.dir() + "/engine-sites.db", key->view());
  if (!sites) return base::fail("engine storage unavailable");
  return std::move(*sites);
}

// Gives nullopt unless the whole text is a number: "800.5" is accepted, "800px" and an empty text
// are not.
std::optional<double> parse_size_argument(const std::string& text) {
  double v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

// Relies on run_store_tool having checked the command name and the argument count: rest[1] and
// rest[2] are read here without a test, and any name not matched above the end is taken to be
// window-size.
int run_store_tool_on(const StoreToolOptions& o, storage::Storage& db, const std::string& input) {
  const std::string& command = o.rest[0];
  if (command == "engine-put" || command == "engine-get") {
    auto sites = open_site_storage(o, db);
    if (!sites) return fail_with(sites.error());
    if (command == "engine-put") {
      sites->put(o.rest[1], o.rest[2], input);
      return 0;
    }
    print_line(store_commands::json_string_or_null(sites->get(o.rest[1], o.rest[2])));
    return 0;
  }
  if (command == "window-size-save") {
    std::optional<double> w = parse_size_argument(o.rest[1]), h = parse_size_argument(o.rest[2]);
    if (!w || !h) return fail_with("bad window size " + o.rest[1] + " " + o.rest[2]);
    storage::save_window_size(&db, *w, *h);
    return 0;
  }
  // window-size
  storage::WindowSize size = storage::initial_window_size(&db);
  print_line(shell::JsonRecord().f64("width", size.width).f64("height", size.height).finish());
  return 0;
}

// Commands that need no store are answered first. For the rest, arguments and input are read and
// checked before open_store, so a usage error, an unreadable file or bad ARGS_JSON ends the run
// without opening the store.
int run_store_tool(const StoreToolOptions& o) {
  const std::string& command = o.rest[0];
  if (command == "fts-query") {
    print_line(storage::fts_query(o.rest.size() > 1 ? o.rest[1] : std::string()));
    return 0;
  }
  if (command == "capsule-reply") return store_cli::run_capsule_reply(o.rest);
  if (command == "excerpt") {
    auto input = base::read_file(o.rest.size() > 1 ? o.rest[1] : std::string("-"));
    if (!input) return fail_with(input.error());
    print_line(news::plain_text_excerpt(*input));
    return 0;
  }
  if (command == "new-window-label") {
    print_line(tabs::new_window_label());
    return 0;
  }
  const bool tool_command = command == "engine-put" || command == "engine-get" || command == "window-size-save" ||
                            command == "window-size";
  if (command != "open" && command != "call" && command != "batch" && !tool_command) return fail_with(kUsage);
  // The count includes the command word: engine-put ORIGIN KIND makes 3, while window-size alone
  // makes 1. The second word of call is checked further down.
  const size_t needed = command == "engine-put" || command == "engine-get" || command == "window-size-save" ? 3 : 1;
  if (o.rest.size() < needed) return fail_with(kUsage);
  std::string tool_input;
  if (command == "engine-put") {
    auto input = base::read_file(o.rest.size() > 3 ? o.rest[3] : std::string("-"));
    if (!input) return fail_with(input.error());
    tool_input = std::move(*input);
  }
  // Lives at function level because run_store_call later receives a pointer into it.
  std::optional<base::JsonValue> call_args;
  if (command == "call") {
    if (o.rest.size() < 2) return fail_with(kUsage);
    // run_store_call looks the name up again; this early check makes an unknown name fail before
    // the store is opened.
    if (!store_commands::find_store_command(o.rest[1])) return fail_with("Command " + o.rest[1] + " not found");
    if (o.rest.size() > 2) {
      auto parsed = base::parse_json(o.rest[2]);
      if (!parsed) return fail_with(parsed.error());
      call_args = std::move(*parsed);
    }
  }
  std::string batch_input;
  if (command == "batch") {
    auto input = base::read_file(o.rest.size() > 1 ? o.rest[1] : std::string("-"));
    if (!input) return fail_with(input.error());
    batch_input = std::move(*input);
  }

  auto db = open_store(o);
  if (!db) return fail_with(db.error());
  if (tool_command) return run_store_tool_on(o, **db, tool_input);
  if (command == "open") {
    print_line(shell::JsonRecord()
                   .boolean("fallback", (*db)->key_from_file())
                   .optional_string("movedAside", (*db)->moved_aside())
                   .finish());
    return 0;
  }
  if (command == "call") {
    auto result = run_store_call(**db, o.rest[1], call_args ? &*call_args : nullptr);
    if (!result) return fail_with(result.error());
    print_line(*result);
    return 0;
  }
  size_t start = 0;
  // For "a\nb" the first pass takes [0,1) and moves start to 2; the second finds no newline, takes
  // [2,3) and sets start to 4, past the end. A last line without a newline is thus still run, and
  // a final newline adds no extra line. Each line is a view into batch_input.
  while (start < batch_input.size()) {
    size_t end = batch_input.find('\n', start);
    if (end == std::string::npos) end = batch_input.size();
    std::string_view line(batch_input.data() + start, end - start);
    start = end + 1;
    // Blank lines, including the lone "\r" of a CRLF file, print nothing, so answers pair up with
    // the non-blank lines only.
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    print_line(batch_line_answer(**db, line));
  }
  // Failed lines show up only in their err records; the exit code stays 0.
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  auto options = parse_store_tool_args(argc, argv);
  if (!options) {
    std::fprintf(stderr, "%s\n%s", options.error().c_str(), kUsage);
    // Bad options exit with 2, whereas failures inside a command exit with 1.
    return 2;
  }
  int rc = run_store_tool(*options);
  // _Exit does not flush stdio buffers, so without this call buffered output could be lost.
  std::fflush(stdout);
  // A credential lookup that is still blocked must not hold the process.
  std::_Exit(rc);
}
