/*
 * Decodes the arguments of a capsule command on the calling thread and runs the command itself on
 * the blocking pool, where the task gives the answer. Bad arguments and paths the window was not
 * given are refused before a task is spawned. The function returns while the task may still be
 * running, so tasks capture values and a copy of the reply, never `inv` or `args`.
 */
#include "capsule_routes.h"

#include "capsule_cmds/capsule_commands.h"
#include "capsule_cmds/seal_chain.h"
#include "engine_bridge/runtime.h"
#include "shell/command_args.h"

namespace app {

namespace {

// Turning the record into JSON can fail too, and that error then becomes the answer.
template <typename Record>
void answer_reply(const host::Reply& reply, base::Result<Record> r) {
  if (!r) return (void)reply.error(std::move(r.error()));
  auto json = Record::to_json(std::move(*r));
  if (!json) return (void)reply.error(std::move(json.error()));
  (void)reply.ok(std::move(*json));
}

// The reply is copied into a second callback, which answers with `failed_text` when the task
// itself fails.
void run_blocking(const host::Invocation& inv, std::string failed_text, std::function<void()> task) {
  engine_bridge::Runtime::global().spawn_blocking(
      std::move(task), [reply = inv.reply, text = std::move(failed_text)] { (void)reply.error(text); });
}

}  // namespace

void route_capsule_command(AppState& state, const host::Invocation& inv, const base::JsonValue& args) {
  const shell::CommandArgs a(&args, inv.command);
  if (inv.command == "capsule_capture") {
    auto url = a.string("url");
    if (!url) return (void)inv.reply.error(url.error());
    auto width = a.u32("width");
    if (!width) return (void)inv.reply.error(width.error());
    // The seal chain's path is worked out here, while the capture is built, so the task does not
    // touch `state`.
    run_blocking(inv, "capsule capture task failed",
                 [url = *url, width = *width, chain = capsule_cmds::seal_chain_path(state.launch.data_dir),
                  reply = inv.reply] { answer_reply(reply, capsule_cmds::capture_capsule(url, width, chain)); });
    return;
  }
  // Both remaining commands need a path. Whatever is not a replay falls through to the save, so a
  // further capsule command needs its own branch above that.
  auto path = a.string("path");
  if (!path) return (void)inv.reply.error(path.error());
  if (inv.command == "capsule_replay_file") {
    if (auto ok = state.chosen_paths.check(inv.window_label, *path); !ok) return (void)inv.reply.error(ok.error());
    run_blocking(inv, "capsule replay task failed", [path = *path, reply = inv.reply] {
      answer_reply(reply, capsule_cmds::replay_capsule_file(path));
    });
    return;
  }
  // capsule_save
  auto b64 = a.string("capsuleB64");
  // Decoded before the path is checked, so a missing "capsuleB64" is reported first even when the
  // path would be refused as well.
  if (!b64) return (void)inv.reply.error(b64.error());
  if (auto ok = state.chosen_paths.check(inv.window_label, *path); !ok) return (void)inv.reply.error(ok.error());
  run_blocking(inv, "capsule save task failed", [path = *path, b64 = std::move(*b64), reply = inv.reply] {
    auto r = capsule_cmds::save_capsule(path, b64);
    if (!r) return (void)reply.error(std::move(r.error()));
    (void)reply.ok("null");
  });
}

}  // namespace app
