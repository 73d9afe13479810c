// Writes the text form of display items through a byte sink.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/float_text.h"
#include "base/utf8.h"
#include "lib/item_fields.h"
#include "paint/display_list_text.h"

namespace paint {

void ByteSink::write_pixels(const PixelBuffer& pixels) {
  // Formatted in chunks: each byte takes at most five characters ("255, ").
  constexpr size_t kChunk = 1024;
  char buf[5 * kChunk];
  auto bytes = pixels.bytes();
  write("[");
  size_t i = 0;
  while (i < bytes.size()) {
    char* p = buf;
    const size_t end = std::min(bytes.size(), i + kChunk);
    for (; i < end; ++i) {
      // The index runs over the whole buffer, not the chunk, so a later chunk begins with its
      // separator and the pieces join into one list.
      if (i != 0) {
        *p++ = ',';
        *p++ = ' ';
      }
      p = std::to_chars(p, p + 3, bytes[i]).ptr;
    }
    // Each chunk is handed over in one write, which keeps the stack buffer fixed in size and
    // avoids a sink call per byte.
    write(std::string_view(buf, p - buf));
  }
  write("]");
}

namespace {

using namespace text_form;

// Mirror of the reader: one `value` overload per type, with records walked through the shared
// `fields` lists. Output goes straight to the sink piece by piece, so nothing is held back or
// rolled back.
class TextFormWriter {
 public:
  explicit TextFormWriter(ByteSink& sink) : sink_(sink) {}

  void raw(std::string_view s) { sink_.write(s); }

  void value(float v) {
    // Negative zero compares equal to zero, so the sign is taken from signbit and survives a round
    // trip. NaN fails this comparison and goes on to format_f32.
    if (v == 0) {
      raw(std::signbit(v) ? "-0.0" : "0.0");
      return;
    }
    std::string s = base::format_f32(v);
    // A finite number without a point gets ".0", so 3 is written as 3.0 and can be told from an
    // integer field. Infinities and NaN are left as they are.
    if (std::isfinite(v) && s.find('.') == std::string::npos) s += ".0";
    raw(s);
  }
  void value(bool v) { raw(v ? "true" : "false"); }
  void value(uint8_t v) { unsigned_value(v); }
  void value(uint16_t v) { unsigned_value(v); }
  void value(uint32_t v) { unsigned_value(v); }
  void value(const std::string& s) { quoted(s); }
  void value(const PixelBuffer& p) { sink_.write_pixels(p); }
  void value(Rect r) { record("Rect", r); }
  void value(Color c) { record("Color", c); }
  void value(const Radii& r) { record("Radii", r); }
  void value(Point p) { pair(p.x, p.y); }
  void value(const GradientStop& s) { pair(s.position, s.color); }
  void value(const Knockout& k) { pair(k.rect, k.radius); }
  // The kind is written as the record's name and is not a field, so the reader knows it before it
  // reaches the braces.
  void value(const Gradient& g) { record(kGradientNames[static_cast<uint32_t>(g.kind)], g); }
  void value(const MaskGradient& m) { record(kMaskNames[static_cast<uint32_t>(m.kind)], m); }
  void value(BlendMode mode) { raw(kBlendNames[static_cast<uint8_t>(mode)]); }

  void value(const FilterOp& op) {
    raw(kFilterNames[static_cast<uint32_t>(op.kind)]);
    raw("(");
    // Only the members the kind uses are written: three lengths and a colour for a drop shadow, a
    // single amount for the others. The reader branches the same way.
    if (op.kind == FilterKind::DropShadow) {
      value(op.dx), raw(", "), value(op.dy), raw(", "), value(op.blur), raw(", "), value(op.color);
    } else {
      value(op.amount);
    }
    raw(")");
  }

  void value(FontFamily f) {
    switch (f.kind) {
      case FontKind::SansSerif: raw("Sans"); return;
      case FontKind::Serif: raw("Serif"); return;
      case FontKind::Mono: raw("Mono"); return;
      case FontKind::Custom:
        raw("Custom(");
        unsigned_value(f.custom_id);
        raw(")");
        return;
    }
  }

  void value(const DisplayItem& item) {
    // item_name takes the name from the variant index, while the visit picks the `fields` overload
    // by type. Child lists come back here through `sequence`, so nesting is plain recursion.
    std::visit([this, &item](const auto& v) { record(item_name(item), v); }, item.variant());
  }

  template <class T>
  void value(const std::optional<T>& v) {
    if (!v) return raw("None");
    raw("Some(");
    value(*v);
    raw(")");
  }
  template <class T>
  void value(const std::vector<T>& items) {
    sequence(items);
  }
  template <class T, size_t N>
  void value(const std::array<T, N>& items) {
    sequence(items);
  }

  // Visitor for `fields`: the first field follows "Name { ", the others ", ".
  template <class T>
  void operator()(const char* name, const T& field) {
    if (!first_field_) raw(", ");
    first_field_ = false;
    raw(name);
    raw(": ");
    value(field);
  }

 private:
  template <class T>
  void record(const char* name, const T& x) {
    raw(name);
    raw(" { ");
    first_field_ = true;
    fields(*this, x);
    // A nested record leaves the flag cleared, so the enclosing record's next field gets its
    // comma.
    first_field_ = false;
    raw(" }");
  }

  template <class A, class B>
  void pair(const A& a, const B& b) {
    raw("("), value(a), raw(", "), value(b), raw(")");
  }

  template <class Seq>
  void sequence(const Seq& items) {
    raw("[");
    bool first = true;
    for (const auto& x : items) {
      if (!first) raw(", ");
      first = false;
      value(x);
    }
    raw("]");
  }

  void unsigned_value(uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    raw(std::string_view(buf, r.ptr - buf));
  }

  // Quoted, with \" \\ \n \t and \u{HEX} for the other control characters;
  // ill-formed UTF-8 is written as U+FFFD.
  void quoted(std::string_view s) {
    raw("\"");
    // run_start marks the first byte not yet written. Plain ASCII only moves pos, so a long run
    // goes out in one write when a special character or the end is reached.
    size_t run_start = 0, pos = 0;
    while (pos < s.size()) {
      const unsigned char b = static_cast<unsigned char>(s[pos]);
      if (b >= 0x20 && b < 0x7f && b != '"' && b != '\\') {
        ++pos;
        continue;
      }
      raw(s.substr(run_start, pos - run_start));
      // Decodes one code point and moves pos past it, so the loop goes on after a whole sequence
      // and never from its middle.
      const char32_t cp = base::utf8_next(s, pos);
      if (cp == '"') {
        raw("\\\"");
      } else if (cp == '\\') {
        raw("\\\\");
      } else if (cp == '\n') {
        raw("\\n");
      } else if (cp == '\t') {
        raw("\\t");
      } else if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0)) {
        char buf[8];
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<uint32_t>(cp), 16);
        raw("\\u{"), raw(std::string_view(buf, r.ptr - buf)), raw("}");
      } else {
        raw(base::utf8_encode(cp));
      }
      // The next plain run starts after the character just written; otherwise it would be written
      // twice.
      run_start = pos;
    }
    raw(s.substr(run_start));
    raw("\"");
  }

  ByteSink& sink_;
  bool first_field_ = false;
};

}  // namespace

// A fresh writer for each call, so no field state is carried from one call to the next.
void write_item(const DisplayItem& item, ByteSink& sink) { TextFormWriter(sink).value(item); }
void write_f32(float v, ByteSink& sink) { TextFormWriter(sink).value(v); }
void write_color(Color color, ByteSink& sink) { TextFormWriter(sink).value(color); }
void write_filter_op(const FilterOp& op, ByteSink& sink) { TextFormWriter(sink).value(op); }
void write_blend_mode(BlendMode mode, ByteSink& sink) { TextFormWriter(sink).value(mode); }
void write_font_family(FontFamily family, ByteSink& sink) { TextFormWriter(sink).value(family); }

std::string item_text(const DisplayItem& item) {
  std::string out;
  StringSink sink(out);
  write_item(item, sink);
  return out;
}

// One item per line, each line ended by a newline, and an empty span gives an empty string. The
// newline goes directly to the string that the sink also writes to.
std::string display_list_text(std::span<const DisplayItem> items) {
  std::string out;
  StringSink sink(out);
  for (const DisplayItem& item : items) {
    write_item(item, sink);
    out += '\n';
  }
  return out;
}

}  // namespace paint
