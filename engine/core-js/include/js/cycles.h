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
//
// Collections are generational: what outlives a collection is old. A young
// collection starts from the roots that are still young and walks no old
// node (an edge into one counts as an outside reference), so its pause
// follows what was made and dropped since the last one, not the size of the
// live heap. Old roots wait for a full collection, which walks everything
// and runs when they reach a quarter of the old population (so old garbage
// stays a bounded share of the heap), in place of every 256th due young
// collection while old roots wait, and when a realm's Vm ends. A last one
// runs when the thread ends, for what was dropped after its realms had gone.
#include <cstddef>

namespace js {

struct HeapCell;
struct Record;
struct Vm;
class Value;

// The smallest buffer size at which `collect_cycles_if_due` collects (more
// after a collection that walked much live data).
inline constexpr size_t kCycleRootThreshold = 8192;

// Buffering, called by the release paths (forgetting also drops a freed
// node from the old population).
void note_possible_root(HeapCell* cell);
void note_possible_root(Record* record);
void forget_possible_root(HeapCell* cell);
void forget_possible_root(Record* record);

enum class Collection { Young, Full };
// Collects now (does nothing while a release or a collection is under way).
void collect_cycles(Collection which = Collection::Full);
// Collects when a buffer has reached its threshold; the interpreter calls it
// between instructions, where no native code is half-way through a write.
void collect_cycles_if_due();
// Buffered roots, young and old; nodes that outlived a collection.
size_t possible_root_count();
size_t old_node_count();

// A suspended generator's saved state sits in its Vm's table; linking it to
// the generator object makes what it holds (stack, scopes, handlers, the
// completion) references of that object: the collector follows them, and
// the state is emptied when the object goes. A Vm unlinks its generators
// before it ends.
void link_generator_slot(Vm& vm, const Value& generator, size_t id);
// The index of a table entry for a new generator: one whose object has gone,
// else a new one at the end.
size_t claim_generator_slot(Vm& vm);
// A finished generator's entry: emptied, unlinked from its object and free
// for the next generator.
void release_generator_slot(Vm& vm, const Value& generator, size_t id);
void unlink_generator_slots(const Vm& vm);

}  // namespace js
