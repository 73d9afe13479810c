// Where an instruction of a code vector was written: the line and column and
// the script's URL an error's stack shows for each frame.
#pragma once

#include <cstdint>
#include <string>

#include "js/bytecode.h"

namespace js {

// The place of the statement or call the instruction at `index` belongs to;
// none (zeros) when the vector records none before it.
SourcePlace place_at(const CodeVec& code, uint64_t index);
// The script the instruction at `index` came from; none when no range
// was begun before it.
const ScriptRange* script_range_at(const CodeVec& code, uint64_t index);

}  // namespace js
