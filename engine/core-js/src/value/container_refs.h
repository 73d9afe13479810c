#pragma once
// Which heap cells the cycle collector follows, and the quick test that lets
// a release skip buffering a cell that can be on no cycle. Shared by the
// release path (value.cpp) and the collector (cycle_collector.cpp).
#include "js/bytecode.h"
#include "js/promise_record.h"
#include "js/value.h"

namespace js {

[[gnu::always_inline]] inline bool is_container_cell(const HeapCell* c) {
  return c->kind == HeapKind::Object || c->kind == HeapKind::Array || c->kind == HeapKind::Function ||
         c->kind == HeapKind::Regex;
}

[[gnu::always_inline]] inline bool is_container_value(const Value& v) {
  return v.is_heap() && is_container_cell(v.cell());
}

// Whether a container cell refers to no other container now. Such a cell is
// on no cycle, so a release that leaves it referenced need not buffer it: a
// cycle it joins later has an edge out of it, and the release that leaves
// that cycle unreachable buffers whichever member it hits, which then has
// one. Fresh empty objects and promises without reactions are the common
// case (a then's result, dropped by a statement).
[[gnu::always_inline]] inline bool refers_to_no_container(const HeapCell* cell) {
  // A RegExp refers to others only through the properties a script gave it.
  if (cell->kind == HeapKind::Regex) return !cell->a || !static_cast<const RegexRecord*>(cell->a)->props.is_heap();
  if (cell->kind != HeapKind::Object || !cell->a) return false;
  const auto* list = static_cast<const PropList*>(cell->a);
  if (!list->entries.empty() || list->generator_linked) return false;
  const PromiseRecord* r = list->promise;
  if (!r) return true;
  if (is_container_value(r->result)) return false;
  auto holds_container = [](const PromiseReaction& reaction) {
    return is_container_value(reaction.on_fulfilled) || is_container_value(reaction.on_rejected) ||
           is_container_value(reaction.result);
  };
  if (r->has_first && holds_container(r->first)) return false;
  for (const PromiseReaction& reaction : r->more)
    if (holds_container(reaction)) return false;
  return true;
}

}  // namespace js
