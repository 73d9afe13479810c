// Path data (SVG 2 §9.3 and its grammar in §9.3.9, read leniently): tokens,
// then the commands with relative forms, implicit repetition and the curve
// reflections of S and T. Elliptical arcs go through the endpoint-to-centre
// conversion of SVG 2 Appendix B.2.4.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/numeric.h"
#include "css/length.h"
#include "layout/svg_shapes.h"

namespace layout {

namespace {

// A command token uses only `letter` and a number token only `number`. Arc flags become number
// tokens of 0 or 1, so they are counted like other parameters.
struct PathToken {
  bool is_command;
  char letter;
  float number;
};

bool path_is_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool path_is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The length of the number text at `at`: sign, digits, one point before any
// exponent, one exponent with its own sign.
size_t scan_path_number(std::string_view d, size_t at) {
  // A second point, or a sign outside the exponent, ends the number: "1.5.5-2" is read over three
  // calls as 1.5, .5 and -2.
  size_t i = at;
  if (i < d.size() && (d[i] == '+' || d[i] == '-')) ++i;
  bool point = false, exponent = false;
  while (i < d.size()) {
    const char c = d[i];
    if (path_is_digit(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '.' && !point && !exponent) {
      point = true;
      ++i;
    } else if ((c == 'e' || c == 'E') && !exponent) {
      exponent = true;
      ++i;
      if (i < d.size() && (d[i] == '+' || d[i] == '-')) ++i;
    } else {
      break;
    }
  }
  return i - at;
}

std::vector<PathToken> tokenize_path(std::string_view d) {
  std::vector<PathToken> tokens;
  char last_command = 0;
  // Numbers since the last command letter. Modulo 7 it gives the place within an arc's parameter
  // group, also when the arc repeats without a new letter.
  size_t counter = 0;
  size_t i = 0;
  while (i < d.size()) {
    const auto c = static_cast<unsigned char>(d[i]);
    if (path_is_letter(c)) {
      tokens.push_back({true, static_cast<char>(c), 0});
      last_command = static_cast<char>(c);
      counter = 0;
      ++i;
    } else if ((last_command == 'A' || last_command == 'a') && (counter % 7 == 3 || counter % 7 == 4) &&
               (c == '0' || c == '1')) {
      // Arc flags need no separator.
      tokens.push_back({false, 0, c == '1' ? 1.0f : 0.0f});
      // In "a5 5 0 0110 10" places 3 and 4 take one character each, giving the flags 0 and 1 and
      // then the numbers 10 and 10.
      ++counter;
      ++i;
    } else if (c == '+' || c == '-' || c == '.' || path_is_digit(c)) {
      // The test above guarantees at least one character to scan, so n is never 0 and the loop
      // advances even when the text does not parse. Such text gives no token and is not counted.
      const size_t n = scan_path_number(d, i);
      if (auto v = css::parse_number(d.substr(i, n))) {
        tokens.push_back({false, 0, *v});
        ++counter;
      }
      i += n;
    } else {
      ++i;
    }
  }
  return tokens;
}

int parameter_count(char command) {
  // Setting bit 0x20 turns an ASCII capital into its small letter, so both forms share a case. Z
  // and unknown letters give 0.
  switch (command | 0x20) {
    case 'm': case 'l': case 't': return 2;
    case 'h': case 'v': return 1;
    case 'c': return 6;
    case 's': case 'q': return 4;
    case 'a': return 7;
    default: return 0;
  }
}

// Flattens commands into polylines. p_ is the current point, s_ the start that Z returns to, and
// current_ the points gathered so far, moved into shape_ when the subpath ends. The last control
// points count only while the matching was_ flag is set.
class PathBuilder {
 public:
  void run(char command, const float* p);
  void close();
  SvgShape finish();

 private:
  void finish_subpath(bool closed) {
    shape_.subpaths.push_back(std::move(current_));
    // Both lists grow together, so closed[i] describes subpaths[i].
    shape_.closed.push_back(closed ? 1 : 0);
    current_.clear();
  }
  void append(PointF q) {
    current_.push_back(q);
    p_ = q;
  }
  void cubic(PointF c1, PointF c2, PointF e);
  void quadratic(PointF c, PointF e);
  void arc(float rx, float ry, float rotation, bool large, bool sweep, PointF e);

  SvgShape shape_;
  std::vector<PointF> current_;
  PointF p_, s_, last_cubic_, last_quad_;
  bool was_cubic_ = false, was_quad_ = false;
};

void PathBuilder::cubic(PointF c1, PointF c2, PointF e) {
  // append moves p_ at each step, so the curve's start must be copied first.
  const PointF p0 = p_;
  for (int k = 1; k <= 18; ++k) {
    const float t = static_cast<float>(k) / 18.0f, u = 1 - t;
    const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, dd = t * t * t;
    append({a * p0.x + b * c1.x + c * c2.x + dd * e.x, a * p0.y + b * c1.y + c * c2.y + dd * e.y});
  }
  last_cubic_ = c2;
}

void PathBuilder::quadratic(PointF c, PointF e) {
  const PointF p0 = p_;
  for (int k = 1; k <= 14; ++k) {
    const float t = static_cast<float>(k) / 14.0f, u = 1 - t;
    append({u * u * p0.x + 2 * u * t * c.x + t * t * e.x, u * u * p0.y + 2 * u * t * c.y + t * t * e.y});
  }
  // T stores its implied control point here too, so a chain of T commands keeps reflecting.
  last_quad_ = c;
}

// The angle from u to v, signed by their cross product.
double vector_angle(double ux, double uy, double vx, double vy) {
  const double len = std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy);
  // Neither vector may have zero length. The clamp holds a cosine that rounding has pushed just
  // past 1 inside the domain of acos, which would otherwise return NaN.
  const double cosine = std::clamp((ux * vx + uy * vy) / len, -1.0, 1.0);
  const double a = std::acos(cosine);
  return ux * vy - uy * vx < 0 ? -a : a;
}

void PathBuilder::arc(float rx_in, float ry_in, float rotation, bool large, bool sweep_flag, PointF e) {
  double rx = std::fabs(rx_in), ry = std::fabs(ry_in);
  const PointF p = p_;
  // A radius near zero gives a straight line, and coinciding ends add a single point. Past this
  // test the radii can be divisors and the half chord is not zero.
  if (rx < 1e-6 || ry < 1e-6 || (std::fabs(e.x - p.x) < 1e-6f && std::fabs(e.y - p.y) < 1e-6f)) {
    append(e);
    return;
  }
  const double phi = static_cast<double>(rotation) * std::numbers::pi / 180;
  const double cp = std::cos(phi), sp = std::sin(phi);
  const double hx = (static_cast<double>(p.x) - e.x) / 2, hy = (static_cast<double>(p.y) - e.y) / 2;
  // Half the chord from e to p, turned by -phi so that the ellipse's axes lie along x and y.
  const double x1 = cp * hx + sp * hy, y1 = -sp * hx + cp * hy;
  const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
  // Radii too small to span the chord grow in proportion: from (0,0) to (10,0) with radii 2, x1 is
  // -5, lambda is 6.25 and both radii become 5.
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  // After such growth num is 0 in exact terms, but rounding can leave it negative, hence the max
  // before the root. The sign of the factor then picks one of the two possible centres.
  double factor = den > 0 ? std::sqrt(std::max(0.0, num) / den) : 0;
  if (large == sweep_flag) factor = -factor;
  const double cxp = factor * rx * y1 / ry, cyp = -factor * ry * x1 / rx;
  const double cx = cp * cxp - sp * cyp + (static_cast<double>(p.x) + e.x) / 2;
  const double cy = sp * cxp + cp * cyp + (static_cast<double>(p.y) + e.y) / 2;
  const double ux = (x1 - cxp) / rx, uy = (y1 - cyp) / ry;
  const double vx = (-x1 - cxp) / rx, vy = (-y1 - cyp) / ry;
  const double start = vector_angle(1, 0, ux, uy);
  double sweep = vector_angle(ux, uy, vx, vy);
  // The angle lies between -pi and pi, while the flag fixes the direction: +90 degrees with the
  // flag unset becomes -270.
  if (!sweep_flag && sweep > 0) sweep -= 2 * std::numbers::pi;
  if (sweep_flag && sweep < 0) sweep += 2 * std::numbers::pi;
  // Steps of at most 0.2 radian: a half turn gives ceil(15.7) = 16.
  const int64_t n = std::clamp<int64_t>(base::saturating_cast<int64_t>(std::ceil(std::fabs(sweep) / 0.2)), 2, 64);
  for (int64_t k = 1; k <= n; ++k) {
    const double a = start + sweep * static_cast<double>(k) / static_cast<double>(n);
    const double ex = rx * std::cos(a), ey = ry * std::sin(a);
    append({static_cast<float>(cx + cp * ex - sp * ey), static_cast<float>(cy + sp * ex + cp * ey)});
  }
}

void PathBuilder::run(char command, const float* v) {
  const bool rel = command >= 'a';
  // A copy, so a command's points stay relative to where it began although append moves p_.
  const PointF o = rel ? p_ : PointF{0, 0};
  auto at = [&](int i) { return PointF{o.x + v[i], o.y + v[i + 1]}; };
  bool cubic_now = false, quad_now = false;
  switch (command | 0x20) {
    case 'm':
      if (!current_.empty()) finish_subpath(false);
      append(at(0));
      s_ = p_;
      break;
    case 'l': append(at(0)); break;
    case 'h': append({o.x + v[0], p_.y}); break;
    case 'v': append({p_.x, (rel ? p_.y : 0) + v[0]}); break;
    case 'c':
      cubic(at(0), at(2), at(4));
      cubic_now = true;
      break;
    case 's': {
      // The old control point is mirrored through the current point: (8,3) about (10,0) gives
      // (12,-3).
      const PointF c1 = was_cubic_ ? PointF{2 * p_.x - last_cubic_.x, 2 * p_.y - last_cubic_.y} : p_;
      cubic(c1, at(0), at(2));
      cubic_now = true;
      break;
    }
    case 'q':
      quadratic(at(0), at(2));
      quad_now = true;
      break;
    case 't': {
      const PointF c = was_quad_ ? PointF{2 * p_.x - last_quad_.x, 2 * p_.y - last_quad_.y} : p_;
      quadratic(c, at(0));
      quad_now = true;
      break;
    }
    case 'a': arc(v[0], v[1], v[2], v[3] != 0, v[4] != 0, at(5)); break;
    default: break;
  }
  // Every other command clears these, so an S after an L takes the current point as its first
  // control point.
  was_cubic_ = cubic_now;
  was_quad_ = quad_now;
}

void PathBuilder::close() {
  if (!current_.empty()) {
    // The start is repeated as the last point and becomes the current point, from which a relative
    // command after Z is measured.
    current_.push_back(s_);
    finish_subpath(true);
    p_ = s_;
  }
  was_cubic_ = was_quad_ = false;
}

SvgShape PathBuilder::finish() {
  // A lone last point, as from "M5 5" alone, is dropped. The shape is moved out, so this must be
  // the final call.
  if (current_.size() >= 2) finish_subpath(false);
  return std::move(shape_);
}

}  // namespace

SvgShape parse_svg_path(std::string_view d) {
  const std::vector<PathToken> tokens = tokenize_path(d);
  PathBuilder path;
  size_t i = 0;
  char command = 0;
  float params[7];
  // Gathers the next `count` numbers, passing over command tokens; false
  // when the numbers run out first.
  auto gather = [&](int count) {
    int got = 0;
    while (got < count && i < tokens.size()) {
      if (!tokens[i].is_command) params[got++] = tokens[i].number;
      ++i;
    }
    return got == count;
  };
  while (i < tokens.size()) {
    const PathToken& t = tokens[i];
    int count = 0;
    if (t.is_command) {
      command = t.letter;
      ++i;
      if ((command | 0x20) == 'z') {
        path.close();
        continue;
      }
      count = parameter_count(command);
      if (count == 0) continue;
    } else {
      // A number repeats the command before it; after none, Z or an unknown
      // letter it is skipped.
      count = parameter_count(command);
      if (count == 0 || (command | 0x20) == 'z') {
        ++i;
        continue;
      }
    }
    // An incomplete last group is dropped and what came before it stays: "M0 0 L10 20 30" still
    // draws its one line.
    if (!gather(count)) break;
    path.run(command, params);
    // Further pairs after a move are lines: "M0 0 10 0 10 10" is one move and two lines.
    if (command == 'M') command = 'L';
    if (command == 'm') command = 'l';
  }
  return path.finish();
}

}  // namespace layout
