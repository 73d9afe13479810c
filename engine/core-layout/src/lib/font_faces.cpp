// The per-thread face registry and face resolution (CSS Fonts 4 §5.2 font
// matching, reduced to family names, weight distance and italic).
#include "layout/font_faces.h"

#include <cmath>
#include <cstdio>

#include "base/debug_quote.h"
#include "base/thread_cell.h"
#include "base/unicode.h"
#include "lib/layout_switches.h"

namespace layout {

namespace {

// One thread's font data. Each list is installed on its own and replaced whole. Order matters:
// where several records fit equally well, the lookups below keep the first.
struct FaceRegistry {
  std::vector<FaceRecord> faces;
  std::vector<SizeCurve> curves;
  std::vector<SlotSizes> slots;
};

// A thread that has installed nothing sees empty lists: resolution then ends in a built-in kind,
// face_for_size returns the slot it was given and face_size_curve returns 0.
thread_local base::ThreadCell<FaceRegistry> face_registry;

struct ChosenFace {
  std::uint16_t face_id;
  std::uint16_t weight;
  bool italic;
};

int weight_distance(std::uint16_t a, std::uint16_t b) { return std::abs(static_cast<int>(a) - static_cast<int>(b)); }

// The face of `family` nearest to weight w with italic i, if the family is registered.
std::optional<ChosenFace> choose_face(const FaceRegistry& reg, std::string_view family, std::uint16_t w, bool i) {
  // This pass learns whether the family exists and whether any of its faces has the wanted slant,
  // because the second pass may filter by slant only if that leaves a candidate. A family with
  // upright faces alone still answers an italic request, and from_chosen then asks for a synthetic
  // slant.
  bool any_named = false, any_style = false;
  for (const FaceRecord& r : reg.faces) {
    if (r.family != family) continue;
    any_named = true;
    if ((r.italic != 0) == i) any_style = true;
  }
  if (!any_named) return std::nullopt;
  const FaceRecord* best = nullptr;
  for (const FaceRecord& r : reg.faces) {
    if (r.family != family || (any_style && (r.italic != 0) != i)) continue;
    if (!best) {
      best = &r;
      continue;
    }
    int d = weight_distance(r.weight, w), bd = weight_distance(best->weight, w);
    if (d < bd) {
      best = &r;
    } else if (d == bd) {
      // On equal distance, requests from 600 up prefer the heavier face and lighter requests the
      // lighter one. With faces 400 and 600, w=500 takes 400; with 500 and 700, w=600 takes 700.
      // Two faces of the same weight keep the one registered first.
      bool preferred = w >= 600 ? r.weight >= w : r.weight <= w;
      bool best_preferred = w >= 600 ? best->weight >= w : best->weight <= w;
      if (preferred && !best_preferred) best = &r;
    }
  }
  return ChosenFace{best->face_id, best->weight, best->italic != 0};
}

ResolvedFace from_chosen(const ChosenFace& c, std::uint16_t w, bool i) {
  // Bold is synthesised only across the 600 line: w=700 on a 400 face sets it, w=700 on a 600 face
  // or w=500 on a 400 face does not. An italic face standing in for an upright request gets no
  // flag.
  return {FontFamily::custom(c.face_id), w >= 600 && c.weight < 600, i && !c.italic};
}

// Brings one list entry to the form of the registry keys, so it must fold case exactly as
// lower_family_keys does.
std::string clean_family_name(std::string_view raw) {
  std::string_view t = base::trim_white_space(raw);
  while (!t.empty() && (t.front() == '"' || t.front() == '\'')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == '"' || t.back() == '\'')) t.remove_suffix(1);
  // Spaces inside the quotes are only exposed now, so " Arial " in quotes still becomes arial.
  t = base::trim_white_space(t);
  std::string name(t);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return name;
}

// Compares exactly, so the name must already be in lower case.
bool is_generic_family(std::string_view name) {
  return name == "serif" || name == "sans-serif" || name == "monospace" || name == "system-ui" ||
         name == "ui-serif" || name == "ui-sans-serif" || name == "ui-monospace";
}

// The first family of the list that has faces; a generic keyword always
// matches. A family without faces is passed over for the next one (CSS Fonts
// 4 §5.1). When none is left the user agent's default font is used, which is
// serif as the root's initial family: a name is not read for the kind it
// sounds like (browsers on Linux draw "Lucida Grande" or "Monaco" with no
// generic after it in their standard serif font).
ResolvedFace resolve_face_quiet(std::string_view text, std::uint16_t w, bool i) {
  auto reg = face_registry.borrow();
  auto generic_face = [&](FontKind kind) -> ResolvedFace {
    std::string_view generic = kind == FontKind::Mono ? "monospace" : (kind == FontKind::Serif ? "serif" : "sans-serif");
    // Faces registered under a generic name replace the built-in kind. ui-serif, for example,
    // reaches this point as Serif and is looked up as "serif".
    if (auto chosen = choose_face(*reg, generic, w, i)) return from_chosen(*chosen, w, i);
    // No registered face is there to compare with, so both synthetic flags follow the request
    // alone.
    return {FontFamily{kind, 0}, w >= 600, i};
  };
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string_view part = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    // Going one past the end is what stops the loop after the last entry. Empty text or a trailing
    // comma gives one empty part, which is skipped.
    start = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
    std::string name = clean_family_name(part);
    if (name.empty()) continue;
    // Registered names are tried before the generic test, so a face registered as "system-ui" wins
    // over its mapping to sans-serif.
    if (auto chosen = choose_face(*reg, name, w, i)) return from_chosen(*chosen, w, i);
    if (!is_generic_family(name)) continue;
    if (auto kind = classify_family(name)) return generic_face(*kind);
  }
  return generic_face(FontKind::Serif);
}

}  // namespace

std::string debug_text(const ResolvedFace& face) {
  std::string family = font_kind_name(face.family.kind);
  if (face.family.kind == FontKind::Custom) family += "(" + std::to_string(face.family.custom_id) + ")";
  return "ResolvedFace { family: " + family + ", synth_bold: " + (face.synth_bold ? "true" : "false") +
         ", synth_italic: " + (face.synth_italic ? "true" : "false") + " }";
}

// Lookups compare family bytes exactly, so the ASCII case is folded once here rather than at each
// comparison.
std::vector<FaceRecord> lower_family_keys(std::vector<FaceRecord> records) {
  for (FaceRecord& r : records)
    for (char& c : r.family)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return records;
}

// Curves and slots from earlier installs stay in place and go on matching by id.
void install_font_registry(std::vector<FaceRecord> records) {
  face_registry.borrow_mut()->faces = lower_family_keys(std::move(records));
}

void install_size_curves(std::vector<SizeCurve> curves) { face_registry.borrow_mut()->curves = std::move(curves); }

void install_slot_sizes(std::vector<SlotSizes> slots) { face_registry.borrow_mut()->slots = std::move(slots); }

ResolvedFace resolve_face(std::string_view family_list, std::uint16_t weight, bool italic) {
  ResolvedFace face = resolve_face_quiet(family_list, weight, italic);
  if (font_debug_enabled()) {
    std::string line = "resolve " + base::debug_quoted(family_list) + " w=" + std::to_string(weight) +
                       " i=" + (italic ? "true" : "false") + " -> " + debug_text(face) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  return face;
}

ResolvedFace resolve_face_regular(std::string_view family_list) { return resolve_face(family_list, 400, false); }

std::optional<FontKind> classify_family(std::string_view name) {
  auto contains = [&](std::string_view s) { return name.find(s) != std::string_view::npos; };
  // The first test that hits decides, so the order carries meaning: "pt sans mono" is Mono
  // although it also contains "sans". The name is expected in lower case.
  if (contains("mono") || contains("courier") || contains("consol") || contains("menlo") || contains("monaco"))
    return FontKind::Mono;
  if (name == "serif" || contains("times") || contains("georgia") || contains("garamond") || contains("cambria") ||
      contains("playfair"))
    return FontKind::Serif;
  // "noto serif" ends here as Serif, while "noto sans serif" is held back by its "sans" and falls
  // to the sans tests.
  if (name.size() > 4 && name.ends_with("serif") && !contains("sans")) return FontKind::Serif;
  if (name == "sans-serif" || name == "ui-sans-serif" || name == "system-ui") return FontKind::SansSerif;
  if (contains("sans") || contains("arial") || contains("helvetica") || contains("segoe") || contains("roboto") ||
      contains("inter"))
    return FontKind::SansSerif;
  return std::nullopt;
}

// Slot 0 is the fallback when the table of n slots is too short for the kind. A custom id is
// clamped to the last slot: id 7 with n=4 gives 3. The n == 0 test keeps n - 1 from wrapping.
std::uint16_t family_slot(FontFamily family, std::uint16_t n) {
  switch (family.kind) {
    case FontKind::SansSerif: return 0;
    case FontKind::Mono: return n >= 2 ? 1 : 0;
    case FontKind::Serif: return n >= 3 ? 2 : 0;
    case FontKind::Custom: return n == 0 ? 0 : std::min<std::uint16_t>(family.custom_id, static_cast<std::uint16_t>(n - 1));
  }
  return 0;
}

// Picks the entry with the nearest size, the earlier one on a tie: for 12 and 16 in that order,
// size 14 takes the entry of 12. An unlisted slot, or one without sizes, returns itself.
std::uint16_t face_for_size(std::uint16_t slot, float size) {
  auto reg = face_registry.borrow();
  for (const SlotSizes& s : reg->slots) {
    if (s.slot != slot) continue;
    if (s.sizes.empty()) return slot;
    if (s.sizes.size() == 1) return s.sizes.front().second;
    const auto* best = &s.sizes.front();
    for (const auto& pair : s.sizes)
      if (std::fabs(pair.first - size) < std::fabs(best->first - size)) best = &pair;
    return best->second;
  }
  return slot;
}

// Finds a sibling face, equal in family, weight and italic, that covers ch. An empty result covers
// three cases: the face is unregistered, it covers ch itself, or no sibling does.
std::optional<std::uint16_t> find_face(std::uint16_t face, char32_t ch) {
  auto reg = face_registry.borrow();
  auto covers = [&](const FaceRecord& r) {
    // A record without ranges counts as covering every character.
    if (r.ranges.empty()) return true;
    for (const UnicodeRange& range : r.ranges)
      if (ch >= range.start && ch <= range.end) return true;
    return false;
  };
  const FaceRecord* own = nullptr;
  for (const FaceRecord& r : reg->faces)
    if (r.face_id == face) {
      own = &r;
      break;
    }
  if (!own || covers(*own)) return std::nullopt;
  for (const FaceRecord& r : reg->faces)
    if (r.family == own->family && r.weight == own->weight && r.italic == own->italic && covers(r)) return r.face_id;
  return std::nullopt;
}

float face_size_curve(std::uint16_t face, float size) {
  auto reg = face_registry.borrow();
  for (const SizeCurve& curve : reg->curves) {
    if (curve.face_id != face) continue;
    // The negated comparison also turns away a NaN divisor.
    if (curve.points.empty() || !(curve.divisor > 0)) return 0;
    const auto& pts = curve.points;
    float v;
    if (size <= pts.front().first) {
      v = pts.front().second;
    } else if (size >= pts.back().first) {
      v = pts.back().second;
    } else {
      v = pts.back().second;
      // The first point at or above the size closes the segment, so points must ascend by size.
      // Points (10, 20) and (20, 40) at size 15 give v = 30; with divisor 1000 the result is 15 *
      // 0.03 = 0.45. Outside the points the end values hold, without extrapolation.
      for (size_t k = 1; k < pts.size(); ++k) {
        if (size > pts[k].first) continue;
        const auto& lo = pts[k - 1];
        const auto& hi = pts[k];
        float span = hi.first - lo.first;
        // Two points at practically the same size would divide by about zero, so the lower one's
        // value is used.
        v = span < 0x1p-23f ? lo.second : lo.second + (hi.second - lo.second) * (size - lo.first) / span;
        break;
      }
    }
    return size * (v / curve.divisor);
  }
  return 0;
}

}  // namespace layout
