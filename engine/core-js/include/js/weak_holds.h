#pragma once
// Weak holds on heap cells. Values are counted; a weak hold counts nothing
// but pins the cell's memory, so its address keeps naming it (no new cell
// takes that address) and its death shows as a strong count of 0. Deaths of
// weakly held cells are noticed as they happen and dealt with at safe points
// (between instructions, after a collection, at the end of a job): a weak
// collection's entry goes with its key, a WeakRef lets go of its target, a
// FinalizationRegistry queues its cleanup.
#include <cstddef>

namespace js {

class Value;
struct HeapCell;
struct Vm;

// Whether a value's identity is its cell's: a DOM node's wrappers are many
// cells for one node, so such a value is held strongly where it would be
// held weakly (a DOM node lives as long as its document anyway).
bool identity_is_cell(const Value& v);
// The number a weak collection's store keeps in place of a key: the key's
// cell address. A key whose identity is not its cell's (a DOM node's
// wrapper) is kept as itself, and so held.
Value weak_key_token(const Value& key);
// A weak collection's store takes (or gives up) its hold on `key`. `pairs`:
// the store's items are [token, value] pairs (WeakMap), else tokens (WeakSet).
void hold_weak_key(const Value& store, const Value& key, bool pairs);
void release_weak_key(const Value& store, const Value& key);
// Takes the entry of `token` out of a weak collection's store (the
// collections' own code, which knows the store's layout).
void remove_weak_store_entry(const Value& store, const Value& token, bool pairs);

// A WeakRef object's hold on its target (ECMA-262 §26.1), and what deref
// gives: the target while it lives (kept until the job ends, §9.10.3
// AddToKeptObjects), else undefined.
void hold_weak_ref_target(const Value& weak_ref, const Value& target);
Value weak_ref_target(const Value& weak_ref);
// Keeps `target` alive until the current job ends.
void keep_during_job(const Value& target);
// The end of a job: the targets kept through it may go (§9.10.4
// ClearKeptObjects).
void clear_kept_objects();
// A realm's end: the kept targets and the cleanups waiting for a job go.
void drop_pending_weak_values();

// A FinalizationRegistry's record of one registration (ECMA-262 §26.2.3.2):
// when `target` dies, `held` is given to the registry's cleanup callback in
// a later job. `token` (a heap value or undefined) is held weakly and names
// the registrations unregister removes.
void register_finalization(const Value& registry, const Value& target, const Value& held, const Value& token);
// Removes the registrations of `token`; whether there were any.
bool unregister_finalization(const Value& registry, const Value& token);
// Queues the cleanup jobs of registrations whose targets died, on `vm`'s
// job queue (as `vm` is the one running).
void queue_finalization_cleanups(Vm& vm);

// Whether a weakly held cell died since the last sweep (set by the release
// path), and the sweep that deals with such deaths.
extern thread_local bool t_weak_deaths;
void sweep_weak_holds();
// Weak holds of this thread (for tests).
size_t weak_hold_count();

}  // namespace js
