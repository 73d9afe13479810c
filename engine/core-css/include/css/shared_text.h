#pragma once
// A value text shared by the maps (and declarations) that hold it, with a
// count of its holders, and the owning handle a declaration keeps of one.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "css/dimension.h"

namespace css {

// A value text with a count of the maps holding it. The count is atomic:
// maps copied from one another may live on different threads. The handle is
// a bare pointer, copied as bits: the map that holds it takes and gives back
// its holds (retain, release), so its slots shift by a memory move when an
// entry is inserted before them.
class SharedText {
  struct Block {
    std::atomic<std::uint32_t> holders;
    // Whether the text holds "var(": 0 before the first ask, then 1 (no) or
    // 2 (yes); a write to the text clears it, as it clears `parsed`.
    mutable std::atomic<std::uint8_t> var_state{0};
    std::string text;
    // The text read as a dimension (kParsedBit set), or 0 before the first
    // read. Every thread that reads it computes the same bits, so a relaxed
    // store is enough; a write to the text clears it.
    mutable std::atomic<std::uint64_t> parsed{0};
  };

 public:
  // A new text with one holder.
  template <class V = std::string>
  static SharedText make(V&& v = {}) {
    SharedText t;
    t.block_ = new Block{{1}, {0}, std::string(std::forward<V>(v))};
    return t;
  }
  void retain() const { block_->holders.fetch_add(1, std::memory_order_relaxed); }
  void release() {
    if (block_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
    block_ = nullptr;
  }

  const std::string* get() const { return &block_->text; }
  std::size_t holders() const { return block_->holders.load(std::memory_order_relaxed); }
  // The text for writing: copied first when another map holds it too, so the
  // other holders keep what they read.
  std::string& unshared() {
    if (holders() > 1) replace(make(block_->text));
    forget_readings();
    return block_->text;
  }
  template <class V>
  void assign(V&& v) {
    if (holders() > 1) {
      replace(make(std::forward<V>(v)));
    } else {
      block_->text = std::forward<V>(v);
      forget_readings();
    }
  }
  // Whether the text holds a var() reference, found once per text.
  bool has_var() const {
    std::uint8_t state = block_->var_state.load(std::memory_order_relaxed);
    if (state == 0) {
      state = block_->text.find("var(") != std::string::npos ? 2 : 1;
      block_->var_state.store(state, std::memory_order_relaxed);
    }
    return state == 2;
  }
  // The text's block, as a key for stores that hold the text while they
  // keep the key (an address is reused only once nothing holds it).
  const void* identity() const { return block_; }
  // The text as a dimension, parsed on the first read and kept beside it.
  Dimension dimension() const;

 private:
  // The text is about to change: what was read from it is stale.
  void forget_readings() {
    block_->parsed.store(0, std::memory_order_relaxed);
    block_->var_state.store(0, std::memory_order_relaxed);
  }
  // Gives up this hold for `fresh`, which has one already.
  void replace(SharedText fresh) {
    release();
    block_ = fresh.block_;
  }
  Block* block_ = nullptr;
};

// A counted hold on a SharedText as an ordinary value: copies take another
// hold, destruction gives it back. A declaration keeps its value text so,
// and the cascade stores that text into every map it wins in, shared.
class HeldText {
 public:
  HeldText() = default;
  template <class V>
  explicit HeldText(V&& v) : text_(SharedText::make(std::forward<V>(v))), held_(true) {}
  // Another hold on an existing text.
  static HeldText sharing(const SharedText& text) {
    HeldText held;
    text.retain();
    held.text_ = text;
    held.held_ = true;
    return held;
  }
  HeldText(const HeldText& other) : text_(other.text_), held_(other.held_) {
    if (held_) text_.retain();
  }
  HeldText(HeldText&& other) noexcept : text_(other.text_), held_(std::exchange(other.held_, false)) {}
  HeldText& operator=(HeldText other) noexcept {
    std::swap(text_, other.text_);
    std::swap(held_, other.held_);
    return *this;
  }
  ~HeldText() {
    if (held_) text_.release();
  }
  // The shared text, or null when none was made.
  const SharedText* get() const { return held_ ? &text_ : nullptr; }
  // A cache of the declaration's value, not a part of what it says.
  bool operator==(const HeldText&) const { return true; }

 private:
  SharedText text_;
  bool held_ = false;
};

}  // namespace css
