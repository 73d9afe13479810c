// Concatenation of strings, and the pending joins it leaves for long texts.
#include "value/string_join.h"

#include <cstring>
#include <string>

#include "base/invariant.h"
#include "js/number_text.h"
#include "js/value.h"
#include "value/free_blocks.h"

namespace js {

namespace {

// Below this many bytes a concatenation is copied at once: a copy that short
// costs less than the record of a pending join.
constexpr size_t kJoinMinBytes = 256;
// A chain of pending joins longer than this is written out before it grows,
// so the records of small pieces never outweigh the text by much and a write
// walks a bounded chain.
constexpr uint32_t kJoinMaxDepth = 4096;

StrData* str_record_of(const Value& v) { return static_cast<StrData*>(v.cell()->a); }

// The room a short concatenation's text is made with: half as much again
// and a few words, so that the next text a chain of joins adds ('key ' + k
// + ' in node') goes into the same buffer instead of a new one of twice the
// size. A text that fits in the string itself stays there.
size_t room_for_joined(size_t bytes) { return bytes < 16 ? bytes : bytes + bytes / 2 + 16; }

// A string value whose cell and record only it holds, its text written out:
// the temporary a concatenation leaves on the operand stack. Growing it in
// place saves a record, a cell and a copy of its text per join, so
// 'e' + i + '_' + r makes one string, not three.
bool only_holder(const Value& v) {
  const HeapCell* c = v.cell();
  const StrData* s = str_record_of(v);
  return c->strong == 1 && c->weak == 1 && s->refs == 1 && !s->join_pending();
}

}  // namespace

void StrData::add_text(std::string_view piece, bool piece_ascii, size_t piece_chars, bool at_start) {
  if (at_start) text.insert(0, piece);
  else text.append(piece);
  ascii = ascii && piece_ascii;
  chars += piece_chars;
  // What was worked out about the old text no longer holds.
  cursor_char = cursor_byte = 0;
  form_ = 0;
}

StrData::StrData(Rc<StrData> left, Rc<StrData> right) {
  if (left->join_depth_ >= kJoinMaxDepth) left->join();
  if (right->join_pending()) right->join();
  ascii = left->ascii && right->ascii;
  chars = left->chars + right->chars;
  join_depth_ = left->join_depth_ + 1;
  join_bytes_ = left->size() + right->size();
  join_left_ = std::move(left);
  join_right_ = std::move(right);
}

StrData::~StrData() {
  if (join_left_) release_join_chain(std::move(join_left_));
}

namespace {
using FreeStrRecords = FreeBlocks<StrData, sizeof(StrData), 4096>;
}  // namespace

void* StrData::operator new(size_t size) {
  base::check(size == sizeof(StrData), "string record of another size");
  return FreeStrRecords::take();
}

void StrData::operator delete(void* p, size_t) { FreeStrRecords::give(p); }

// A part this chain holds alone hands over its own left part before it is
// freed, so a chain of any length is let go of in a loop.
void StrData::release_join_chain(Rc<StrData> link) {
  while (link && link->refs == 1 && link->join_pending()) {
    link->join_right_ = Rc<StrData>();
    Rc<StrData> next = std::move(link->join_left_);
    link = std::move(next);
  }
}

void StrData::join() {
  // The right parts hold their text: fill from the end down the chain of
  // left parts to the first one that holds its own.
  std::string out(join_bytes_, '\0');
  size_t end = out.size();
  const StrData* part = this;
  while (part->join_pending()) {
    const std::string& piece = part->join_right_->text;
    end -= piece.size();
    std::memcpy(out.data() + end, piece.data(), piece.size());
    part = part->join_left_.get();
  }
  std::memcpy(out.data(), part->text.data(), end);
  text = std::move(out);
  join_depth_ = 0;
  join_right_ = Rc<StrData>();
  release_join_chain(std::move(join_left_));
}

Value Value::joined_str(const Value& left, const Value& right) {
  const StrData* l = left.str_record();
  StrData* r = right.str_data();
  if (r->text.empty()) return left;
  if (l->size() == 0) return right;
  size_t total = l->size() + r->size();
  if (total < kJoinMinBytes) {
    std::string s;
    s.reserve(room_for_joined(total));
    s += left.str();
    s += r->text;
    return from_rc_str(make_rc<StrData>(std::move(s), l->ascii && r->ascii, l->chars + r->chars));
  }
  return from_rc_str(make_rc<StrData>(Rc<StrData>::share(str_record_of(left)), Rc<StrData>::share(r)));
}

Value Value::joined_str(Value&& left, const Value& right) {
  const StrData* r = right.str_record();
  if (r->size() == 0) return std::move(left);
  StrData* l = str_record_of(left);
  if (l->size() == 0 || l->size() + r->size() >= kJoinMinBytes || !only_holder(left))
    return joined_str(static_cast<const Value&>(left), right);
  const StrData* written = right.str_data();
  l->add_text(written->text, written->ascii, written->chars, false);
  left.cell()->b = l->size();
  return std::move(left);
}

namespace {

Value joined_with_digits(const Value& text, std::string_view digits, bool number_first) {
  const StrData* t = text.str_record();
  if (t->size() + digits.size() >= kJoinMinBytes) {
    Value number_text = Value::from_str(digits);
    return number_first ? Value::joined_str(number_text, text) : Value::joined_str(text, number_text);
  }
  const std::string_view own = text.str();
  std::string out;
  out.reserve(room_for_joined(own.size() + digits.size()));
  out.resize(own.size() + digits.size());
  std::memcpy(out.data() + (number_first ? digits.size() : 0), own.data(), own.size());
  std::memcpy(out.data() + (number_first ? 0 : own.size()), digits.data(), digits.size());
  // A number's text is ASCII: one character a byte.
  return Value::from_rc_str(make_rc<StrData>(std::move(out), t->ascii, t->chars + digits.size()));
}

}  // namespace

Value joined_str_and_number(Value&& text, double number, bool number_first) {
  char digits[kNumberTextMax];
  const size_t n = number_to_chars(number, digits);
  StrData* t = str_record_of(text);
  if (t->size() + n >= kJoinMinBytes || !only_holder(text))
    return joined_with_digits(text, std::string_view(digits, n), number_first);
  t->add_text(std::string_view(digits, n), true, n, number_first);
  text.cell()->b = t->size();
  return std::move(text);
}

Value joined_str_and_number(const Value& text, double number, bool number_first) {
  char digits[kNumberTextMax];
  const size_t n = number_to_chars(number, digits);
  return joined_with_digits(text, std::string_view(digits, n), number_first);
}

}  // namespace js
