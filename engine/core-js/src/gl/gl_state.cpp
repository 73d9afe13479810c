// Fixed-function state: viewport, clear values, the two capabilities the
// renderer has (depth test and blending), the depth function and mask, and
// the program in use. Values are stored as given; unknown enums are ignored.
#include <algorithm>

#include "js/gl.h"
#include "js/webgl_constants.h"

namespace js {

namespace {

void set_capability(uint32_t id, uint32_t capability, bool on) {
  gl_with_context(id, [&](GlContext& ctx) {
    if (capability == kGlDepthTest) ctx.depth_test = on;
    else if (capability == kGlBlend) ctx.blend = on;
  });
}

}  // namespace

void gl_viewport(uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
  gl_with_context(id, [&](GlContext& ctx) {
    ctx.viewport[0] = x;
    ctx.viewport[1] = y;
    ctx.viewport[2] = width;
    ctx.viewport[3] = height;
  });
}

void gl_clear_color(uint32_t id, float r, float g, float b, float a) {
  gl_with_context(id, [&](GlContext& ctx) {
    ctx.clear_color[0] = r;
    ctx.clear_color[1] = g;
    ctx.clear_color[2] = b;
    ctx.clear_color[3] = a;
  });
}

void gl_enable(uint32_t id, uint32_t capability) { set_capability(id, capability, true); }
void gl_disable(uint32_t id, uint32_t capability) { set_capability(id, capability, false); }

void gl_depth_func(uint32_t id, uint32_t func) {
  gl_with_context(id, [&](GlContext& ctx) { ctx.depth_func = func; });
}

void gl_depth_mask(uint32_t id, bool flag) {
  gl_with_context(id, [&](GlContext& ctx) { ctx.depth_mask = flag; });
}

void gl_clear_depth(uint32_t id, float depth) {
  // std::clamp keeps a NaN as it is, as WebGL's clampf leaves it to the renderer.
  gl_with_context(id, [&](GlContext& ctx) { ctx.clear_depth = depth != depth ? depth : std::clamp(depth, 0.0f, 1.0f); });
}

void gl_use_program(uint32_t id, uint32_t program) {
  gl_with_context(id, [&](GlContext& ctx) { ctx.current_program = program; });
}

}  // namespace js
