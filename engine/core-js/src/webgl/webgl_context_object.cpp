// The context object: its property list (id, class tag, drawing-buffer size,
// the constants, the methods in a fixed order), the canvas element's
// getContext, the stand-in canvas and the element-image seam.
#include <string>
#include <utility>

#include "base/ascii.h"
#include "js/builtins.h"
#include "js/gl.h"
#include "js/webgl.h"
#include "js/canvas2d.h"
#include "js/webgl_constants.h"
#include "webgl/webgl_arguments.h"
#include "webgl/webgl_natives.h"

namespace js {

namespace {

struct WebglMethod {
  std::string_view name;
  NativeFn fn;
};

// The methods in property order.
constinit const WebglMethod kWebglMethods[] = {
    {"viewport", webgl_viewport},
    {"clearColor", webgl_clear_color},
    {"clear", webgl_u32_native<gl_clear>},
    {"enable", webgl_u32_native<gl_enable>},
    {"disable", webgl_u32_native<gl_disable>},
    {"depthFunc", webgl_u32_native<gl_depth_func>},
    {"depthMask", webgl_depth_mask},
    {"clearDepth", webgl_clear_depth},
    {"createBuffer", webgl_create_native<gl_create_buffer>},
    {"bindBuffer", webgl_u32_pair_native<gl_bind_buffer>},
    {"bufferData", webgl_buffer_data},
    {"createShader", webgl_create_shader},
    {"shaderSource", webgl_shader_source},
    {"compileShader", webgl_u32_native<gl_compile_shader>},
    {"getShaderParameter", webgl_get_shader_parameter},
    {"getShaderInfoLog", webgl_get_shader_info_log},
    {"createProgram", webgl_create_native<gl_create_program>},
    {"attachShader", webgl_u32_pair_native<gl_attach_shader>},
    {"linkProgram", webgl_u32_native<gl_link_program>},
    {"getProgramParameter", webgl_get_program_parameter},
    {"getProgramInfoLog", webgl_get_program_info_log},
    {"useProgram", webgl_u32_native<gl_use_program>},
    {"getAttribLocation", webgl_get_attrib_location},
    {"getUniformLocation", webgl_get_uniform_location},
    {"enableVertexAttribArray", webgl_u32_native<gl_enable_vertex_attrib>},
    {"disableVertexAttribArray", webgl_u32_native<gl_disable_vertex_attrib>},
    {"vertexAttribPointer", webgl_vertex_attrib_pointer},
    {"uniform1f", webgl_uniform1f},
    {"uniform2f", webgl_uniform2f},
    {"uniform3f", webgl_uniform3f},
    {"uniform4f", webgl_uniform4f},
    {"uniform1i", webgl_uniform1i},
    {"uniform2i", webgl_uniform2f},
    {"uniform1fv", webgl_uniform_fv},
    {"uniform2fv", webgl_uniform_fv},
    {"uniform3fv", webgl_uniform_fv},
    {"uniform4fv", webgl_uniform_fv},
    {"uniformMatrix2fv", webgl_uniform_matrix_fv},
    {"uniformMatrix3fv", webgl_uniform_matrix_fv},
    {"uniformMatrix4fv", webgl_uniform_matrix_fv},
    {"drawArrays", webgl_draw_arrays},
    {"drawElements", webgl_draw_elements},
    {"createTexture", webgl_create_native<gl_create_texture>},
    {"activeTexture", webgl_u32_native<gl_active_texture>},
    {"bindTexture", webgl_u32_pair_native<gl_bind_texture>},
    {"texParameteri", webgl_u32_pair_native<gl_tex_parameter, 1, 2>},
    {"texImage2D", webgl_tex_image_2d},
    {"createFramebuffer", webgl_create_native<gl_create_framebuffer>},
    {"bindFramebuffer", webgl_u32_native<gl_bind_framebuffer, 1>},
    {"framebufferTexture2D", webgl_u32_native<gl_framebuffer_texture_2d, 3>},
    {"deleteFramebuffer", webgl_u32_native<gl_delete_framebuffer>},
    {"checkFramebufferStatus", webgl_check_framebuffer_status},
    {"readPixels", webgl_read_pixels},
    {"getError", webgl_get_error},
    {"getParameter", webgl_get_parameter},
    {"getExtension", webgl_answer_null},
    {"getSupportedExtensions", webgl_answer_empty_array},
    {"getContextAttributes", webgl_get_context_attributes},
    {"isContextLost", webgl_answer_false},
    // Accepted and ignored: the renderer has one fixed blend, no stencil,
    // scissor, culling or mipmaps, and deletes only framebuffers.
    {"deleteBuffer", noop_native},
    {"deleteShader", noop_native},
    {"deleteProgram", noop_native},
    {"deleteTexture", noop_native},
    {"deleteRenderbuffer", noop_native},
    {"blendFunc", noop_native},
    {"blendFuncSeparate", noop_native},
    {"blendEquation", noop_native},
    {"depthRange", noop_native},
    {"clearStencil", noop_native},
    {"colorMask", noop_native},
    {"cullFace", noop_native},
    {"frontFace", noop_native},
    {"lineWidth", noop_native},
    {"pixelStorei", noop_native},
    {"scissor", noop_native},
    {"flush", noop_native},
    {"finish", noop_native},
    {"texParameterf", noop_native},
    {"generateMipmap", noop_native},
    {"hint", noop_native},
    {"polygonOffset", noop_native},
    {"sampleCoverage", noop_native},
    {"stencilFunc", noop_native},
    {"stencilOp", noop_native},
    {"stencilMask", noop_native},
    {"validateProgram", noop_native},
    {"bindAttribLocation", noop_native},
    {"bindRenderbuffer", noop_native},
    {"vertexAttrib1f", noop_native},
    {"vertexAttrib2f", noop_native},
    {"vertexAttrib3f", noop_native},
    {"vertexAttrib4f", noop_native},
    {"createRenderbuffer", webgl_answer_one},
    {"texSubImage2D", noop_native},
    {"copyTexImage2D", noop_native},
    {"renderbufferStorage", noop_native},
};
// Adding or removing a table entry must change this count too, so the set of methods visible to
// scripts cannot shift unnoticed.
static_assert(std::size(kWebglMethods) == 96);

// Each thread has its own hook, so installing one affects only the calling thread; null selects
// the default in webgl_element_image.
thread_local WebglElementImageLookup t_webgl_element_image_lookup = nullptr;

// HTML's rules for parsing non-negative integers (HTML §2.3.4.1): leading
// ASCII white space, an optional "+", then digits; anything else is an
// error and gives the default. Values past the drawing-buffer range are
// kept only as far as a 64-bit count holds them.
uint64_t canvas_dimension(std::optional<std::string_view> attribute, uint64_t fallback) {
  // A missing attribute and one without leading digits both give the default, but "0" parses and
  // gives 0.
  if (!attribute) return fallback;
  std::string_view s = *attribute;
  size_t i = 0;
  while (i < s.size() && base::is_ascii_space(s[i])) ++i;
  if (i < s.size() && s[i] == '+') ++i;
  // Rejects "", "+", "-5" and "abc" alike, since none has a digit at this position.
  if (i >= s.size() || !base::is_ascii_digit(s[i])) return fallback;
  uint64_t v = 0;
  // Stops at the first non-digit and ignores the rest, so " +640px" gives 640.
  for (; i < s.size() && base::is_ascii_digit(s[i]); ++i) {
    const uint64_t digit = static_cast<uint64_t>(s[i] - '0');
    // Saturates instead of wrapping. The test is made before multiplying: with v =
    // 1844674407370955161 a digit 5 still fits and gives 2^64 - 1, while a digit 6 takes the
    // maximum. Once there, further digits leave v at the maximum.
    v = v > (~uint64_t{0} - digit) / 10 ? ~uint64_t{0} : v * 10 + digit;
  }
  return v;
}

// The sides are read from the receiver at call time, so a script that assigns width or height
// before calling getContext gets the new values. The receiver has no DOM node, hence the zero
// document and canvas keys.
Completion standin_canvas_get_context(const Value& self, const Value* args, size_t argc) {
  if (!is_webgl_context_type(webgl_arg(args, argc, 0).to_string())) return Completion::normal(Value::null());
  return Completion::normal(
      make_webgl_context(webgl_u64(get_member(self, "width")), webgl_u64(get_member(self, "height")), 0, 0));
}

}  // namespace

// The comparison is exact and case-sensitive: "WebGL" and "webgl2" are refused.
bool is_webgl_context_type(std::string_view type) { return type == "webgl" || type == "experimental-webgl"; }

// The key is the document's address. It does not keep the document alive and tells documents apart
// only while they exist.
uint64_t webgl_document_key(const dom::SharedDocument& doc) { return reinterpret_cast<uintptr_t>(doc.get()); }

// Document and canvas are passed through to the GL layer to identify the canvas; nothing here
// checks or limits the sides.
Value make_webgl_context(uint64_t width, uint64_t height, uint64_t document, uint64_t canvas) {
  const uint32_t id = gl_context_for_canvas(width, height, document, canvas);
  std::vector<std::pair<std::string_view, Value>> props;
  // The 4 covers the id, class tag and two drawing-buffer sides added below; the reservation
  // avoids regrowth while the tables are appended.
  props.reserve(4 + kWebglContextConstantCount + std::size(kWebglMethods));
  props.emplace_back("__glid", Value::number(id));
  props.emplace_back("__class__", Value::from_str("WebGLRenderingContext"));
  // These are plain numbers copied now, so a later change of the canvas attributes does not alter
  // them on this object. Sides above 2^53 may be rounded by the conversion to double.
  props.emplace_back("drawingBufferWidth", Value::number(static_cast<double>(width)));
  props.emplace_back("drawingBufferHeight", Value::number(static_cast<double>(height)));
  for (const WebglConstant& c : kWebglContextConstants) props.emplace_back(c.name, Value::number(c.value));
  for (const WebglMethod& m : kWebglMethods) props.emplace_back(m.name, Value::new_native(m.fn));
  return Value::object_from_iter(std::move(props));
}

// Answers null, not an exception, for a receiver that is no DOM value, an unsupported type or an
// element other than a canvas.
Completion native_canvas_get_context(const Value& self, const Value* args, size_t argc) {
  if (!self.is_heap_kind(HeapKind::Dom)) return Completion::normal(Value::null());
  const std::string type = webgl_arg(args, argc, 0).to_string();
  if (!is_webgl_context_type(type)) return Completion::normal(Value::null());
  const dom::SharedDocument& doc = self.dom_document();
  const size_t node = self.dom_node();
  uint64_t width = 0, height = 0;
  {
    // The borrow lives only in this block, so it has ended before the context is made.
    auto d = doc->borrow();
    if (d->tag(node) != "canvas") return Completion::normal(Value::null());
    // 300 by 150 is HTML's default canvas size; each side falls back on its own, so width="640"
    // alone gives 640 by 150.
    width = canvas_dimension(d->get_attribute(node, "width"), 300);
    height = canvas_dimension(d->get_attribute(node, "height"), 150);
  }
  return Completion::normal(make_webgl_context(width, height, webgl_document_key(doc), node));
}

// Width and height are ordinary properties here, which the getContext native reads back by name;
// renaming either breaks that link.
Value make_standin_canvas(uint64_t width, uint64_t height) {
  return Value::object_from_plain_pairs({{"width", Value::number(static_cast<double>(width))},
                                         {"height", Value::number(static_cast<double>(height))},
                                         {"getContext", Value::new_native(standin_canvas_get_context)}});
}

// Passing null restores the default lookup for this thread.
void set_webgl_element_image_lookup(WebglElementImageLookup lookup) { t_webgl_element_image_lookup = lookup; }

std::optional<WebglElementImage> webgl_element_image(const Value& element) {
  // Without a lookup of its own the thread takes the canvas pictures and
  // the registered page images.
  if (!t_webgl_element_image_lookup) return canvas_webgl_picture(element);
  return t_webgl_element_image_lookup(element);
}

}  // namespace js
