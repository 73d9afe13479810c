// `--bytes NAME=PATH`: files handed to a script as global ArrayBuffers.
#include "commands/script_bytes.h"

#include "base/file.h"
#include "js/buffers.h"
#include "js/vm.h"

namespace cli {

// Turns the --bytes options into named byte strings, and those into script globals. Reading
// touches no realm, so a bad option or file fails before anything is bound. Binding copies each
// file into a new ArrayBuffer, and the later of two equal names wins.
base::Result<std::vector<ScriptBytes>> read_script_bytes(const ParsedArgs& parsed) {
  std::vector<ScriptBytes> out;
  for (const auto& [option, value] : parsed.options) {
    if (option != "bytes") continue;
    // The first '=' splits, so a path may hold more: a=b=c names a and reads b=c.
    size_t eq = value.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == value.size())
      return base::fail("--bytes takes NAME=PATH");
    auto bytes = base::read_file(value.substr(eq + 1));
    if (!bytes) return base::fail(bytes.error());
    if (bytes->size() > js::kMaxBufferBytes) return base::fail("--bytes: " + value.substr(eq + 1) + " is too large");
    out.push_back({value.substr(0, eq), std::move(*bytes)});
  }
  return out;
}

void bind_script_bytes(js::Vm& vm, const std::vector<ScriptBytes>& files) {
  for (const ScriptBytes& f : files)
    vm.globals.insert_or_assign(js::BindingKey(f.name),
                                js::array_buffer_from_bytes(std::vector<uint8_t>(f.bytes.begin(), f.bytes.end())));
}

}  // namespace cli
