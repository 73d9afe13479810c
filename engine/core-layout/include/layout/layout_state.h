#pragma once
// The per-thread one-shot cells through which a caller imposes something on
// the next layout_block call (a width, an ignored width, a height), the
// direction of the box being laid out, and the inline percentage base.
// Each call of layout_block reads and clears the one-shot cells before it lays
// out any child, so they never leak into descendants.
#include <optional>

namespace layout {

// The content width the next layout_block call must take.
void set_forced_width(std::optional<float> width);
std::optional<float> take_forced_width();
std::optional<float> forced_width();

// The width the next layout_block call resolves percentage margins and
// paddings against, when it is not the width offered (a flex item's are
// percentages of its container, not of the main size it was given).
void set_forced_percent_base(std::optional<float> base);
std::optional<float> take_forced_percent_base();

// Makes the next layout_block call ignore the box's own "width".
void set_ignore_width(bool ignore);
bool take_ignore_width();
// Makes the next layout_block call ignore the box's own "min-height" and
// "max-height": a flex item's content size, measured for its flex base
// size, is not clamped by them (CSS Flexbox 1 §9.2 step 3).
void set_ignore_height_limits(bool ignore);
bool take_ignore_height_limits();

// The cross size a flex parent fixed for the next flex container laid out.
void set_forced_height(std::optional<float> height);
std::optional<float> take_forced_height();
std::optional<float> forced_height();
// A flexed item's content height, definite for its children's percentages
// (taken by the next layout_block of a box that is no flex container).
void set_definite_height(std::optional<float> height);
std::optional<float> take_definite_height();

// Whether the box being laid out has direction rtl (its children read it).
bool rtl_context();
// Sets the flag and hands back the previous value.
bool exchange_rtl_context(bool rtl);

// Restores the rtl flag when the scope ends.
class RtlContextScope {
 public:
  explicit RtlContextScope(bool rtl) : saved_(exchange_rtl_context(rtl)) {}
  RtlContextScope(const RtlContextScope&) = delete;
  RtlContextScope& operator=(const RtlContextScope&) = delete;
  ~RtlContextScope() { exchange_rtl_context(saved_); }

 private:
  bool saved_;
};

// The line width that percentages of inline-level boxes resolve against;
// absent outside inline formatting.
std::optional<float> inline_percent_base();
// Sets the base and hands back the previous one.
std::optional<float> exchange_inline_percent_base(std::optional<float> base);

// Whether the document being laid out is in quirks mode, where a line box
// holding no text has no strut (Quirks Mode §3.3, §3.4). The driver sets it
// for each layout.
bool quirks_line_rules();
void set_quirks_line_rules(bool on);

// Clears every cell (the driver does this before each layout).
void reset_layout_state();

}  // namespace layout
