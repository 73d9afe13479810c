#include "paint/font_face.h"

#include <algorithm>
#include <cmath>
#include <bit>
#include <cstring>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_MULTIPLE_MASTERS_H
#include FT_TRUETYPE_TAGS_H

#include "base/file.h"
#include "ligature_substitution.h"
#include "pair_kerning.h"

namespace paint {

namespace {

// The calling thread's FreeType library; every face made on the thread holds
// a reference, so the library outlives its faces whatever the order of exit.
struct FreeTypeLibrary {
  FT_Library handle = nullptr;
  ~FreeTypeLibrary() {
    if (handle) FT_Done_FreeType(handle);
  }
};

std::shared_ptr<FreeTypeLibrary> thread_freetype() {
  thread_local std::shared_ptr<FreeTypeLibrary> library;
  if (!library) {
    auto made = std::make_shared<FreeTypeLibrary>();
    if (FT_Init_FreeType(&made->handle) != 0) {
      made->handle = nullptr;
      return nullptr;
    }
    library = std::move(made);
  }
  return library;
}

// Glyph bitmaps above this many pixels are not rendered: a hostile size must
// not make FreeType allocate gigabytes.
constexpr uint64_t kMaxGlyphPixels = uint64_t{1} << 26;
constexpr size_t kMaxCachedGlyphs = 4096;
// The largest pixel size FreeType takes (its sizes are 16-bit pixel counts).
constexpr float kMaxFreeTypeSize = 65535.0f;
// A 'GPOS' or 'GSUB' table larger than this is not read.
constexpr FT_ULong kMaxLayoutTableBytes = FT_ULong{16} << 20;
constexpr size_t kMaxCachedPairs = 1 << 16;

// A face's ascender, descender and line gap in font units.
struct FaceLineMetrics {
  std::optional<float> ascender, descender, line_gap;
};

}  // namespace

struct FontFace::Impl {
  std::shared_ptr<FreeTypeLibrary> library;
  FontFace::SharedBytes bytes;  // FreeType reads the face from these in place
  FT_Face face = nullptr;
  // The size last set on the face (26.6 units), so runs at one size set it once.
  FT_F26Dot6 size_26_6 = 0;
  // Rendered glyphs by ((phase << 30 | glyph) << 32 | size bits); a failed render is kept as
  // an entry with `drawable` false. Emptied when it reaches kMaxCachedGlyphs.
  struct CachedGlyph {
    GlyphBitmap bitmap;
    bool drawable = false;
  };
  std::unordered_map<uint64_t, CachedGlyph> cache;
  // The 'GPOS' pair kerning, read on the first kerning question; a face
  // whose 'GPOS' has no 'kern' lookups uses its 'kern' table instead, as
  // shapers do. Pairs already asked, by (left << 32 | right).
  std::optional<PairKerning> gpos_kerning;
  std::unordered_map<uint64_t, int32_t> pair_cache;
  // The 'GSUB' ligatures, read on the first ligature question.
  std::optional<LigatureSubstitution> gsub_ligatures;
  // The line metrics, read on the first question: line layout asks for
  // them at every word.
  std::optional<FaceLineMetrics> line_metrics;
  std::vector<uint8_t> layout_table(FT_ULong tag) const {
    std::vector<uint8_t> table;
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0 && length <= kMaxLayoutTableBytes) {
      table.resize(length);
      if (FT_Load_Sfnt_Table(face, tag, 0, table.data(), &length) != 0) table.clear();
    }
    return table;
  }
  const PairKerning& pair_kerning() {
    if (!gpos_kerning) gpos_kerning.emplace(layout_table(TTAG_GPOS));
    return *gpos_kerning;
  }
  const LigatureSubstitution& ligatures() {
    if (!gsub_ligatures) gsub_ligatures.emplace(layout_table(TTAG_GSUB));
    return *gsub_ligatures;
  }
  ~Impl() {
    if (face) FT_Done_Face(face);
  }
};

FontFace::FontFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FontFace::FontFace(FontFace&&) noexcept = default;
FontFace& FontFace::operator=(FontFace&&) noexcept = default;
FontFace::~FontFace() = default;

base::Result<FontFace> FontFace::from_file(const std::string& path) {
  auto bytes = base::read_file(path);
  if (!bytes) return base::fail(bytes.error());
  return from_bytes(std::vector<uint8_t>(bytes->begin(), bytes->end()));
}

base::Result<FontFace> FontFace::from_bytes(std::vector<uint8_t> bytes, uint32_t face_index) {
  return from_shared_bytes(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)), face_index);
}

base::Result<FontFace> FontFace::from_shared_bytes(SharedBytes bytes, uint32_t face_index) {
  // FreeType reads the upper 16 bits of the index as a named-instance number.
  if (!bytes || face_index > 0xffff) return base::fail("font: not a font file FreeType can read");
  auto impl = std::make_unique<Impl>();
  impl->library = thread_freetype();
  if (!impl->library) return base::fail("font: FreeType could not start");
  impl->bytes = std::move(bytes);
  if (FT_New_Memory_Face(impl->library->handle, impl->bytes->data(), static_cast<FT_Long>(impl->bytes->size()),
                         static_cast<FT_Long>(face_index), &impl->face) != 0) {
    impl->face = nullptr;
    return base::fail("font: not a font file FreeType can read");
  }
  if (FT_Select_Charmap(impl->face, FT_ENCODING_UNICODE) != 0 || impl->face->units_per_EM == 0)
    return base::fail("font: the face has no Unicode character map or no units per em");
  return FontFace(std::move(impl));
}

uint32_t FontFace::glyph_index(uint32_t ch) const {
  return static_cast<uint32_t>(FT_Get_Char_Index(impl_->face, ch));
}

bool FontFace::may_start_ligature(uint32_t glyph) const { return impl_->ligatures().may_start(glyph); }

std::pair<uint32_t, uint32_t> FontFace::ligature(std::span<const uint32_t> glyphs) const {
  const LigatureSubstitution::Result r = impl_->ligatures().apply(glyphs);
  return {r.glyph, r.length};
}

bool FontFace::has_kerning() const { return !impl_->pair_kerning().empty() || FT_HAS_KERNING(impl_->face); }

int32_t FontFace::kerning(uint32_t left_glyph, uint32_t right_glyph) const {
  const PairKerning& gpos = impl_->pair_kerning();
  if (!gpos.empty()) {
    const uint64_t key = uint64_t{left_glyph} << 32 | right_glyph;
    auto& cache = impl_->pair_cache;
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    if (cache.size() >= kMaxCachedPairs) cache.clear();
    const int32_t value = gpos.adjustment(left_glyph, right_glyph);
    cache.emplace(key, value);
    return value;
  }
  if (!FT_HAS_KERNING(impl_->face)) return 0;
  FT_Vector delta{0, 0};
  if (FT_Get_Kerning(impl_->face, left_glyph, right_glyph, FT_KERNING_UNSCALED, &delta) != 0) return 0;
  return static_cast<int32_t>(delta.x);
}

float FontFace::units_per_em() const { return static_cast<float>(impl_->face->units_per_EM); }

namespace {

// The line metrics of a face: the OS/2 typographic ascender, descender and
// line gap when its fsSelection sets USE_TYPO_METRICS (bit 7, as OpenType's
// OS/2 table defines it), else the 'hhea' ones.
FaceLineMetrics read_line_metrics(FT_Face face) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFFu && (os2->fsSelection & (1u << 7)) != 0)
    return {static_cast<float>(os2->sTypoAscender), static_cast<float>(os2->sTypoDescender),
            static_cast<float>(os2->sTypoLineGap)};
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  if (!hhea) return {};
  return {static_cast<float>(hhea->Ascender), static_cast<float>(hhea->Descender),
          static_cast<float>(hhea->Line_Gap)};
}

const FaceLineMetrics& cached_line_metrics(std::optional<FaceLineMetrics>& slot, FT_Face face) {
  if (!slot) slot = read_line_metrics(face);
  return *slot;
}

}  // namespace

std::optional<float> FontFace::ascender() const {
  return cached_line_metrics(impl_->line_metrics, impl_->face).ascender;
}

std::optional<float> FontFace::descender() const {
  return cached_line_metrics(impl_->line_metrics, impl_->face).descender;
}

std::optional<float> FontFace::line_gap() const {
  return cached_line_metrics(impl_->line_metrics, impl_->face).line_gap;
}

std::optional<Os2Fields> FontFace::os2() const {
  const auto* table = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(impl_->face, FT_SFNT_OS2));
  if (!table || table->version == 0xFFFFu) return std::nullopt;  // FreeType's mark of a missing table
  return Os2Fields{table->usWeightClass, table->fsSelection};
}

std::optional<float> FontFace::x_height() const {
  const auto* table = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(impl_->face, FT_SFNT_OS2));
  if (table && table->version != 0xFFFFu && table->version >= 2 && table->sxHeight > 0)
    return static_cast<float>(table->sxHeight);
  const FT_UInt x = FT_Get_Char_Index(impl_->face, 'x');
  if (x == 0 || FT_Load_Glyph(impl_->face, x, FT_LOAD_NO_SCALE) != 0) return std::nullopt;
  impl_->size_26_6 = 0;  // unscaled loading leaves the face's size unknown to the cache
  FT_GlyphSlot slot = impl_->face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return std::nullopt;
  FT_BBox box;
  FT_Outline_Get_CBox(&slot->outline, &box);
  if (box.yMax <= 0) return std::nullopt;
  return static_cast<float>(box.yMax);
}

std::optional<float> FontFace::average_char_width() const {
  const auto* table = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(impl_->face, FT_SFNT_OS2));
  if (!table || table->version == 0xFFFFu || table->xAvgCharWidth <= 0) return std::nullopt;
  return static_cast<float>(table->xAvgCharWidth);
}

float FontFace::bounding_box_width() const {
  const FT_BBox& box = impl_->face->bbox;
  return static_cast<float>(std::max<FT_Pos>(box.xMax - box.xMin, 0));
}

uint32_t FontFace::faces_in_file() const { return static_cast<uint32_t>(impl_->face->num_faces); }

uint32_t FontFace::glyph_count() const { return static_cast<uint32_t>(impl_->face->num_glyphs); }

namespace {

// FreeType's MM description of a variable face, freed with the library.
struct FaceMmVar {
  FT_Library library = nullptr;
  FT_MM_Var* var = nullptr;
  ~FaceMmVar() {
    if (var) FT_Done_MM_Var(library, var);
  }
};

float fixed_to_float(FT_Fixed v) { return static_cast<float>(static_cast<double>(v) / 65536.0); }

}  // namespace

std::vector<VariationAxis> FontFace::variation_axes() const {
  std::vector<VariationAxis> axes;
  if (!FT_HAS_MULTIPLE_MASTERS(impl_->face)) return axes;
  FaceMmVar mm{impl_->library->handle};
  if (FT_Get_MM_Var(impl_->face, &mm.var) != 0) return axes;
  for (FT_UInt i = 0; i < mm.var->num_axis; ++i) {
    const FT_Var_Axis& a = mm.var->axis[i];
    VariationAxis axis{static_cast<uint32_t>(a.tag), fixed_to_float(a.minimum), fixed_to_float(a.def),
                       fixed_to_float(a.maximum)};
    axis.minimum = std::min(axis.minimum, axis.default_value);
    axis.maximum = std::max(axis.maximum, axis.default_value);
    axes.push_back(axis);
  }
  return axes;
}

bool FontFace::set_variation(std::span<const std::pair<uint32_t, float>> values) {
  const std::vector<VariationAxis> axes = variation_axes();
  if (axes.empty()) return false;
  std::vector<FT_Fixed> coords(axes.size());
  if (FT_Get_Var_Design_Coordinates(impl_->face, static_cast<FT_UInt>(coords.size()), coords.data()) != 0) {
    for (size_t i = 0; i < axes.size(); ++i) coords[i] = std::lround(static_cast<double>(axes[i].default_value) * 65536.0);
  }
  for (const auto& [tag, value] : values) {
    for (size_t i = 0; i < axes.size(); ++i) {
      if (axes[i].tag != tag) continue;
      const float v = std::isfinite(value) ? std::clamp(value, axes[i].minimum, axes[i].maximum) : axes[i].default_value;
      coords[i] = std::lround(static_cast<double>(v) * 65536.0);
      break;
    }
  }
  impl_->size_26_6 = 0;
  impl_->cache.clear();
  return FT_Set_Var_Design_Coordinates(impl_->face, static_cast<FT_UInt>(coords.size()), coords.data()) == 0;
}

std::vector<float> FontFace::normalized_coordinates() const {
  const size_t count = variation_axes().size();
  std::vector<FT_Fixed> coords(count);
  std::vector<float> out(count, 0.0f);
  if (count == 0 || FT_Get_Var_Blend_Coordinates(impl_->face, static_cast<FT_UInt>(count), coords.data()) != 0)
    return out;
  // The 'gvar' and 'avar' tables carry coordinates as F2Dot14.
  for (size_t i = 0; i < count; ++i)
    out[i] = static_cast<float>(std::lround(static_cast<double>(coords[i]) / 4.0)) / 16384.0f;
  return out;
}

std::optional<int32_t> FontFace::unscaled_advance(uint32_t glyph) const {
  FT_Fixed units = 0;
  if (FT_Get_Advance(impl_->face, glyph, FT_LOAD_NO_SCALE, &units) != 0) return std::nullopt;
  return static_cast<int32_t>(units);
}

int glyph_phase(float pen) {
  const float biased = pen + 0.5f / kGlyphPhases;
  if (!std::isfinite(biased)) return 0;
  const float fraction = biased - std::floor(biased);
  return std::clamp(static_cast<int>(fraction * kGlyphPhases), 0, kGlyphPhases - 1);
}

float face_pixel_size(float size) {
  if (!(size > 0) || !(size <= kMaxFreeTypeSize)) return size;
  return static_cast<float>(std::floor(static_cast<double>(size) * 64.0) / 64.0);
}

bool FontFace::rasterize(uint32_t glyph, float size, GlyphBitmap& out, int phase) const {
  out = GlyphBitmap{};
  phase = std::clamp(phase, 0, kGlyphPhases - 1);
  if (!(size > 0) || !(size <= kMaxFreeTypeSize)) return false;
  FT_Face face = impl_->face;
  const auto size_26_6 = static_cast<FT_F26Dot6>(std::floor(static_cast<double>(size) * 64.0));
  if (size_26_6 < 1) return false;
  if (size_26_6 != impl_->size_26_6) {
    if (FT_Set_Char_Size(face, 0, size_26_6, 72, 72) != 0) {
      impl_->size_26_6 = 0;
      return false;
    }
    impl_->size_26_6 = size_26_6;
  }
  // Light hinting, as desktop browsers ask FreeType for it (the fontconfig
  // default "hintslight"): outlines snap to whole pixels vertically only, so
  // stems and serifs keep their design widths and advances stay unhinted.
  if (FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_LIGHT) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  const bool outline = slot->format == FT_GLYPH_FORMAT_OUTLINE;
  if (outline) {
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    const uint64_t w = static_cast<uint64_t>((box.xMax - box.xMin) / 64 + 2);
    const uint64_t h = static_cast<uint64_t>((box.yMax - box.yMin) / 64 + 2);
    if (w * h > kMaxGlyphPixels) return false;
    // Hinting moved points vertically only, so the shift keeps the hinted rows.
    if (phase != 0) FT_Outline_Translate(&slot->outline, 64 * phase / kGlyphPhases, 0);
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.rows != 0 && bm.width != 0) return false;
  // The unhinted advance from 'hmtx', scaled the way text is measured.
  FT_Fixed units = 0;
  if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &units) != 0) return false;
  out.advance = static_cast<float>(units) * face_pixel_size(size) / units_per_em();
  out.x_offset = outline ? glyph_phase_offset(phase) : 0.0f;
  out.xmin = slot->bitmap_left;
  out.ymin = slot->bitmap_top - static_cast<int32_t>(bm.rows);
  out.width = bm.width;
  out.height = bm.rows;
  out.coverage.resize(size_t{bm.width} * bm.rows);
  for (uint32_t row = 0; row < bm.rows; ++row) {
    const unsigned char* src = bm.pitch >= 0 ? bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch
                                             : bm.buffer + static_cast<ptrdiff_t>(bm.rows - 1 - row) * -bm.pitch;
    std::memcpy(out.coverage.data() + size_t{row} * bm.width, src, bm.width);
  }
  return true;
}

const GlyphBitmap* FontFace::cached_glyph(uint32_t glyph, float size, int phase) const {
  phase = std::clamp(phase, 0, kGlyphPhases - 1);
  // Glyph indices are 16-bit in every sfnt, so the phase fits above them.
  const uint64_t key = (uint64_t{glyph} | uint64_t(phase) << 30) << 32 | std::bit_cast<uint32_t>(size);
  auto it = impl_->cache.find(key);
  if (it == impl_->cache.end()) {
    if (impl_->cache.size() >= kMaxCachedGlyphs) impl_->cache.clear();
    Impl::CachedGlyph entry;
    entry.drawable = rasterize(glyph, size, entry.bitmap, phase);
    it = impl_->cache.emplace(key, std::move(entry)).first;
  }
  return it->second.drawable ? &it->second.bitmap : nullptr;
}

}  // namespace paint
