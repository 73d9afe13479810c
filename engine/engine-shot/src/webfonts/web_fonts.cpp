// Web fonts (CSS Fonts 4 §4 @font-face): which rules load, their sources in
// order, WOFF and WOFF2 unwrapped, weight axes cut at the standard weights.
#include "shot/web_fonts.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "base/ascii.h"
#include "base/debug_quote.h"
#include "base/float_text.h"
#include "fonts/font_debug.h"
#include "media/woff.h"
#include "shot/fetch_all.h"
#include "shot/fetch_image.h"
#include "shot/font_faces.h"
#include "shot/varfont.h"

namespace shot {

namespace {

constexpr std::array<uint16_t, 9> kStandardWeights = {100, 200, 300, 400, 500, 600, 700, 800, 900};

struct WebFontCandidate {
  css::FontFaceRule rule;
  std::string key;
  uint16_t weight = 400;
  bool italic = false;
};

WebFontCandidate make_candidate(css::FontFaceRule rule) {
  WebFontCandidate c;
  c.key = base::to_ascii_lower(rule.family);
  c.weight = static_cast<uint16_t>(std::clamp<int32_t>(rule.weight, 1, 1000));
  c.italic = rule.style != "normal";
  c.rule = std::move(rule);
  return c;
}

bool ranges_cover_latin(const std::vector<css::UnicodeRange>& ranges) {
  if (ranges.empty()) return true;
  for (const auto& [first, last] : ranges)
    if (first <= 0x7A && last >= 0x41) return true;
  return false;
}

bool face_has_latin(const paint::FontFace& face) { return face.maps('A') && face.maps('a') && face.maps('e'); }

// The identity of a rule for duplicate removal: family, weight, style and ranges.
std::string duplicate_key(const WebFontCandidate& c) {
  std::string key = c.key;
  key += '\0';
  key += std::to_string(c.weight);
  key += c.italic ? 'i' : 'n';
  for (const auto& [first, last] : c.rule.unicode_ranges) key += ":" + std::to_string(first) + "-" + std::to_string(last);
  return key;
}

// Work stays linear in the number of rules: pages may carry thousands.
std::vector<WebFontCandidate> selected_candidates(std::vector<css::FontFaceRule> rules) {
  std::vector<WebFontCandidate> kept;
  std::unordered_set<std::string> seen;
  std::vector<std::string> families;
  std::unordered_map<std::string, std::vector<size_t>> family_rules;
  for (css::FontFaceRule& rule : rules) {
    WebFontCandidate c = make_candidate(std::move(rule));
    if (!seen.insert(duplicate_key(c)).second) continue;
    auto [it, fresh] = family_rules.try_emplace(c.key);
    if (fresh) families.push_back(c.key);
    it->second.push_back(kept.size());
    kept.push_back(std::move(c));
  }

  std::vector<WebFontCandidate> selection;
  for (const std::string& family : families) {
    if (selection.size() >= kMaxWebFontRules) break;
    const std::vector<size_t>& members = family_rules[family];
    std::vector<std::pair<uint16_t, bool>> combos;
    for (size_t i : members) {
      const std::pair<uint16_t, bool> combo{kept[i].weight, kept[i].italic};
      if (std::find(combos.begin(), combos.end(), combo) == combos.end()) combos.push_back(combo);
    }
    std::stable_sort(combos.begin(), combos.end(), [](const auto& a, const auto& b) {
      return face_preference_key(a.first, a.second) < face_preference_key(b.first, b.second);
    });
    if (combos.size() > kMaxWebFontCombinations) combos.resize(kMaxWebFontCombinations);
    for (const auto& combo : combos) {
      std::vector<const WebFontCandidate*> subsets;
      for (size_t i : members)
        if (kept[i].weight == combo.first && kept[i].italic == combo.second) subsets.push_back(&kept[i]);
      std::stable_sort(subsets.begin(), subsets.end(), [](const WebFontCandidate* a, const WebFontCandidate* b) {
        return ranges_cover_latin(a->rule.unicode_ranges) && !ranges_cover_latin(b->rule.unicode_ranges);
      });
      if (subsets.size() > kMaxWebFontSubsets) subsets.resize(kMaxWebFontSubsets);
      for (const WebFontCandidate* c : subsets) selection.push_back(*c);
    }
  }
  if (selection.size() > kMaxWebFontRules) selection.resize(kMaxWebFontRules);
  return selection;
}

bool skipped_by_format(const css::FontFaceSource& source) {
  if (source.format && source.format->find("embedded-opentype") != std::string::npos) return true;
  const std::string lower = base::to_ascii_lower(source.url);
  return lower.ends_with(".eot") || lower.ends_with(".svg");
}

// The source's bytes as a plain font file, or none.
std::optional<std::vector<uint8_t>> fetch_font_source(const WebFontCandidate& c, const css::FontFaceSource& source,
                                                      const std::optional<url::Url>& base, bool allow_network,
                                                      WebFontNetwork* network) {
  std::optional<url::Url> url = url::parse(source.url, base);
  if (!url && base) url = url::parse(source.url);
  if (!url) return std::nullopt;
  const std::string text = url->serialize();
  if (!text.starts_with("data:") && !text.starts_with("file:") && !allow_network) return std::nullopt;
  std::optional<std::vector<uint8_t>> bytes =
      network ? fetch_image(*url, network->jar, network->cache, network->referrer, network->local_files)
              : fetch_image(*url, std::nullopt, !allow_network);
  if (bytes && network) {
    const FetchScope scope{std::nullopt, network->local_files, network->budget};
    if (!keep_body(scope, bytes->size())) bytes.reset();
  }
  if (!bytes) {
    font_debug_line("webfont fetch failed: " + base::debug_quoted(c.key) + " " + text);
    return std::nullopt;
  }
  const auto kind = media::sniff_font_container(*bytes);
  if (!kind) return std::nullopt;
  if (*kind == "woff") {
    auto sfnt = media::woff1_to_sfnt(*bytes);
    if (!sfnt) return std::nullopt;
    return std::move(*sfnt);
  }
  if (*kind == "woff2") {
    auto sfnt = media::woff2_to_sfnt(*bytes);
    if (!sfnt) {
      font_debug_line("webfont woff2 failed: " + base::debug_quoted(c.key) + ": " + sfnt.error());
      return std::nullopt;
    }
    return std::move(*sfnt);
  }
  return bytes;
}

struct LoadedWebFace {
  WebFontFace face;
  bool covers_latin = false;
  bool has_latin = false;
};

void append_loaded(std::vector<LoadedWebFace>& out, const WebFontCandidate& c, paint::FontFace face, uint16_t weight) {
  LoadedWebFace loaded{WebFontFace{c.key, c.rule.unicode_ranges, std::move(face), weight, c.italic},
                       ranges_cover_latin(c.rule.unicode_ranges), false};
  loaded.has_latin = face_has_latin(loaded.face.face);
  out.push_back(std::move(loaded));
}

// The instances of a font with a weight axis at the standard weights inside
// it; false when none was made.
bool append_weight_instances(std::vector<LoadedWebFace>& out, const WebFontCandidate& c,
                             const std::vector<uint8_t>& font, const css::FontFaceSource& source) {
  const auto axis = find_variation_axis(font, font_tag("wght"));
  if (!axis) return false;
  size_t count = 0;
  for (uint16_t w : kStandardWeights) {
    if (!(static_cast<float>(w) >= axis->minimum - 0.5f && static_cast<float>(w) <= axis->maximum + 0.5f)) continue;
    const std::string name = "wf:" + c.key + ":" + (c.italic ? "true" : "false") + ":wght:" + std::to_string(w);
    const AxisRequest request{"wght", static_cast<float>(w)};
    auto instance = instance_variable_font_cached(name, font, std::span(&request, 1));
    if (!instance) continue;
    auto face = paint::FontFace::from_bytes(std::move(*instance));
    if (!face) continue;
    append_loaded(out, c, std::move(*face), w);
    ++count;
  }
  if (count == 0) return false;
  font_debug_line("webfont VARIABLE " + base::debug_quoted(c.key) + ": instanced " + std::to_string(count) +
                  " wght buckets in [" + base::format_f32(axis->minimum) + "," + base::format_f32(axis->maximum) +
                  "] from " + source.url);
  return true;
}

bool load_candidate_source(std::vector<LoadedWebFace>& out, const WebFontCandidate& c,
                           const css::FontFaceSource& source, const std::optional<url::Url>& base, bool allow_network,
                           WebFontNetwork* network) {
  if (skipped_by_format(source)) return false;
  auto font = fetch_font_source(c, source, base, allow_network, network);
  if (!font) return false;
  if (append_weight_instances(out, c, *font, source)) return true;
  auto face = paint::FontFace::from_bytes(std::move(*font));
  if (!face) {
    font_debug_line("webfont parse failed: " + base::debug_quoted(c.key) + " from " + source.url + ": " +
                    face.error());
    return false;
  }
  const bool latin = face_has_latin(*face);
  font_debug_line("webfont loaded: " + base::debug_quoted(c.key) + " style=" + c.rule.style +
                  " weight=" + std::to_string(c.rule.weight) + " latin=" + (latin ? "true" : "false") +
                  " ranges=" + std::to_string(c.rule.unicode_ranges.size()) + " from " + source.url);
  append_loaded(out, c, std::move(*face), c.weight);
  return true;
}

std::vector<WebFontFace> load_selected_web_fonts(std::string_view style_text, const std::optional<url::Url>& base,
                                                 bool allow_network, WebFontNetwork* network) {
  std::vector<LoadedWebFace> loaded;
  for (const WebFontCandidate& c : selected_candidates(css::parse_font_face(style_text))) {
    for (const css::FontFaceSource& source : c.rule.sources)
      if (load_candidate_source(loaded, c, source, base, allow_network, network)) break;
  }
  std::stable_sort(loaded.begin(), loaded.end(), [](const LoadedWebFace& a, const LoadedWebFace& b) {
    if (a.covers_latin != b.covers_latin) return a.covers_latin;
    return a.has_latin && !b.has_latin;
  });
  std::vector<WebFontFace> out;
  out.reserve(loaded.size());
  for (LoadedWebFace& f : loaded) out.push_back(std::move(f.face));
  return out;
}

}  // namespace

std::vector<css::FontFaceRule> select_web_font_rules(std::vector<css::FontFaceRule> rules) {
  std::vector<css::FontFaceRule> out;
  for (WebFontCandidate& c : selected_candidates(std::move(rules))) out.push_back(std::move(c.rule));
  return out;
}

std::vector<WebFontFace> load_web_fonts(std::string_view style_text, const std::optional<url::Url>& base,
                                        bool allow_network) {
  return load_selected_web_fonts(style_text, base, allow_network, nullptr);
}

std::vector<WebFontFace> load_web_fonts(std::string_view style_text, const std::optional<url::Url>& base,
                                        WebFontNetwork& network) {
  return load_selected_web_fonts(style_text, base, true, &network);
}

}  // namespace shot
