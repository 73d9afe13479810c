#pragma once
// The instance records of the raster kinds, as the shaders read them: little-
// endian f32 values, one float32x4 attribute per 16 bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "paint/display_item.h"
#include "paint/text_raster.h"

namespace gpu {

using Vec4 = std::array<float, 4>;

// The target size, (width, height, 0, 0).
struct ViewportUniform {
  Vec4 dims;
};
static_assert(sizeof(ViewportUniform) == 16);
ViewportUniform viewport_uniform(uint32_t width, uint32_t height);

struct BoxInstance {
  Vec4 rect, radius, color, params;  // params: (ring flag, ring inset, 0, 0)
};
static_assert(sizeof(BoxInstance) == 64);

struct ShadowInstance {
  Vec4 rect, radius, color, s0, krect, kradius;  // s0: (max(blur, 0.5), knockout flag, 0, 0)
};
static_assert(sizeof(ShadowInstance) == 96);

struct GradientInstance {
  Vec4 rect, radius, g0, g1;  // g0: (kind, angle, first stop, stop count)
};
static_assert(sizeof(GradientInstance) == 64);

struct GradientStopRecord {
  Vec4 pos, col;
};
static_assert(sizeof(GradientStopRecord) == 32);

struct ImageInstance {
  Vec4 rect, radius, dims, dst;  // dims: (image w, image h, trunc x, trunc y); dst: (trunc w, trunc h, 0, 0)
};
static_assert(sizeof(ImageInstance) == 64);

// One glyph placement: its bitmap's page rect, the run colour and
// (x, y, 0, 0), where the bitmap lies in the atlas of its batch.
struct GlyphInstance {
  Vec4 rect, color, atlas;
};
static_assert(sizeof(GlyphInstance) == 48);

// A layer through a rounded clip: the clip rect, its radii and the target size.
struct ClipInstance {
  Vec4 rect, radius, dims;
};
static_assert(sizeof(ClipInstance) == 48);

// A layer whose top-left pixel lies at page (x, y) through m = [a, b, c, d,
// e, f]: the linear part's inverse (d, −c, −b, a) / det, (e, f, layer width,
// layer height), the box of the layer's corners mapped by m, and (x, y, 0, 0).
struct XformInstance {
  Vec4 inv, tr, bbox, origin;
};
static_assert(sizeof(XformInstance) == 64);

// A layer through one colour filter: (op code, value, 0, 0) and the layer's
// place, (x, y, width, height) in whole page pixels.
struct FilterInstance {
  Vec4 op, dims;
};
static_assert(sizeof(FilterInstance) == 32);

// A layer whose top-left pixel lies at page (x, y) through a homography:
// the inverse's rows, the forward matrix's third row (the stage tests which
// side of the viewer a point lies on with it and needs no other forward
// row), and (layer width, layer height, x, y).
struct X3dInstance {
  Vec4 hi0, hi1, hi2, hf2, dims;
};
static_assert(sizeof(X3dInstance) == 80);

struct PolygonInstance {
  Vec4 pinfo, color, bbox;  // pinfo: (first point, point count, 0, 0)
};
static_assert(sizeof(PolygonInstance) == 48);

struct PointRecord {
  Vec4 xy;
};
static_assert(sizeof(PointRecord) == 16);

// The record of a SolidRect, RoundRect, RoundRing or Border; none for other items.
std::optional<BoxInstance> box_instance(const paint::DisplayItem& item);
// The record of an outer BoxShadow; none for inset shadows and other items.
std::optional<ShadowInstance> shadow_instance(const paint::DisplayItem& item);
// The record of a gradient, its stops appended to `stops`; none for other items.
std::optional<GradientInstance> gradient_instance(const paint::DisplayItem& item,
                                                  std::vector<GradientStopRecord>& stops);
// The record of an Image that draws anything; none otherwise.
std::optional<ImageInstance> image_instance(const paint::DisplayItem& item);
// The record of a glyph placement; none for an empty bitmap.
std::optional<GlyphInstance> glyph_instance(const paint::GlyphPlacement& glyph, uint32_t atlas_x = 0,
                                           uint32_t atlas_y = 0);
ClipInstance clip_instance(const paint::Rect& rect, const paint::Radii& radius, uint32_t width, uint32_t height);
// None when the matrix is near singular (|det| < 1e-6): nothing can be drawn.
std::optional<XformInstance> xform_instance(const std::array<float, 6>& m, uint32_t width, uint32_t height,
                                           float x = 0, float y = 0);
FilterInstance filter_instance(uint32_t op_code, float value, float x, float y, uint32_t width, uint32_t height);
X3dInstance x3d_instance(const std::array<float, 9>& h, const std::array<float, 9>& inverse, uint32_t width,
                         uint32_t height, float x = 0, float y = 0);

// The record of a polygon, its points appended to `points`.
PolygonInstance polygon_instance(const paint::Polygon& polygon, std::vector<PointRecord>& points);

}  // namespace gpu
