// The thread's context table: records made per canvas of a document, the
// id counter, the reset at a page's start, the painter's copies and the
// pending-error slot.
#include <algorithm>
#include <new>
#include <utility>

#include "js/gl.h"
#include "js/webgl_constants.h"

namespace js {

// Keeps one record of GL state per canvas in a thread-local table and hands out copies of its
// pixels. gl_context_for_canvas finds or makes a record, and its id is what later calls pass to
// reach the state. The painter reads through webgl_canvas_list, which copies the pixels, or
// webgl_canvas_pictures, which shares a cached copy for as long as color_version stands still.
// Errors wait in one slot per context until gl_get_error takes them.
thread_local base::ThreadCell<GlContextTable> GL_CONTEXTS;
// Starts at 1 and is not rewound by gl_reset_contexts, so an id kept from before a reset does not
// match the contexts made next.
thread_local base::ThreadCell<uint32_t> NEXT_GL_ID(std::in_place, 1u);

namespace {

// A side of 0 becomes 1, so a 0 x 150 canvas gets a 1 x 150 buffer and never an empty one.
uint64_t clamp_drawing_buffer_side(uint64_t side) { return std::clamp<uint64_t>(side, 1, kGlMaxDrawingBufferSide); }

void copy_canvas_image(const GlContext& ctx, GlCanvasImage& image) {
  image.document = ctx.document;
  image.canvas = ctx.canvas;
  image.width = static_cast<uint32_t>(ctx.width);
  image.height = static_cast<uint32_t>(ctx.height);
  image.pixels.assign(ctx.color.begin(), ctx.color.end());
}

}  // namespace

GlContext GlContext::make(uint64_t width, uint64_t height, uint64_t document, uint64_t canvas) {
  GlContext ctx;
  ctx.document = document;
  ctx.canvas = canvas;
  ctx.width = clamp_drawing_buffer_side(width);
  ctx.height = clamp_drawing_buffer_side(height);
  try {
    ctx.color.assign(ctx.width * ctx.height * 4, 0);
    ctx.depth.assign(ctx.width * ctx.height, 1.0f);
  } catch (const std::bad_alloc&) {
    // The memory is not there: the context still works, on one pixel.
    ctx.width = ctx.height = 1;
    // The colour store may already have its full size when the depth allocation throws, so both
    // are set again to match the 1 x 1 size.
    ctx.color.assign(4, 0);
    ctx.depth.assign(1, 1.0f);
  }
  ctx.viewport[2] = static_cast<int32_t>(ctx.width);
  ctx.viewport[3] = static_cast<int32_t>(ctx.height);
  return ctx;
}

void gl_insert_context(uint32_t id, uint64_t width, uint64_t height, uint64_t document, uint64_t canvas) {
  auto table = GL_CONTEXTS.borrow_mut();
  table->insert_or_assign(id, GlContext::make(width, height, document, canvas));
}

uint32_t gl_context_for_canvas(uint64_t width, uint64_t height, uint64_t document, uint64_t canvas) {
  {
    auto table = GL_CONTEXTS.borrow();
    // A linear search by document and canvas; the borrow ends with this block, before
    // gl_insert_context borrows the table mutably.
    for (const auto& [id, ctx] : *table)
      if (ctx.document == document && ctx.canvas == canvas) return id;
  }
  uint32_t id = 0;
  {
    auto next = NEXT_GL_ID.borrow_mut();
    id = (*next)++;
  }
  gl_insert_context(id, width, height, document, canvas);
  return id;
}

void gl_reset_contexts() {
  GlContextTable gone;
  {
    auto table = GL_CONTEXTS.borrow_mut();
    // The old contexts are moved out under the borrow and destroyed when `gone` leaves scope,
    // after the borrow has ended.
    gone.swap(*table);
  }
}

std::vector<GlCanvasImage> webgl_canvas_list() {
  std::vector<GlCanvasImage> out;
  webgl_canvas_list_into(out);
  return out;
}

void webgl_canvas_list_into(std::vector<GlCanvasImage>& images) {
  auto table = GL_CONTEXTS.borrow();
  // Resizing keeps the existing elements, so a caller passing the same vector again lets assign
  // reuse their pixel storage.
  images.resize(table->size());
  size_t i = 0;
  for (const auto& [id, ctx] : *table) copy_canvas_image(ctx, images[i++]);
}

std::vector<GlCanvasImage> webgl_canvas_list(uint64_t document) {
  std::vector<GlCanvasImage> out;
  auto table = GL_CONTEXTS.borrow();
  for (const auto& [id, ctx] : *table)
    if (ctx.document == document) copy_canvas_image(ctx, out.emplace_back());
  return out;
}

std::vector<GlCanvasPicture> webgl_canvas_pictures(uint64_t document) {
  std::vector<GlCanvasPicture> out;
  auto table = GL_CONTEXTS.borrow_mut();
  for (auto& [id, ctx] : *table) {
    if (ctx.document != document) continue;
    if (!ctx.picture || ctx.picture_version != ctx.color_version) {
      // A picture only this context holds is the painter's no longer: the
      // older one first, so the newest stays for a painter still showing it.
      std::shared_ptr<std::vector<uint8_t>> into;
      if (ctx.previous_picture && ctx.previous_picture.use_count() == 1) into = std::move(ctx.previous_picture);
      else if (ctx.picture && ctx.picture.use_count() == 1) into = std::exchange(ctx.picture, nullptr);
      else into = std::make_shared<std::vector<uint8_t>>();
      // With a painter still holding picture A, version 2 goes into a new B and A becomes the
      // previous one. Once the painter lets go of A, version 3 is written into A's storage and B
      // becomes the previous one.
      into->assign(ctx.color.begin(), ctx.color.end());
      if (ctx.picture) ctx.previous_picture = std::move(ctx.picture);
      ctx.picture = std::move(into);
      ctx.picture_version = ctx.color_version;
    }
    out.push_back({ctx.canvas, static_cast<uint32_t>(ctx.width), static_cast<uint32_t>(ctx.height), ctx.picture});
  }
  return out;
}

void gl_note_error(GlContext& ctx, uint32_t code) {
  // The first error stays until it is read; later ones are dropped meanwhile.
  if (ctx.error == kGlNoError) ctx.error = code;
}

void gl_record_error_code(uint32_t id, uint32_t code) {
  gl_with_context(id, [&](GlContext& ctx) { gl_note_error(ctx, code); });
}

bool gl_record_error(uint32_t id) {
  return gl_with_context(id, [](GlContext& ctx) { gl_note_error(ctx, kGlInvalidOperation); });
}

uint32_t gl_get_error(uint32_t id) {
  uint32_t code = kGlNoError;
  // Reading also clears the slot, so a second call returns kGlNoError unless another error came
  // between.
  gl_with_context(id, [&](GlContext& ctx) { code = std::exchange(ctx.error, kGlNoError); });
  return code;
}

}  // namespace js
