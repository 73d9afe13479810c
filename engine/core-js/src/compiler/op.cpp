// The instruction record's counted references and packed operands.
#include <bit>
#include <cstring>

#include "js/bytecode.h"
#include "js/env.h"

namespace js {

namespace {

// Does nothing on null, so a copy can pass both words along without testing them first.
void retain_record(Record* r) {
  if (r) ++r->refs;
}

}  // namespace

Op::Op(const Op& o) : op(o.op), small(o.small), hint(o.hint), slot(o.slot), n(o.n), text_(o.text_), ref_(o.ref_) {
  // A PushBigInt copy has to skip this: its text_ holds the upper half of a number, not an address
  // that can be counted through.
  if (holds_refs()) {
    retain_record(text_);
    retain_record(ref_);
  }
}

Op::Op(Op&& o) noexcept : op(o.op), small(o.small), hint(o.hint), slot(o.slot), n(o.n), text_(o.text_), ref_(o.ref_) {
  // The counts pass to the new object unchanged, so the source is left with null words that its
  // destructor will not release a second time.
  o.op = OpCode::PushUndef;
  o.text_ = nullptr;
  o.ref_ = nullptr;
}

Op::~Op() {
  if (!holds_refs()) return;
  if (text_) release_record(text_);
  if (ref_) release_record(ref_);
}

void Op::swap(Op& o) noexcept {
  std::swap(op, o.op);
  std::swap(small, o.small);
  std::swap(hint, o.hint);
  std::swap(slot, o.slot);
  std::swap(n, o.n);
  std::swap(text_, o.text_);
  std::swap(ref_, o.ref_);
}


i128 Op::big() const {
  // Undoes set_big: for 2^64 + 5 the text word holds 1 and n holds 5, and (1 << 64) | 5 gives the
  // value back.
  auto high = reinterpret_cast<uint64_t>(text_);
  return static_cast<i128>((static_cast<unsigned __int128>(high) << 64) | n);
}

void Op::set_big(i128 v) {
  // Only PushBigInt keeps a number in the text word.
  if (holds_refs()) {
    if (text_) release_record(text_);
    if (ref_) release_record(ref_);
  }
  // The opcode changes only after the releases, because holds_refs() has to judge the old
  // contents.
  op = OpCode::PushBigInt;
  ref_ = nullptr;
  auto u = static_cast<unsigned __int128>(v);
  n = static_cast<uint64_t>(u);
  text_ = reinterpret_cast<StrData*>(static_cast<uintptr_t>(static_cast<uint64_t>(u >> 64)));
}

void Op::set_text(Rc<StrData> s) {
  if (text_) release_record(text_);
  text_ = s.leak();
  // Name instructions carry their binding hash; calls keep their argument count.
  switch (op) {
    case OpCode::Load:
    case OpCode::LoadOrUndefined:
    case OpCode::Store:
    case OpCode::Declare:
    case OpCode::DeclareLet:
    case OpCode::GetMember:
    case OpCode::SetMember:
    case OpCode::DeleteMember:
    case OpCode::PushStr: n = text_ ? binding_name_hash(text_->text) : 0; break;
    default: break;
  }
}

// Takes over the caller's count on r instead of adding one; the previous record loses its count
// here.
void Op::set_ref(Record* r) {
  if (ref_) release_record(ref_);
  ref_ = r;
}

void Op::set_fn(Rc<FnDef> f) { set_ref(f.leak()); }
void Op::set_regex(Rc<RegexRecord> r) { set_ref(r.leak()); }
void Op::set_list(Rc<OpList> l) { set_ref(l.leak()); }

}  // namespace js
