#pragma once
// Synchronous trial-deletion cycle collection over the container cells
// (Object, Array, Function) and the records they share (property lists,
// element lists, scopes, function records), after Bacon and Rajan,
// "Concurrent Cycle Collection in Reference Counted Systems" (ECOOP 2001),
// synchronous variant. A container whose count drops to a non-zero value is
// buffered as a possible root; a collection subtracts the references the
// containers reachable from the roots make to one another, keeps whatever
// still has an outside count (and all it reaches), and frees the rest.
// Words held by native code are outside counts, so no live value is freed.
#include <cstddef>

namespace js {

struct HeapCell;
struct Record;
struct Vm;
class Value;

// The smallest buffer size at which `collect_cycles_if_due` collects (more
// after a collection that walked much live data).
inline constexpr size_t kCycleRootThreshold = 8192;

// Buffering, called by the release paths.
void note_possible_root(HeapCell* cell);
void note_possible_root(Record* record);
void forget_possible_root(HeapCell* cell);
void forget_possible_root(Record* record);

// Collects now (does nothing while a release or a collection is under way).
void collect_cycles();
// Collects when the buffer has reached the threshold; the interpreter calls
// it between instructions, where no native code is half-way through a write.
void collect_cycles_if_due();
size_t possible_root_count();

// A suspended generator's saved state sits in its Vm's table; linking it to
// the generator object makes what it holds (stack, scopes, handlers, the
// completion) references of that object: the collector follows them, and
// the state is emptied when the object goes. A Vm unlinks its generators
// before it ends.
void link_generator_slot(Vm& vm, const Value& generator, size_t id);
void unlink_generator_slots(const Vm& vm);

}  // namespace js
