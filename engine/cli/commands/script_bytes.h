#pragma once
// `--bytes NAME=PATH` for the script commands: each named file's bytes become
// a global ArrayBuffer of that name in the script's realm.
#include <string>
#include <vector>

#include "base/result.h"
#include "command.h"

namespace js {
struct Vm;
}

namespace cli {

struct ScriptBytes {
  std::string name;
  std::string bytes;
};

// The files of every --bytes option, in order; fails on a malformed option
// or an unreadable or oversized file.
base::Result<std::vector<ScriptBytes>> read_script_bytes(const ParsedArgs& parsed);
// Binds each as a global ArrayBuffer.
void bind_script_bytes(js::Vm& vm, const std::vector<ScriptBytes>& files);

}  // namespace cli
