#pragma once
// The per-thread count of colour functions being read, shared by light-dark(),
// relative colours and the colour functions, which recurse through each other
// by way of the colour resolver.
namespace paint {

// Enters one colour function for the life of the scope; `refused()` when
// kMaxColorFunctionNesting are already open on this thread (then nothing was
// entered, and the thread remembers the refusal until the next outermost read
// begins).
class ColorNestingScope {
 public:
  ColorNestingScope();
  ~ColorNestingScope();
  ColorNestingScope(const ColorNestingScope&) = delete;
  ColorNestingScope& operator=(const ColorNestingScope&) = delete;
  bool refused() const { return !entered_; }

 private:
  bool entered_ = false;
};

// Colour functions open on this thread.
int open_color_function_count();
// Whether a scope was refused since the last `forget_color_nesting_refusal`.
bool color_nesting_was_refused();
void forget_color_nesting_refusal();

}  // namespace paint
