// transform [--3d] [--em PX] [--box W,H] [--origin X,Y,Z] VALUE: the matrix of
// a transform list, as the shortest float texts.
#include <charconv>
#include <string>
#include <vector>

#include "base/float_text.h"
#include "base/split.h"
#include "command.h"
#include "layout/transform.h"

namespace {

// Exactly `count` comma-separated floats.
bool parse_float_list(const std::string& text, std::size_t count, std::vector<float>& out) {
  // Cleared first because the callers pass vectors that already hold defaults, which would
  // otherwise count towards the total. After a failure the vector may be partly filled, so callers
  // must not use it.
  out.clear();
  for (std::string_view piece : base::split_trimmed(text, ',')) {
    float v = 0;
    auto r = std::from_chars(piece.data(), piece.data() + piece.size(), v);
    // The whole piece must be a number: "10px" and an empty piece are both refused.
    if (r.ec != std::errc() || r.ptr != piece.data() + piece.size()) return false;
    out.push_back(v);
  }
  return out.size() == count;
}

int run_transform(cli::Args args) {
  const char* usage = "usage: transform [--3d] [--em PX] [--box W,H] [--origin X,Y,Z] VALUE";
  auto parsed = cli::parse_args(args, {"em", "box", "origin"}, {"3d"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 1) return cli::fail(usage);
  // These defaults apply when an option is missing. A successful parse leaves exactly the asked
  // number of values, which keeps the fixed indexes below in range.
  std::vector<float> em{16}, box{0, 0}, origin{0, 0, 0};
  if (const std::string* v = parsed->option("em"); v && !parse_float_list(*v, 1, em)) return cli::fail(usage);
  if (const std::string* v = parsed->option("box"); v && !parse_float_list(*v, 2, box)) return cli::fail(usage);
  const std::string* origin_text = parsed->option("origin");
  if (origin_text && !parse_float_list(*origin_text, 3, origin)) return cli::fail(usage);

  std::vector<float> values;
  if (parsed->has_flag("3d")) {
    auto m = layout::transform_to_matrix3d(parsed->positional[0], em[0], box[0], box[1]);
    if (!m) return cli::fail("no matrix");
    // The whole matrix is replaced here, as the origin has a z part in this mode.
    if (origin_text) *m = layout::transform_about_origin(*m, origin[0], origin[1], origin[2]);
    values.assign(m->begin(), m->end());
  } else {
    auto m = layout::transform_to_matrix(parsed->positional[0], em[0], box[0], box[1]);
    if (!m) return cli::fail("no matrix");
    if (origin_text) {
      // T(o) × M × T(−o) in 2D: only the translation changes.
      const float ox = origin[0], oy = origin[1];
      // The origin must map to itself when the list has no translation. For a scale of 2 about
      // 10,20, a and d are 2 and b and c are 0, so e = 10 - 20 = -10 and f = 20 - 40 = -20; the
      // point 10,20 then lands on 2 * 10 - 10 = 10 and 2 * 20 - 20 = 20. The z value is still
      // required in the option but has no effect here.
      m->e += ox - m->a * ox - m->c * oy;
      m->f += oy - m->b * ox - m->d * oy;
    }
    values = {m->a, m->b, m->c, m->d, m->e, m->f};
  }
  std::string out;
  // Both modes share this printing: six values in 2D, the full matrix with --3d.
  for (float v : values) {
    if (!out.empty()) out += ' ';
    out += base::format_f32(v);
  }
  cli::write_stdout(out + "\n");
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("transform", "transform [--3d] [--em PX] [--box W,H] [--origin X,Y,Z] VALUE",
                   "print the matrix of a transform list: a b c d e f, or the 4x4 in column-major order with --3d",
                   run_transform);
