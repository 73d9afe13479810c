// One ombrix-engine batch line: it decodes to a known command or to an error
// text, and a decoded command of the engine thread sent to an engine that has
// gone answers at once with "engine thread gone" (its arguments were built
// into a request). The commands that do not go to the engine thread are
// decoded only.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/json.h"
#include "engine_bridge/session_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  auto command = engine_bridge::decode_batch_line(line);
  if (!command) {
    if (command.error().empty()) std::abort();
    return 0;
  }
  const std::string name = base::parse_json(line)->find("cmd")->string;
  if (!engine_bridge::is_engine_command(name)) std::abort();
  if (!engine_bridge::uses_engine_thread(name)) return 0;
  auto [tx, rx] = engine_bridge::make_channel<engine_bridge::EngineRequest>();
  rx.close();
  engine_bridge::EngineBridge bridge(std::move(tx));
  bool answered = false;
  (*command)(bridge, [&](base::Result<std::string> r) {
    if (r || r.error() != "engine thread gone") std::abort();
    answered = true;
  });
  if (!answered) std::abort();
  return 0;
}
