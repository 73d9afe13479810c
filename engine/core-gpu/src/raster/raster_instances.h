#pragma once
// The instance records of the raster kinds, as the shaders read them: little-
// endian f32 values, one float32x4 attribute per 16 bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "paint/display_item.h"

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
// The record of a polygon, its points appended to `points`.
PolygonInstance polygon_instance(const paint::Polygon& polygon, std::vector<PointRecord>& points);

}  // namespace gpu
