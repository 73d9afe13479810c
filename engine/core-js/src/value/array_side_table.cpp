// The thread's list of arrays that hold named properties. An array keeps its
// named properties beside its elements (so they die with it and the cycle
// collector sees them); the list lets a new page forget them all at once.
#include "js/object.h"
#include "js/runtime_helpers.h"

namespace js {

namespace {

// A plain pointer: it needs no destruction when the thread ends, so arrays
// released during thread teardown may still unlink themselves.
thread_local ArrayData* t_named_arrays = nullptr;

void unlist(ArrayData& data) {
  if (data.named_prev) data.named_prev->named_next = data.named_next;
  else t_named_arrays = data.named_next;
  if (data.named_next) data.named_next->named_prev = data.named_prev;
  data.named_prev = data.named_next = nullptr;
  data.named_listed = false;
}

}  // namespace

ArrayData::~ArrayData() {
  if (named_listed) unlist(*this);
  if (key_index) release_key_index(key_index);
  delete holes;
}

void list_array_with_named_props(ArrayData& data) {
  if (data.named_listed) return;
  data.named_listed = true;
  data.named_prev = nullptr;
  data.named_next = t_named_arrays;
  if (t_named_arrays) t_named_arrays->named_prev = &data;
  t_named_arrays = &data;
}

void array_extra_props_reset() {
  // Released once the list is empty: a release may free an array, which
  // would otherwise unlink itself during the walk.
  std::vector<Value> released;
  while (ArrayData* data = t_named_arrays) {
    released.push_back(std::move(data->named));
    data->named = Value();
    // Holes are kept only beside a named Object (what marks the array as
    // taking the full element write): the positions read undefined now.
    delete data->holes;
    data->holes = nullptr;
    unlist(*data);
  }
}

size_t array_extra_props_count() {
  size_t n = 0;
  for (ArrayData* at = t_named_arrays; at; at = at->named_next) ++n;
  return n;
}

}  // namespace js
