// The storage of promise records: freed ones are kept per thread, as the
// property lists that hold them are.
#include "js/promise_record.h"

#include "value/free_blocks.h"

namespace js {

namespace {
using FreePromiseRecords = FreeBlocks<PromiseRecord, sizeof(PromiseRecord), 1024>;
}

void* PromiseRecord::operator new(size_t size) {
  return size == sizeof(PromiseRecord) ? FreePromiseRecords::take() : ::operator new(size);
}

void PromiseRecord::operator delete(void* p, size_t size) {
  if (size == sizeof(PromiseRecord)) FreePromiseRecords::give(p);
  else ::operator delete(p);
}

void detach_promise_values(PromiseRecord& r, std::vector<Value>& out) {
  out.push_back(std::move(r.result));
  if (r.has_first) {
    out.push_back(std::move(r.first.on_fulfilled));
    out.push_back(std::move(r.first.on_rejected));
    out.push_back(std::move(r.first.result));
    r.has_first = false;
  }
  for (PromiseReaction& reaction : r.more) {
    out.push_back(std::move(reaction.on_fulfilled));
    out.push_back(std::move(reaction.on_rejected));
    out.push_back(std::move(reaction.result));
  }
  r.more.clear();
}

}  // namespace js
