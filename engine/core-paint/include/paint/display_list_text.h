#pragma once
// The text form of display items: `Name { field: value, ... }` with the fields
// in their declared order, written through a byte sink (a string, or a hasher
// that never holds the whole text), and its reader.
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "paint/display_item.h"

namespace paint {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(std::string_view bytes) = 0;
  // A pixel buffer's field value; by default the list of all its bytes,
  // `[b0, b1, ...]`. A hashing sink may take the buffer's digest instead.
  virtual void write_pixels(const PixelBuffer& pixels);
};

class StringSink final : public ByteSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  void write(std::string_view bytes) override { out_.append(bytes); }

 private:
  std::string& out_;
};

void write_item(const DisplayItem& item, ByteSink& sink);
// Field values on their own, as they appear inside an item.
void write_f32(float v, ByteSink& sink);
void write_color(Color color, ByteSink& sink);
void write_filter_op(const FilterOp& op, ByteSink& sink);
void write_blend_mode(BlendMode mode, ByteSink& sink);
void write_font_family(FontFamily family, ByteSink& sink);

std::string item_text(const DisplayItem& item);
// A whole list, one item per line (the form of a `.dl` file).
std::string display_list_text(std::span<const DisplayItem> items);

// Reads a sequence of items separated by white space. Errors are
// "line L: ..." texts.
base::Result<DisplayList> parse_display_list(std::string_view text);

// The reader refuses wrapper items nested deeper than this.
inline constexpr int kMaxDisplayListDepth = 256;

}  // namespace paint
