#pragma once
// Property lists of one key layout kept per thread for reuse. The engine
// gives every fresh promise the same ten keys; copying them for each new
// promise and freeing them with each dead one is most of what a promise
// costs. A dead list that still has exactly the layout's keys is kept with
// its values released, and the next object of the layout takes it and only
// writes its values.
#include <string>
#include <utility>
#include <vector>

#include "js/value.h"

namespace js {

using EntryList = std::vector<std::pair<std::string, Value>>;

// Whether a list has exactly the reused layout's keys.
using EntryLayoutTest = bool (*)(const EntryList& entries);
// Names the thread's reused layout by its test; lists that fail it are
// never kept.
void set_reused_entry_layout(EntryLayoutTest test);
// A kept list of the layout with every value undefined, or false when none
// is kept.
bool take_reused_entry_list(EntryList& out);
// Called as a property list ends: a list with exactly the layout's keys has
// its values released and is kept (up to a bound); any other is left as it
// is for its own destruction.
void keep_entry_list_for_reuse(EntryList& entries);

}  // namespace js
