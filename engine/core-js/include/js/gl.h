#pragma once
// The software WebGL core: one `GlContext` record per canvas with its drawing
// buffer, object tables and GL state, kept in the thread's context table, and
// the operations the WebGL natives run on it. Usable without a realm: every
// operation takes a context id, holds the table for its whole run and does
// nothing (giving its "none" result) when no context has that id.
//
// The state model is permissive, as WebGL 1.0 allows for a renderer that
// reports no extensions: handles are plain numbers, bindings are not
// validated, and an id naming no object makes its use do nothing. Errors go
// to one pending slot that getError reads and clears.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/thread_cell.h"
#include "js/glsl.h"

namespace js {

// Each side of a drawing buffer is kept within 1..kGlMaxDrawingBufferSide.
inline constexpr uint64_t kGlMaxDrawingBufferSide = 4096;
// Texture images are at most this wide and high (the MAX_TEXTURE_SIZE the
// context reports); a larger one is INVALID_VALUE.
inline constexpr uint64_t kGlMaxTextureSide = 4096;
// No buffer store, texture image or readback is larger; a larger one is
// OUT_OF_MEMORY and nothing is allocated.
inline constexpr uint64_t kGlMaxAllocationBytes = uint64_t{256} << 20;

struct GlTexture {
  std::vector<uint8_t> pixels;  // RGBA8, rows in upload order (row 0 first)
  uint64_t width = 0;
  uint64_t height = 0;
  uint32_t min_filter = 0x2601;  // LINEAR
  uint32_t mag_filter = 0x2601;
  uint32_t wrap_s = 0x2901;  // REPEAT
  uint32_t wrap_t = 0x2901;
};

struct GlFramebuffer {
  std::vector<float> depth;    // the framebuffer's own depth buffer
  uint32_t color_texture = 0;  // 0: none
};

// One shader object: its source, and the program of its last successful
// compile (shared, never changed, so a link takes it without a copy).
struct GlShader {
  std::string source;
  std::string info_log;
  std::shared_ptr<const GlslProgram> compiled;
  uint32_t shader_type = 0;  // as given to createShader
};

// A stage linked for drawing: the parsed program and its slot-resolved form.
struct GlLinkedStage {
  std::shared_ptr<const GlslProgram> program;
  std::shared_ptr<const GlslLinked> linked;
};

// One program object. Its uniform values belong to it: two programs that
// declare the same name keep their own values, as in GL.
struct GlProgram {
  std::vector<std::string> attribute_names;  // location i is the i-th name
  std::string info_log;
  std::optional<GlLinkedStage> vertex;    // from the last successful link
  std::optional<GlLinkedStage> fragment;
  std::optional<uint32_t> vertex_shader;  // attached shader ids
  std::optional<uint32_t> fragment_shader;
  bool linked = false;
  std::unordered_map<std::string, GlslValue> uniform_values;  // by location text
};

// The state of one vertex attribute index.
struct GlVertexAttrib {
  uint32_t buffer = 0;  // the array buffer bound when the pointer was set
  int32_t size = 0;     // components per vertex
  uint32_t type = 0;    // FLOAT, or BYTE .. UNSIGNED_SHORT (GL ES 2.0 §2.8)
  int32_t stride = 0;   // 0: tightly packed
  int32_t offset = 0;
  bool enabled = false;
  bool normalized = false;
};

// The statements every shader run of one draw may execute together (each
// run keeps its own bound, kGlslStepBudget, within it): a shader that loops
// close to the run bound on every fragment stops the draw instead of
// running for hours.
inline constexpr uint64_t kGlDrawStepBudget = 500'000'000;

// One canvas's context. The colour buffer is RGBA8, rows from the top of the
// picture down (GL window row 0 is the last row); depth has one value per
// pixel in the same order. Size, document and canvas never change.
struct GlContext {
  // A record of max(width, 1) x max(height, 1), each side at most
  // kGlMaxDrawingBufferSide, all colour bytes 0 and all depths 1.0.
  static GlContext make(uint64_t width, uint64_t height, uint64_t document, uint64_t canvas);

  std::vector<uint8_t> color;
  std::vector<float> depth;
  uint64_t width = 1;
  uint64_t height = 1;
  // The document (an opaque key; 0 for none) and canvas node it belongs to.
  uint64_t document = 0;
  uint64_t canvas = 0;

  std::unordered_map<uint32_t, std::vector<uint8_t>> buffers;
  std::unordered_map<uint32_t, GlTexture> textures;
  std::unordered_map<uint32_t, uint32_t> texture_units;  // unit index -> texture id
  std::unordered_map<uint32_t, GlFramebuffer> framebuffers;
  std::unordered_map<uint32_t, GlShader> shaders;
  std::unordered_map<uint32_t, GlProgram> programs;
  std::unordered_map<uint32_t, GlVertexAttrib> vertex_attribs;

  float clear_color[4] = {0, 0, 0, 0};
  int32_t viewport[4] = {0, 0, 1, 1};
  uint32_t next_buffer_id = 1;
  uint32_t array_buffer = 0;
  uint32_t element_array_buffer = 0;
  uint32_t current_program = 0;
  uint32_t next_texture_id = 1;
  uint32_t active_texture = 0;  // unit index, not the TEXTURE0-based enum
  uint32_t depth_func = 0x0201;  // LESS
  float clear_depth = 1.0f;
  uint32_t next_framebuffer_id = 1;
  uint32_t next_shader_id = 1;
  uint32_t next_program_id = 1;
  uint32_t framebuffer = 0;  // 0: the drawing buffer
  uint32_t error = 0;        // the pending error, 0 for none
  bool blend = false;
  bool depth_test = false;
  bool depth_mask = true;
  uint64_t draw_step_budget = kGlDrawStepBudget;  // per draw, over its vertex and fragment runs

  // Counts the writes into the colour buffer (clears and draws of the
  // drawing buffer): a picture taken at one count shows the buffer until the
  // next write.
  uint64_t color_version = 0;
  // The painter's last picture of the colour buffer, at `picture_version`, and
  // the one before it: a paint copies into whichever of the two no painter
  // holds any more (see `webgl_canvas_pictures`).
  std::shared_ptr<std::vector<uint8_t>> picture;
  std::shared_ptr<std::vector<uint8_t>> previous_picture;
  uint64_t picture_version = 0;
};

using GlContextTable = std::unordered_map<uint32_t, GlContext>;
// The thread's contexts by id. Emptied when a page run starts
// (`gl_reset_contexts`); ids keep counting.
extern thread_local base::ThreadCell<GlContextTable> GL_CONTEXTS;
// The next context id of the thread: 1 for the first, never reused.
extern thread_local base::ThreadCell<uint32_t> NEXT_GL_ID;

// Runs `op` on the context of `id` with the table held; false when there is
// no such context.
template <class Op>
bool gl_with_context(uint32_t id, Op&& op) {
  auto table = GL_CONTEXTS.borrow_mut();
  auto it = table->find(id);
  if (it == table->end()) return false;
  op(it->second);
  return true;
}

// ---- contexts ----

// The id of the context of a canvas of a document, made (with the next id)
// when there is none; an existing one keeps its size and state.
uint32_t gl_context_for_canvas(uint64_t width, uint64_t height, uint64_t document, uint64_t canvas);
// Inserts a new context under an id (replacing any there).
void gl_insert_context(uint32_t id, uint64_t width, uint64_t height, uint64_t document, uint64_t canvas);
// Drops every context of the thread (a new page starts); the id counter stays.
void gl_reset_contexts();

// One canvas's picture for the painter: a copy of its colour buffer.
struct GlCanvasImage {
  uint64_t document = 0;
  uint64_t canvas = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // width x height x 4, RGBA8, rows top down
};
// Every context of the thread, in no fixed order, each with a fresh copy;
// the table is released before it returns.
std::vector<GlCanvasImage> webgl_canvas_list();
// The same into a list the painter keeps between paints: its entries' pixel
// vectors are reused, so a repaint copies into memory already there.
void webgl_canvas_list_into(std::vector<GlCanvasImage>& images);
// Only the contexts of one document.
std::vector<GlCanvasImage> webgl_canvas_list(uint64_t document);

// One canvas's picture as the painting road holds it: shared, never written
// again once handed out.
struct GlCanvasPicture {
  uint64_t canvas = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  std::shared_ptr<const std::vector<uint8_t>> pixels;  // width x height x 4, RGBA8, rows top down
};
// The pictures of one document's contexts for a paint. A colour buffer that
// has not changed since its last picture gives that same picture, without a
// copy; a changed one is copied into the context's older picture when no
// painter holds that any more, so a page that redraws every frame copies into
// memory already there instead of fresh pages the kernel must fault in.
std::vector<GlCanvasPicture> webgl_canvas_pictures(uint64_t document);

// ---- objects ----

std::optional<uint32_t> gl_create_buffer(uint32_t id);
void gl_bind_buffer(uint32_t id, uint32_t target, uint32_t buffer);
// Replaces the store of the buffer bound to the target; a store over
// kGlMaxAllocationBytes is OUT_OF_MEMORY (see `gl_buffer_data_zeroed`).
void gl_buffer_data(uint32_t id, uint32_t target, std::vector<uint8_t> bytes);
// The same with `size` zero bytes, allocated only when the size is allowed.
void gl_buffer_data_zeroed(uint32_t id, uint32_t target, uint64_t size);
std::optional<uint32_t> gl_create_texture(uint32_t id);
void gl_active_texture(uint32_t id, uint32_t texture);
void gl_bind_texture(uint32_t id, uint32_t target, uint32_t texture);
void gl_tex_parameter(uint32_t id, uint32_t pname, uint32_t param);
// Gives the texture of the active unit a new image: the bytes, extended
// with zeros to width x height x 4 when shorter. Sides over
// kGlMaxTextureSide are INVALID_VALUE, more bytes than kGlMaxAllocationBytes
// OUT_OF_MEMORY; either leaves the texture as it was.
void gl_tex_image_2d(uint32_t id, std::vector<uint8_t> bytes, uint64_t width, uint64_t height);
std::optional<uint32_t> gl_create_framebuffer(uint32_t id);
void gl_bind_framebuffer(uint32_t id, uint32_t framebuffer);
void gl_framebuffer_texture_2d(uint32_t id, uint32_t texture);
void gl_delete_framebuffer(uint32_t id, uint32_t framebuffer);

// ---- state ----

void gl_viewport(uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
void gl_clear_color(uint32_t id, float r, float g, float b, float a);
void gl_enable(uint32_t id, uint32_t capability);
void gl_disable(uint32_t id, uint32_t capability);
void gl_depth_func(uint32_t id, uint32_t func);
void gl_depth_mask(uint32_t id, bool flag);
void gl_clear_depth(uint32_t id, float depth);
void gl_use_program(uint32_t id, uint32_t program);

// ---- pixels ----

// The byte a clear writes for one channel: clamped to [0, 1], times 255,
// rounded half up; NaN gives 0.
uint8_t gl_clear_channel_byte(float c);
void gl_clear(uint32_t id, uint32_t mask);
// The w x h rectangle at window (x, y) of the bound target, rows from window
// row y upwards, RGBA8; pixels outside the target are 0. Empty for a zero
// or negative size; none without a context or past kGlMaxAllocationBytes
// (which records OUT_OF_MEMORY).
std::optional<std::vector<uint8_t>> gl_read_pixels(uint32_t id, int32_t x, int32_t y, int32_t w, int32_t h);
// The same written straight into `out`: its first min(size, w x h x 4) bytes
// receive the rows; the count written (0 without a context or on an error).
uint64_t gl_read_pixels_into(uint32_t id, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* out, uint64_t size);

// ---- errors and draws ----

// The pending error, cleared; 0 without a context.
uint32_t gl_get_error(uint32_t id);
// Records INVALID_OPERATION when no error is pending; whether the context exists.
bool gl_record_error(uint32_t id);
// Records `code` when no error is pending (in a context already held, or by id).
void gl_note_error(GlContext& ctx, uint32_t code);
void gl_record_error_code(uint32_t id, uint32_t code);
// Draws through the program in use into the bound target. A failed draw
// records INVALID_OPERATION (its text is dropped); the text is what the
// draw_* entries below answer.
void gl_draw_arrays(uint32_t id, uint32_t mode, int32_t first, int32_t count);
void gl_draw_elements(uint32_t id, uint32_t mode, int32_t count, uint32_t type, int32_t offset);
// The same on a context already held: success or the failure text.
base::Result<void> draw_arrays(GlContext& ctx, uint32_t mode, int32_t first, int32_t count);
base::Result<void> draw_elements(GlContext& ctx, uint32_t mode, int32_t count, uint32_t type, int32_t offset);

// ---- shaders, programs, attributes and uniforms ----

inline constexpr std::string_view kGlLinkFailedText =
    "link failed: both a compiled vertex and fragment shader are required";

std::optional<uint32_t> gl_create_shader(uint32_t id, uint32_t type);
void gl_shader_source(uint32_t id, uint32_t shader, std::string source);
// Parses the source: the program on success, else the parser's text as the log.
void gl_compile_shader(uint32_t id, uint32_t shader);
bool gl_shader_compiled(uint32_t id, uint32_t shader);
std::string gl_shader_info_log(uint32_t id, uint32_t shader);
std::optional<uint32_t> gl_create_program(uint32_t id);
void gl_attach_shader(uint32_t id, uint32_t program, uint32_t shader);
// Links the attached compiled shaders; a failed link keeps the program's
// earlier stages and attribute names.
void gl_link_program(uint32_t id, uint32_t program);
bool gl_program_linked(uint32_t id, uint32_t program);
std::string gl_program_info_log(uint32_t id, uint32_t program);
int32_t gl_attrib_location(uint32_t id, uint32_t program, std::string_view name);
void gl_enable_vertex_attrib(uint32_t id, uint32_t index);
void gl_disable_vertex_attrib(uint32_t id, uint32_t index);
void gl_vertex_attrib_pointer(uint32_t id, uint32_t index, int32_t size, uint32_t type, bool normalized,
                              int32_t stride, int32_t offset);
// Sets a uniform of the program in use (nothing without one): 0 floats a
// Float 0, 2 to 4 a Vec, 9 and 16 a Mat3 and Mat4, any other count a Float
// of the first.
void gl_set_uniform(uint32_t id, std::string_view location, std::vector<float> values);
void gl_set_uniform_int(uint32_t id, std::string_view location, int32_t value);
// The value the uniform map of a program holds (for tests and tools).
std::optional<GlslValue> gl_uniform_value(uint32_t id, uint32_t program, std::string_view location);

}  // namespace js
