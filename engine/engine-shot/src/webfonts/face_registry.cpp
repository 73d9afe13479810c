// The faces list and face registry of one render: web fonts, then the system
// families the page names (with optical-size instances and tracking curves),
// then the generic families' bold and italic faces.
#include "shot/face_registry.h"

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "base/ascii.h"
#include "base/debug_quote.h"
#include "dom/document.h"
#include "fonts/font_debug.h"
#include "fonts/installed_families.h"
#include "shot/font_set.h"
#include "shot/varfont.h"

namespace shot {

namespace {

// Face ids are 16-bit; a faces list never grows past them.
constexpr size_t kMaxFaceIds = 65535;

struct GenericRow {
  std::string_view keyword;
  std::array<std::string_view, 2> families;  // the default set's candidates, in order
  uint16_t slot;
};

constexpr std::array<GenericRow, 3> kGenericRows = {{
    {"sans-serif", {"Liberation Sans", "DejaVu Sans"}, 0},
    {"monospace", {"DejaVu Sans Mono", "Liberation Mono"}, 1},
    {"serif", {"Liberation Serif", "DejaVu Serif"}, 2},
}};

// Process-wide, never emptied; the lock stays held while a family loads so a
// family loads once even when two threads ask at once.
struct CachedSystemFace {
  SystemFace face;
  std::optional<TrackingCurve> tracking;
  std::optional<AxisRange> optical_size;
};

// What a render needs of a face's file beyond the face, read once with it.
CachedSystemFace with_file_data(SystemFace face) {
  CachedSystemFace out{std::move(face), std::nullopt, std::nullopt};
  if (out.face.bytes) {
    out.tracking = read_tracking(*out.face.bytes);
    out.optical_size = find_variation_axis(*out.face.bytes, font_tag("opsz"));
  }
  return out;
}

struct FamilyFaceCache {
  std::mutex lock;
  std::map<std::string, std::vector<CachedSystemFace>, std::less<>> families;
};

FamilyFaceCache& system_family_cache() {
  static FamilyFaceCache cache;
  return cache;
}

FamilyFaceCache& generic_family_cache() {
  static FamilyFaceCache cache;
  return cache;
}

std::string cache_key(std::string_view root, std::string_view name) {
  std::string key(root);
  key += '\n';
  key += name;
  return key;
}

// The weights an installed variable face is instanced at beside its own:
// the semibold and bold pages ask for most. Any other weight matches the
// nearest face (CSS Fonts 4 §5.2); an instance costs milliseconds, so the
// axis is not cut at every standard weight.
constexpr std::array<uint16_t, 2> kInstancedWeights = {600, 700};

bool has_face(const std::vector<SystemFace>& faces, uint16_t weight, bool italic) {
  for (const SystemFace& f : faces)
    if (f.weight == weight && f.italic == italic) return true;
  return false;
}

// A variable face with a weight axis stands for its family's heavier faces
// too: static instances of it at kInstancedWeights that the family lacks.
void append_weight_instances(std::vector<SystemFace>& faces) {
  const size_t count = faces.size();
  for (size_t i = 0; i < count; ++i) {
    if (!faces[i].bytes || faces[i].index != 0) continue;
    const auto axis = find_variation_axis(*faces[i].bytes, font_tag("wght"));
    if (!axis) continue;
    for (uint16_t w : kInstancedWeights) {
      const bool italic = faces[i].italic;
      if (!(w >= axis->minimum - 0.5f && w <= axis->maximum + 0.5f) || has_face(faces, w, italic)) continue;
      const AxisRequest request{"wght", static_cast<float>(w)};
      const std::string key = "system:" + faces[i].path + ":wght:" + std::to_string(w);
      auto instance = instance_variable_font_cached(key, *faces[i].bytes, std::span(&request, 1));
      if (!instance) continue;
      SystemFace face{faces[i].path, std::make_shared<const std::vector<uint8_t>>(std::move(*instance)), 0, w, italic};
      if (face.open()) faces.push_back(std::move(face));
    }
  }
}

std::vector<SystemFace> load_table_family(std::string_view family, std::string_view root) {
  auto files = family_files(family, root);
  if (!files) files = installed_family_files(family, root);
  if (!files) return {};
  std::vector<SystemFace> faces = load_family_faces(*files);
  append_weight_instances(faces);
  return faces;
}

// Only names of the family table and of installed files are stored: any
// other name is a miss that costs nothing to redo, and storing it would let
// page CSS grow the map.
std::vector<CachedSystemFace> system_family_faces(std::string_view name, std::string_view root) {
  auto family = system_family_for(name);
  if (!family) family = installed_family_name(name, root);
  if (!family) return {};
  FamilyFaceCache& cache = system_family_cache();
  std::lock_guard guard(cache.lock);
  const std::string key = cache_key(root, name);
  auto it = cache.families.find(key);
  if (it == cache.families.end()) {
    std::vector<CachedSystemFace> faces;
    for (SystemFace& face : load_table_family(*family, root)) faces.push_back(with_file_data(std::move(face)));
    it = cache.families.emplace(key, std::move(faces)).first;
  }
  return it->second;
}

std::vector<CachedSystemFace> generic_family_faces(const GenericRow& row, std::string_view root) {
  FamilyFaceCache& cache = generic_family_cache();
  std::lock_guard guard(cache.lock);
  const std::string key = cache_key(root, row.keyword);
  auto it = cache.families.find(key);
  if (it == cache.families.end()) {
    std::vector<SystemFace> faces;
    for (std::string_view family : row.families) {
      faces = load_table_family(family, root);
      if (!faces.empty()) break;
    }
    std::vector<CachedSystemFace> kept;
    bool regular_seen = false;
    for (SystemFace& face : faces) {
      const bool regular = face.weight == 400 && !face.italic;
      if (regular && regular_seen) continue;
      regular_seen = regular_seen || regular;
      kept.push_back({std::move(face), std::nullopt, std::nullopt});
    }
    it = cache.families.emplace(key, std::move(kept)).first;
  }
  return it->second;
}

bool has_family_entry(const std::vector<FaceEntry>& entries, std::string_view family) {
  for (const FaceEntry& e : entries)
    if (e.family == family) return true;
  return false;
}

std::string face_key_text(std::string_view family, const SystemFace& face) {
  return std::string(family) + ":" + std::to_string(face.weight) + ":" + (face.italic ? "true" : "false");
}

layout::SizeCurve size_curve_for(const TrackingCurve& tracking, uint16_t face_id) {
  layout::SizeCurve curve;
  for (const auto& [size, value] : tracking.points) curve.points.emplace_back(size, static_cast<float>(value));
  curve.face_id = face_id;
  curve.divisor = static_cast<float>(tracking.units_per_em);
  return curve;
}

struct SizeData {
  std::vector<layout::SlotSizes> sizes;
  std::vector<layout::SizeCurve> curves;
};

// The optical-size instances of one face, made on one thread per size and
// appended in table order.
void append_optical_sizes(FacesList& faces, std::string_view key, const SystemFace& face, const AxisRange& axis,
                          uint16_t base_id, const std::optional<layout::SizeCurve>& curve, SizeData& data) {
  constexpr size_t kCount = std::size(kOpticalSizes);
  std::array<std::optional<std::vector<uint8_t>>, kCount> instances;
  {
    std::vector<std::jthread> workers;
    workers.reserve(kCount);
    for (size_t i = 0; i < kCount; ++i)
      workers.emplace_back([&, i] {
        instances[i] = instance_optical_size(key, face.bytes, kOpticalSizes[i], axis.minimum, axis.maximum).second;
      });
  }
  layout::SlotSizes slot{base_id, {}};
  for (size_t i = 0; i < kCount; ++i) {
    if (!instances[i] || faces.size() >= kMaxFaceIds) continue;
    auto parsed = paint::FontFace::from_bytes(std::move(*instances[i]));
    if (!parsed) continue;
    const auto id = static_cast<uint16_t>(faces.size());
    faces.push_back(std::move(*parsed));
    slot.sizes.emplace_back(kOpticalSizes[i], id);
    if (curve) {
      layout::SizeCurve copy = *curve;
      copy.face_id = id;
      data.curves.push_back(std::move(copy));
    }
  }
  if (!slot.sizes.empty()) data.sizes.push_back(std::move(slot));
}

void resolve_system_family(FacesList& faces, std::vector<FaceEntry>& entries, const std::string& name,
                           std::string_view root, SizeData& data) {
  for (const CachedSystemFace& cached : system_family_faces(name, root)) {
    const auto id = register_system_face(faces, entries, name, cached.face);
    if (id == kMaxFaceIds) continue;
    std::optional<layout::SizeCurve> curve;
    if (cached.tracking) {
      curve = size_curve_for(*cached.tracking, id);
      data.curves.push_back(*curve);
    }
    if (cached.optical_size)
      append_optical_sizes(faces, face_key_text(name, cached.face), cached.face, *cached.optical_size, id, curve, data);
  }
}

void resolve_generic_families(FacesList& faces, std::vector<FaceEntry>& entries, std::string_view root) {
  for (const GenericRow& row : kGenericRows) {
    if (has_family_entry(entries, row.keyword)) continue;
    for (const CachedSystemFace& cached : generic_family_faces(row, root)) {
      const SystemFace& face = cached.face;
      if (face.weight != 400 || face.italic) {
        register_system_face(faces, entries, row.keyword, face);
      } else {
        entries.push_back(FaceEntry{std::string(row.keyword), {}, row.slot, 400, 0});
      }
    }
  }
}

}  // namespace

std::vector<FaceEntry> install_web_faces(FacesList& faces, std::vector<WebFontFace> web) {
  std::vector<FaceEntry> entries;
  for (WebFontFace& w : web) {
    if (faces.size() >= kMaxFaceIds) break;
    FaceEntry entry;
    entry.family = std::move(w.family);
    for (const auto& [first, last] : w.ranges) entry.ranges.push_back({first, last});
    entry.face_id = static_cast<uint16_t>(faces.size());
    entry.weight = w.weight;
    entry.italic = w.italic ? 1 : 0;
    faces.push_back(std::move(w.face));
    entries.push_back(std::move(entry));
  }
  layout::install_font_registry(entries);
  // An earlier render's size data names face ids of its own faces list.
  layout::install_slot_sizes({});
  layout::install_size_curves({});
  return entries;
}

uint16_t register_system_face(FacesList& faces, std::vector<FaceEntry>& entries, std::string_view family,
                              const SystemFace& face) {
  if (faces.size() >= kMaxFaceIds) return kMaxFaceIds;
  auto parsed = face.open();
  if (!parsed) return kMaxFaceIds;
  const auto id = static_cast<uint16_t>(faces.size());
  faces.push_back(std::move(*parsed));
  entries.push_back(FaceEntry{std::string(family), {}, id, face.weight, static_cast<uint8_t>(face.italic ? 1 : 0)});
  return id;
}

void resolve_system_fonts(FacesList& faces, std::string_view css, std::vector<FaceEntry>& entries,
                          std::string_view root) {
  SizeData data;
  for (const std::string& name : scan_font_family_names(css)) {
    if (has_family_entry(entries, name)) continue;
    resolve_system_family(faces, entries, name, root, data);
  }
  // Both kinds are installed every time, empty ones too, so that no render
  // keeps size data naming another render's face ids.
  layout::install_slot_sizes(std::move(data.sizes));
  layout::install_size_curves(std::move(data.curves));
  if (faces.size() > 2) resolve_generic_families(faces, entries, root);
  if (font_debug_enabled())
    for (const FaceEntry& e : entries) font_debug_line(face_entry_line(e));
  layout::install_font_registry(entries);
}

std::string face_entry_line(const FaceEntry& entry) {
  return "face slot=" + std::to_string(entry.face_id) + " family=" + base::debug_quoted(entry.family) +
         " w=" + std::to_string(entry.weight) + " i=" + (entry.italic ? "true" : "false");
}

void collect_inline_font_styles(const dom::Document& doc, uint32_t node, std::string& text) {
  if (!doc.contains(node)) return;
  std::vector<dom::NodeId> order;
  doc.descendants(node, order);
  for (dom::NodeId id : order) {
    if (!doc.node(id).is_element()) continue;
    const auto style = doc.get_attribute(id, "style");
    if (!style) continue;
    const std::string lower = base::to_ascii_lower(*style);
    if (lower.find("font-family") == std::string::npos && lower.find("font:") == std::string::npos) continue;
    text += "x{";
    text += *style;
    text += "}\n";
  }
}

void warm_up_fonts() {
  auto faces = parse_font_set(load_font_set());
  if (!faces) return;
  std::vector<FaceEntry> entries;
  resolve_system_fonts(*faces, kDefaultFontSheet, entries);
}

}  // namespace shot
