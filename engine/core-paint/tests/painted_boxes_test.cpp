// Box trees of tests/boxes/*.json painted into display lists and compared,
// line by line, with the text beside them (what `ombrix-cli display-list
// --boxes FILE --pixels md5` prints). OMBRIX_UPDATE_GOLDEN=1 rewrites the
// texts after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/md5.h"
#include "paint/box_fixture.h"
#include "paint/build_display_list.h"
#include "paint/display_list_text.h"

namespace painted_boxes_test {

const std::string kBoxesDir = std::string(OMBRIX_SOURCE_DIR) + "/engine/core-paint/tests/boxes/";

// Replaces each pixel buffer by the MD5 of its bytes, which keeps the expected texts short while
// still telling pictures apart. It holds a reference, so the string given to it must outlive it.
class Md5Sink final : public paint::ByteSink {
 public:
  explicit Md5Sink(std::string& out) : out_(out) {}
  void write(std::string_view bytes) override { out_.append(bytes); }
  void write_pixels(const paint::PixelBuffer& pixels) override { out_ += "md5:" + base::md5_hex(pixels.bytes()); }

 private:
  std::string& out_;
};

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The loader passed here always fails, so no bitmap can come from an image file. A fixture that
// can't be read becomes an error line, compared like any other text.
std::string painted_text(const std::string& json) {
  auto fixture = paint::read_box_fixture(json, [](const std::string& path) -> base::Result<layout::BoxBitmap> {
    return base::fail("no image files here: " + path);
  });
  if (!fixture) return "error: " + fixture.error() + "\n";
  std::string out;
  Md5Sink sink(out);
  for (const paint::DisplayItem& item : paint::build_display_list(fixture->root, fixture->styles)) {
    paint::write_item(item, sink);
    out += '\n';
  }
  return out;
}

class PaintedBoxes : public testing::TestWithParam<const char*> {};

TEST_P(PaintedBoxes, MatchTheirItems) {
  const std::string base = kBoxesDir + GetParam();
  const std::string got = painted_text(read_text(base + ".json"));
  // Returns before the comparison, so an update run checks nothing.
  if (const char* update = std::getenv("OMBRIX_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(base + ".txt", std::ios::binary) << got;
    return;
  }
  const std::string want = read_text(base + ".txt");
  std::istringstream got_lines(got), want_lines(want);
  std::string g, w;
  for (int line = 1;; ++line) {
    // Both streams advance before the end test, which keeps them in step. A missing newline at the
    // very end of either text makes no difference to getline.
    const bool more_got = static_cast<bool>(std::getline(got_lines, g));
    const bool more_want = static_cast<bool>(std::getline(want_lines, w));
    if (!more_got && !more_want) break;
    // A length mismatch ends the test, since later lines have no partner; differing lines below
    // only get reported and the loop goes on.
    ASSERT_EQ(more_got, more_want) << "line " << line << (more_got ? ": extra " + g : ": missing " + w);
    EXPECT_EQ(g, w) << "line " << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, PaintedBoxes,
                         testing::Values("bg_shorthand_colour", "bg_colour_under_gradient", "bg_layer_order",
                                         "bg_rounded_ring", "bg_clip_text", "bg_bitmap_size", "bg_bitmap_position",
                                         "bg_table_row_spill", "bg_mask", "bg_blend_mode"));
INSTANTIATE_TEST_SUITE_P(Borders, PaintedBoxes,
                         testing::Values("border_ring", "border_image", "border_dashes", "border_mitred",
                                         "border_sides", "border_fieldset_legend"));

}  // namespace painted_boxes_test
