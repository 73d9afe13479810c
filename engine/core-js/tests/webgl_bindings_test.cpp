// The WebGL context object from scripts: its identity answers and
// attributes, the argument rules of its natives, readback into typed
// arrays, the defaults of natives without a context, every native under
// hostile arguments, and canvas elements' getContext across page runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/gl.h"
#include "js/page_scripts.h"
#include "js/vm.h"
#include "js/webgl.h"
#include "js/webgl_constants.h"

namespace webgl_bindings_test {

struct CanvasRun {
  std::string outcome;  // the completion value's text, or the error
  std::function<void(js::GlContext&)> inspect;
};

// Runs a script whose global `canvas` is a W x H stand-in; then, on the same
// thread, hands the stand-in's context (if any) to `inspect`.
std::string run_with_canvas(const std::string& source, uint64_t width = 4, uint64_t height = 2,
                            const std::function<void(js::GlContext&)>& inspect = {}) {
  // An empty result can mean an empty completion value. A script that throws gives its error text
  // here, so a failed script shows up as a mismatch in the caller's EXPECT_EQ.
  std::string out;
  // The script and the later look at the context table share this one lambda, and `out` is filled
  // by reference, so the result is read only after the lambda has finished.
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::EvalOptions options;
    options.extra_globals = [&](js::Vm& vm) {
      // This replaces a global that already has the name `canvas`. The sizes are passed on as
      // asked, zero and oversized ones included, because some tests check how the context bounds
      // them.
      vm.globals.insert_or_assign(js::BindingKey("canvas"), js::make_standin_canvas(width, height));
    };
    js::EvalResult r = js::eval_in_fresh_realm(source, options);
    out = r.ok ? r.value.to_string() : r.error;
    // `inspect` runs once for each context in the table. If the script made none it never runs,
    // and the caller's variables keep their starting values; with several contexts, a callback
    // that assigns keeps the last one visited.
    if (inspect) {
      auto table = js::GL_CONTEXTS.borrow_mut();
      for (auto& [id, ctx] : *table) inspect(ctx);
    }
  });
  return out;
}

// Each source gets its own realm and a fresh 4 x 2 canvas, so no case sees state left by an
// earlier one. The source is printed on failure, as the cases have no names.
void expect_canvas_outcomes(const std::vector<std::pair<const char*, const char*>>& cases) {
  for (const auto& [source, want] : cases) EXPECT_EQ(run_with_canvas(source), want) << source;
}

// Prefix for scripts that need a context. It ends with a space and a closed statement, so test
// code can be appended directly.
constexpr const char* kContext = "var gl = canvas.getContext('webgl'); ";

// Array join writes null and undefined as empty text: ",," is three nulls, and the two commas
// after 36053 are two absent members, LUMINANCE_ALPHA and drawBuffers. A uniform location is the
// name's own text, so a call without arguments answers the string "undefined", which join shows in
// full. The key indexes split as 2 sizes, 81 constants (2 to 82) and 96 methods (83 to 178), 179
// in all; adding a constant or method shifts them.
TEST(WebglObject, IdentityAndCapabilities) {
  expect_canvas_outcomes({
      {"String(canvas.getContext('webgl'))", "[object WebGLRenderingContext]"},
      {"String(canvas.getContext('experimental-webgl'))", "[object WebGLRenderingContext]"},
      {"[canvas.getContext('webgl2'), canvas.getContext('2d'), canvas.getContext('WEBGL')].join()", ",,"},
      {"var gl = canvas.getContext('webgl'); [gl.getParameter(gl.VERSION), gl.getParameter(gl.VENDOR), "
       "gl.getParameter(gl.RENDERER), gl.getParameter(gl.SHADING_LANGUAGE_VERSION)].join('|')",
       "WebGL 1.0 (Ombrix software renderer)|Ombrix|Ombrix Software WebGL|WebGL GLSL ES 1.0 (Ombrix)"},
      // The unmasked queries are answered though no extension is given.
      {"var gl = canvas.getContext('webgl'); [gl.getParameter(37445), gl.getParameter(37446), "
       "gl.getExtension('WEBGL_debug_renderer_info'), gl.getSupportedExtensions().length, gl.isContextLost()].join('|')",
       "Ombrix|Ombrix Software WebGL||0|false"},
      // Answers that need no context, also on an object without one.
      {"var gl = canvas.getContext('webgl'); var p = gl.getParameter; [p.call({}, gl.MAX_TEXTURE_SIZE), "
       "p.call(null, gl.MAX_VERTEX_ATTRIBS), p(gl.MAX_VIEWPORT_DIMS), p(gl.VIEWPORT), p('7938')].join()",
       "4096,16,0,0,WebGL 1.0 (Ombrix software renderer)"},
      {"var gl = canvas.getContext('webgl'); var a = gl.getContextAttributes(), b = gl.getContextAttributes(); "
       "[a === b, Object.keys(a).join(), a.premultipliedAlpha, a.preserveDrawingBuffer, a.antialias].join('|')",
       "false|alpha,depth,stencil,antialias,premultipliedAlpha,preserveDrawingBuffer|true|false|false"},
      {"var gl = canvas.getContext('webgl'); [gl.checkFramebufferStatus(), gl.checkFramebufferStatus.call(1), "
       "gl.createRenderbuffer(), gl.createRenderbuffer(), gl.getUniformLocation(0, 'u_color'), "
       "gl.getUniformLocation(), typeof gl.getUniformLocation(1, null)].join()",
       "36053,36053,1,1,u_color,undefined,string"},
      // The hidden id and class tag stay out of listings; constants and
      // methods follow the two sizes, in order.
      {"var k = Object.keys(canvas.getContext('webgl')); [k.length, k[0], k[2], k[82], k[83], k[178], "
       "k.indexOf('__glid')].join()",
       "179,drawingBufferWidth,DEPTH_BUFFER_BIT,FRAMEBUFFER_COMPLETE,viewport,renderbufferStorage,-1"},
      {"var gl = canvas.getContext('webgl'); [gl.DEPTH_BUFFER_BIT, gl.COLOR_BUFFER_BIT, gl.TEXTURE0, "
       "gl.UNPACK_FLIP_Y_WEBGL, gl.FRAMEBUFFER_COMPLETE, gl.LUMINANCE_ALPHA, gl.drawBuffers].join()",
       "256,16384,33984,37440,36053,,"},
  });
}

TEST(WebglObject, ContextsPerCanvasAndDrawingBufferSizes) {
  // Two objects of one canvas share the context: a clear through one is
  // read back through the other.
  EXPECT_EQ(run_with_canvas("var a = canvas.getContext('webgl'), b = canvas.getContext('webgl'); "
                            "b.clearColor(1, 0, 0, 1); b.clear(b.COLOR_BUFFER_BIT); var px = new Uint8Array(4); "
                            "a.readPixels(0, 0, 1, 1, a.RGBA, a.UNSIGNED_BYTE, px); [a === b, Array.from(px)].join()"),
            "false,255,0,0,255");
  // The size reported is the canvas's as asked; the buffer keeps within bounds.
  uint64_t seen_width = 0;
  // Width and height are packed into one number for a single check. This works because the height
  // stays below 10000, so the two cannot overlap.
  EXPECT_EQ(run_with_canvas("var gl = canvas.getContext('webgl'); [gl.drawingBufferWidth, gl.drawingBufferHeight].join()",
                            0, 5000, [&](js::GlContext& ctx) { seen_width = ctx.width * 10000 + ctx.height; }),
            "0,5000");
  // The 0 x 5000 canvas gets a 1 x 4096 buffer: a zero side is raised to 1 and a long side is cut
  // to 4096. The script still reads 0 and 5000.
  EXPECT_EQ(seen_width, 10000u + 4096);
  // A later getContext after the canvas's width changed reports the new
  // width while the context keeps the old one.
  EXPECT_EQ(run_with_canvas("var a = canvas.getContext('webgl'); canvas.width = 1; "
                            "var b = canvas.getContext('webgl'); [a.drawingBufferWidth, b.drawingBufferWidth].join()",
                            4, 2, [&](js::GlContext& ctx) { seen_width = ctx.width; }),
            "4,1");
  EXPECT_EQ(seen_width, 4u);
}

TEST(WebglNatives, StateArgumentsFollowTheConversionRules) {
  // Starting value with a 1 x 1 size. If the script made no context, the checks below would run
  // against this untouched state.
  js::GlContext seen = js::GlContext::make(1, 1, 0, 0);
  // Copies the whole context out, so the checks can run after the engine thread's work is done.
  auto keep = [&](js::GlContext& ctx) { seen = ctx; };
  // Each argument is picked to hit one conversion: fractions, numeric text, overflow, NaN, an
  // object, an empty string and negative values.
  run_with_canvas(std::string(kContext) +
                      "gl.viewport(-5.9, '7', 1e20, NaN); gl.clearColor(2, -1, '0.5', {}); gl.depthFunc(-3); "
                      "gl.enable(gl.DEPTH_TEST); gl.enable(gl.BLEND); gl.disable(gl.BLEND); gl.enable(gl.CULL_FACE); "
                      "gl.depthMask(''); gl.clearDepth(5); gl.activeTexture(gl.TEXTURE0 + 3); gl.useProgram(4.7);",
                  4, 2, keep);
  // Viewport values are cut toward zero, not floored: -5.9 gives -5. Numeric text is converted,
  // 1e20 is held at the largest 32-bit signed value, and NaN becomes 0.
  EXPECT_EQ(seen.viewport[0], -5);
  EXPECT_EQ(seen.viewport[1], 7);
  EXPECT_EQ(seen.viewport[2], 2147483647);
  EXPECT_EQ(seen.viewport[3], 0);
  // The clear colour is stored as given, without clamping to 0..1. Limiting happens later when
  // pixels are written: the readback test clears with alpha 2 and reads 255.
  EXPECT_EQ(seen.clear_color[0], 2.0f);
  EXPECT_EQ(seen.clear_color[1], -1.0f);
  EXPECT_EQ(seen.clear_color[2], 0.5f);
  // The object argument converts to NaN. NaN is the one value that differs from itself, so
  // comparing the field with itself proves it.
  EXPECT_NE(seen.clear_color[3], seen.clear_color[3]);  // NaN stays NaN
  // A negative enum becomes 0; it does not wrap round to a large unsigned number.
  EXPECT_EQ(seen.depth_func, 0u);
  EXPECT_TRUE(seen.depth_test);
  EXPECT_FALSE(seen.blend);
  EXPECT_FALSE(seen.depth_mask);
  // Unlike the clear colour, the clear depth is clamped when it is set, so 5 is stored as 1.
  EXPECT_EQ(seen.clear_depth, 1.0f);
  // The field holds the unit's index counted from TEXTURE0, not the enum value passed in.
  EXPECT_EQ(seen.active_texture, 3u);
  // The script never created program 4. The id is cut from 4.7 and stored all the same, without an
  // error at this point.
  EXPECT_EQ(seen.current_program, 4u);
  // A script cannot name a context by writing its own "__glid".
  EXPECT_EQ(run_with_canvas(std::string(kContext) +
                            "var fake = {__glid: 1}; gl.clearColor.call(fake, 0, 0, 1, 1); gl.clear.call(fake, 16384); "
                            "var px = new Uint8Array(4); gl.readPixels(0, 0, 1, 1, 0, 0, px); Array.from(px).join()"),
            "0,0,0,0");
}

TEST(WebglNatives, ClearsAndReadback) {
  expect_canvas_outcomes({
      {"var gl = canvas.getContext('webgl'); gl.clearColor(1, 0.5, 0, 2); gl.clear(gl.COLOR_BUFFER_BIT); "
       "var px = new Uint8Array(8); gl.readPixels(-1, 0, 2, 1, gl.RGBA, gl.UNSIGNED_BYTE, px); Array.from(px).join()",
       "0,0,0,0,255,128,0,255"},
      // A Float32Array of 4 elements takes only its first 4 bytes.
      {"var gl = canvas.getContext('webgl'); gl.clearColor(1, 1, 1, 1); gl.clear(gl.COLOR_BUFFER_BIT); "
       "var f = new Float32Array(4); gl.readPixels(0, 0, 2, 2, 0, 0, f); "
       "var u = new Uint8Array(f.buffer); [u[3], u[4]].join()",
       "255,0"},
      // A view's offset is honoured, and a view shorter than the readback takes what fits.
      {"var gl = canvas.getContext('webgl'); gl.clearColor(0, 1, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT); "
       "var b = new ArrayBuffer(8); gl.readPixels(0, 0, 4, 2, 0, 0, new Uint8Array(b, 2, 5)); "
       "Array.from(new Uint8Array(b)).join()",
       "0,0,0,255,0,255,0,0"},
      {"var gl = canvas.getContext('webgl'); var a = [1, 2]; var r = [gl.readPixels(0, 0, 1, 1, 0, 0, null), "
       "gl.readPixels(0, 0, 1, 1, 0, 0, a), gl.readPixels(0, 0, 1, 1, 0, 0, new DataView(new ArrayBuffer(4))), "
       "gl.readPixels(0, 0, 1, 1)]; [r.join(), a.join()].join('|')",
       ",,,|1,2"},
      {"var gl = canvas.getContext('webgl'); var px = new Uint8Array([9, 9, 9, 9]); "
       "gl.readPixels(0, 0, -1, 1, 0, 0, px); gl.readPixels(0, 0, 0, 1, 0, 0, px); "
       "gl.readPixels.call({}, 0, 0, 1, 1, 0, 0, px); Array.from(px).join()",
       "9,9,9,9"},
      {"var gl = canvas.getContext('webgl'); var px = new Uint8Array(4); "
       "gl.readPixels(0, 0, 20000, 20000, 0, 0, px); [gl.getError(), gl.getError()].join()",
       "1285,0"},
  });
}

// Natives that return an id answer 0, attribute lookup answers -1, the info log is empty text and
// parameter queries answer false. In the second case the real context still reports no error and
// hands out buffer id 1, which shows that neither the detached draw nor the call with a made-up
// `__glid` reached it. Natives without a result show as empty text in the join.
TEST(WebglNatives, DetachedNativesAnswerTheirDefaults) {
  // Taken off the object, or called on objects without a context, the
  // natives do nothing and give their defaults.
  expect_canvas_outcomes({
      {"var gl = canvas.getContext('webgl'); var f = gl.createBuffer, g = gl.getAttribLocation, "
       "h = gl.getShaderInfoLog, e = gl.getError, t = gl.createTexture, fb = gl.createFramebuffer; "
       "[f(), g(1, 'a'), '[' + h(1) + ']', e(), t(), fb(), gl.getShaderParameter.call(undefined, 1, 0), "
       "gl.getProgramParameter.call(null, 1, 0), gl.createShader.call(5, 1)].join()",
       "0,-1,[],0,0,0,false,false,0"},
      {"var gl = canvas.getContext('webgl'); var d = gl.drawArrays; d(4, 0, 3); "
       "gl.createBuffer.call({__glid: 99}); [gl.getError(), gl.createBuffer()].join()",
       "0,1"},
      // Draws fail without a program in use; the first error waits for getError.
      {"var gl = canvas.getContext('webgl'); [gl.drawArrays(gl.TRIANGLES, 0, 3), "
       "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_SHORT, 0), gl.getError(), gl.getError()].join()",
       ",,1282,0"},
      {"var gl = canvas.getContext('webgl'); [gl.deleteBuffer(), gl.scissor(1, 2, 3, 4), gl.blendFunc(), "
       "gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, true), gl.uniform4f(null, 1, 2, 3, 4), gl.getError()].join()",
       ",,,,,0"},
  });
}

TEST(WebglNatives, BufferDataFromSourcesAndSizes) {
  struct BufferCase {
    // JavaScript source text, pasted in as the second argument of bufferData.
    const char* data;
    // The bytes the buffer must hold after the call under test.
    std::vector<uint8_t> want;
    uint32_t error;
  };
  // Numbers are sizes and give zeroed bytes: '3' converts to 3 and 2.9 is cut to 2, while -1, NaN
  // and Infinity give an empty store without an error. 1e300 is finite, so it counts as too large
  // instead. Typed arrays are copied as raw bytes in little-endian order: 258 is 0x0102 and gives
  // 2, 1. A subarray gives only its own part. A plain array is neither a size nor a byte source
  // and empties the store. 268435457 is 256 MiB plus one byte.
  const BufferCase cases[] = {
      {"16", std::vector<uint8_t>(16, 0), 0},
      {"'3'", std::vector<uint8_t>(3, 0), 0},
      {"2.9", std::vector<uint8_t>(2, 0), 0},
      {"-1", {}, 0},
      {"NaN", {}, 0},
      {"Infinity", {}, 0},
      {"0", {}, 0},
      {"null", {}, 0},
      {"new Uint16Array([1, 258])", {1, 0, 2, 1}, 0},
      {"new Uint8Array([5, 6, 7, 8]).subarray(1, 3)", {6, 7}, 0},
      {"new Uint8Array([5, 6, 7, 8]).buffer", {5, 6, 7, 8}, 0},
      {"new DataView(new Uint8Array([5, 6, 7]).buffer, 1)", {5, 6, 7}, 0},
      {"[1, 2]", {}, 0},
      // Past the 256 MiB bound: OUT_OF_MEMORY, the store as it was.
      {"268435457", {9}, js::kGlOutOfMemory},
      {"1e300", {9}, js::kGlOutOfMemory},
      {"new Uint8Array(268435457)", {9}, js::kGlOutOfMemory},
  };
  for (const BufferCase& c : cases) {
    std::vector<uint8_t> store;
    // No case expects 99, so a run in which the context was never inspected fails the check.
    uint32_t error = 99;
    // The buffer first receives the single byte 9. A refused upload therefore shows {9}, while one
    // accepted with size 0 shows an empty store.
    run_with_canvas(std::string(kContext) + "var b = gl.createBuffer(); gl.bindBuffer(gl.ARRAY_BUFFER, b); "
                        "gl.bufferData(gl.ARRAY_BUFFER, new Uint8Array([9]), gl.STATIC_DRAW); "
                        "gl.bufferData(gl.ARRAY_BUFFER, " + c.data + ", gl.STATIC_DRAW);",
                    4, 2, [&](js::GlContext& ctx) {
                      // Buffer ids start at 1 in a new context, so this is the one the script
                      // created.
                      store = ctx.buffers[1];
                      error = ctx.error;
                    });
    EXPECT_EQ(store, c.want) << c.data;
    EXPECT_EQ(error, c.error) << c.data;
  }
}

TEST(WebglNatives, TextureUploadsWidenToRgba) {
  struct TextureCase {
    // A whole texImage2D call, run after the texture has been given a 1 x 1 image of four 1 bytes.
    const char* call;
    uint64_t width, height;
    std::vector<uint8_t> want;
    // Defaults to no error, so only the refused uploads need to name one.
    uint32_t error = 0;
  };
  // Missing source bytes count as 0, but missing alpha is 255. RGB 2 x 1 needs 6 bytes; given 1,
  // 2, 3 it becomes 1, 2, 3, 255 and 0, 0, 0, 255. Format 6410 pairs grey with alpha: 7, 8, 9
  // becomes 7, 7, 7, 8 and then 9, 9, 9, 255. RGBA without data is zero throughout, alpha
  // included. RGBA data is kept byte for byte, so 6 bytes for one pixel stay 6, and code using
  // `pixels` must not assume width * height * 4 bytes. In the six-argument form an object supplies
  // width, height and data; an empty object gives a 0 x 0 image.
  const TextureCase cases[] = {
      {"gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB, 2, 1, 0, gl.RGB, gl.UNSIGNED_BYTE, new Uint8Array([1, 2, 3]))", 2, 1,
       {1, 2, 3, 255, 0, 0, 0, 255}},
      {"gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB, 1, 2, 0, gl.RGB, gl.UNSIGNED_BYTE, null)", 1, 2,
       {0, 0, 0, 255, 0, 0, 0, 255}},
      {"gl.texImage2D(gl.TEXTURE_2D, 0, gl.LUMINANCE, 2, 1, 0, gl.LUMINANCE, gl.UNSIGNED_BYTE, new Uint8Array([7]))", 2,
       1, {7, 7, 7, 255, 0, 0, 0, 255}},
      {"gl.texImage2D(gl.TEXTURE_2D, 0, 6410, 2, 1, 0, 6410, gl.UNSIGNED_BYTE, new Uint8Array([7, 8, 9]))", 2, 1,
       {7, 7, 7, 8, 9, 9, 9, 255}},
      {"gl.texImage2D(gl.TEXTURE_2D, 0, 6410, 1, 1, 0, 6410, gl.UNSIGNED_BYTE, new Uint8Array([7]))", 1, 1,
       {7, 7, 7, 255}},
      {"gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, null)", 1, 1, {0, 0, 0, 0}},
      {"gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(6).fill(3))", 1, 1,
       {3, 3, 3, 3, 3, 3}},
      {"gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, "
       "{width: 1, height: '1', data: new Uint8Array([4, 5, 6, 7])})",
       1, 1, {4, 5, 6, 7}},
      {"gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, {width: 1, height: 1})", 1, 1,
       {0, 0, 0, 0}},
      // Sides past MAX_TEXTURE_SIZE are INVALID_VALUE; the old image stays.
      {"gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB, 5000, 5000, 0, gl.RGB, gl.UNSIGNED_BYTE, null)", 1, 1, {1, 1, 1, 1},
       js::kGlInvalidValue},
      {"gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, {width: 1e30, height: 1})", 1, 1,
       {1, 1, 1, 1}, js::kGlInvalidValue},
      {"gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(268435457))", 1, 1,
       {1, 1, 1, 1}, js::kGlOutOfMemory},
      {"gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, {})", 0, 0, {}},
  };
  for (const TextureCase& c : cases) {
    js::GlTexture seen;
    uint32_t error = 99;
    run_with_canvas(std::string(kContext) + "var t = gl.createTexture(); gl.bindTexture(gl.TEXTURE_2D, t); "
                        "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, "
                        "new Uint8Array([1, 1, 1, 1])); " + c.call,
                    4, 2, [&](js::GlContext& ctx) {
                      // The first texture id in a new context is 1. The copy is needed because the
                      // context is not available outside this callback.
                      seen = ctx.textures[1];
                      error = ctx.error;
                    });
    // For the refused uploads these checks must still find the first image: 1 x 1 with four 1
    // bytes.
    EXPECT_EQ(seen.width, c.width) << c.call;
    EXPECT_EQ(seen.height, c.height) << c.call;
    EXPECT_EQ(seen.pixels, c.want) << c.call;
    EXPECT_EQ(error, c.error) << c.call;
  }
}

// The document's image registry answers for the images a page may read;
// here it knows only img elements.
std::optional<js::WebglElementImage> registered_img_picture(const js::Value& element) {
  const dom::SharedDocument& doc = element.dom_document();
  // An empty answer means the element has no picture to give, which is how the canvas source below
  // ends up with no upload.
  if (doc->borrow()->tag(element.dom_node()) != "img") return std::nullopt;
  // Four different byte values, so a swapped channel or a zero-filled upload would not match.
  return js::WebglElementImage{1, 1, {10, 20, 30, 40}};
}

TEST(WebglNatives, ElementSourcesUploadOnlyRegisteredPictures) {
  // Runs one page that uploads the element named by `source` and returns the texture's pixels, or
  // nullopt when no image was stored. An image of zero width counts as none.
  auto uploaded = [](const char* source, bool with_registry) {
    std::optional<std::vector<uint8_t>> pixels;
    base::run_with_stack(base::kEngineThreadStack, [&] {
      // The lookup must be in place before the page script runs, since the upload happens during
      // the script.
      if (with_registry) js::set_webgl_element_image_lookup(registered_img_picture);
      dom::SharedDocument doc =
          dom::make_shared_document(html::parse_document("<canvas id=c width=2 height=2></canvas><img id=i>"));
      const std::string script =
          std::string("var gl = document.getElementById('c').getContext('webgl'); var t = gl.createTexture(); "
                      "gl.bindTexture(gl.TEXTURE_2D, t); gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, "
                      "gl.UNSIGNED_BYTE, ") + source + ");";
      std::vector<js::PageScript> scripts{{std::nullopt, script}};
      // The returned Vm is held while the context table is read, and only then released.
      std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts);
      {
        // The inner braces end this borrow before the Vm is reset, so the table is not held while
        // the Vm is torn down.
        auto table = js::GL_CONTEXTS.borrow();
        for (const auto& [id, ctx] : *table)
          if (auto t = ctx.textures.find(1); t != ctx.textures.end() && t->second.width) pixels = t->second.pixels;
      }
      vm.reset();
      // Removes the lookup again, because the call with `with_registry` false relies on none being
      // set.
      js::set_webgl_element_image_lookup(nullptr);
    });
    return pixels;
  };
  EXPECT_EQ(uploaded("document.getElementById('i')", true), (std::vector<uint8_t>{10, 20, 30, 40}));
  // Not registered: nothing is uploaded, the texture keeps no image.
  EXPECT_EQ(uploaded("document.getElementById('c')", true), std::nullopt);
  // The same img element as in the first check; only the lookup is gone, so the picture can come
  // from nowhere else.
  EXPECT_EQ(uploaded("document.getElementById('i')", false), std::nullopt);
}

TEST(WebglNatives, FloatLists) {
  struct FloatCase {
    const char* source;
    std::vector<float> want;
  };
  // Buffers and views are read as raw 32-bit floats: the bytes 0, 0, 128, 63 are 0x3F800000 in
  // little-endian order, which is 1.0. Plain arrays are converted element by element instead, so
  // true gives 1, null gives 0, and 1e300 overflows to infinity. Other values give an empty list,
  // including text and an object that merely has a length.
  const FloatCase cases[] = {
      {"new Float32Array([1.5, -2, 3])", {1.5f, -2.0f, 3.0f}},
      {"new Uint8Array([0, 0, 128, 63, 1])", {1.0f}},  // the trailing byte is dropped
      {"new Float32Array([1, 2, 3, 4]).subarray(1, 3)", {2.0f, 3.0f}},
      {"new Float32Array([7, 8]).buffer", {7.0f, 8.0f}},
      {"['1', '2', true, null]", {1.0f, 2.0f, 1.0f, 0.0f}},
      {"[1e300, -1e300, 0.1]", {INFINITY, -INFINITY, 0.1f}},
      {"5", {}},
      {"'1,2'", {}},
      {"({length: 2, 0: 1, 1: 2})", {}},
  };
  for (const FloatCase& c : cases) {
    std::vector<float> got;
    base::run_with_stack(base::kEngineThreadStack, [&] {
      js::EvalResult r = js::eval_in_fresh_realm(c.source);
      // ASSERT_TRUE returns from this lambda only, not from the test. The failure is recorded,
      // `got` stays empty and the loop goes on with the next case.
      ASSERT_TRUE(r.ok) << r.error;
      // The conversion is done here because the script value `r` lives only inside the lambda.
      got = js::webgl_float_list(r.value);
    });
    EXPECT_EQ(got, c.want) << c.source;
  }
  // A Float64Array's bytes are reinterpreted, not converted: 2 doubles give 4 floats.
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::EvalResult r = js::eval_in_fresh_realm("new Float64Array([1, 2])");
    ASSERT_TRUE(r.ok);
    // 2 doubles take 16 bytes, and 16 / 4 is 4 floats. Only the count is checked, since the float
    // values are just halves of the doubles' bytes.
    EXPECT_EQ(js::webgl_float_list(r.value).size(), 4u);
  });
}

// The method names come from the object's own keys, so a newly added native is covered without
// listing it here. Each call has its own try block, so one throw does not hide the rest, and the
// failing pair is noted as name/index, with a "d" for the detached call. Before the final readback
// the script empties the error state and binds the default framebuffer, as the calls before it may
// have left either one changed.
TEST(WebglNatives, EveryNativeSurvivesHostileArguments) {
  // Each method, on the context and detached, with each argument list; no
  // call may throw, and the context must still answer afterwards.
  const std::string script = std::string(kContext) + R"(
    var kinds = [
      [], [undefined], [null, null, null, null, null, null, null, null, null],
      [1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300],
      [-1e300, -1, -2147483649, -4294967296, -Infinity, -0, -1, -1, -1],
      [NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN],
      [{}, [], {width: -1, height: NaN, data: 5}, 'x', Symbol.iterator, {}, {}, {}, {}],
      [gl.TEXTURE_2D, 0, gl.RGB, 4096, 4096, 0, gl.RGB, gl.UNSIGNED_BYTE, new Uint8Array(3)],
      [gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, canvas],
      [0, 0, 4096, 4096, 0, 0, new Float64Array(1)],
      [0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff, new Uint8Array(4), 1, 1],
      [gl, gl, gl, gl, gl, gl, gl, gl, gl],
    ];
    var names = Object.keys(gl).filter(function (k) { return typeof gl[k] === 'function'; });
    var thrown = [], calls = 0;
    for (var n = 0; n < names.length; n++) {
      for (var k = 0; k < kinds.length; k++) {
        try { gl[names[n]].apply(gl, kinds[k]); calls++; } catch (e) { thrown.push(names[n] + '/' + k); }
        try { gl[names[n]].apply(undefined, kinds[k]); calls++; } catch (e) { thrown.push(names[n] + '/d' + k); }
      }
    }
    while (gl.getError() !== 0) {}
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.clearColor(0, 0, 1, 1); gl.clear(gl.COLOR_BUFFER_BIT);
    var px = new Uint8Array(4); gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
    [names.length, calls, thrown.join(' '), Array.from(px).join()].join('|')
  )";
  // 96 methods times 12 argument lists times 2 ways of calling gives 2304. The empty third field
  // means nothing was thrown, and the last is an opaque blue pixel. Adding a native or an argument
  // list changes these counts.
  EXPECT_EQ(run_with_canvas(script), "96|2304||0,0,255,255");
}

// A page's canvas elements: getContext only on canvases, sized by their
// attributes, one context per canvas, a new table for each page run.
TEST(WebglCanvas, GetContextOnCanvasElements) {
  // Plain copies of what a page run produced, so they can be checked after the document and the Vm
  // are gone.
  struct PageOutcome {
    std::vector<std::string> lines;
    std::vector<js::GlCanvasImage> images;
    uint64_t document = 0;
  };
  auto run_page = [](const char* html, const char* script) {
    PageOutcome out;
    base::run_with_stack(base::kEngineThreadStack, [&] {
      // The page runs twice on one thread, and only the second run's results are kept. Contexts
      // left over from the first run would show as extra images.
      for (int run = 0; run < 2; ++run) {
        dom::SharedDocument doc = dom::make_shared_document(html::parse_document(html));
        std::vector<js::PageScript> scripts{{std::nullopt, script}};
        // Without this, the lines of both runs would add up and the checks for a single line would
        // fail.
        out.lines.clear();
        // The sink writes into the local `out` by reference, so it is removed below as soon as the
        // scripts have run.
        js::set_console_sink([&](uint8_t, std::string_view line) { out.lines.emplace_back(line); });
        std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts);
        js::set_console_sink(nullptr);
        // The image list is taken while the Vm is still alive; the reset comes only after both
        // reads.
        out.images = js::webgl_canvas_list();
        out.document = js::webgl_document_key(doc);
        vm.reset();
      }
    });
    return out;
  };
  // The width ' +8x' reads as 8: the leading space, the plus sign and the trailing text are
  // tolerated. Width 0 is valid and reported as 0, while the negative height falls back to the
  // default 150. Asking canvas `a` twice gives two different objects, and a div has no getContext,
  // not even through a borrowed call.
  PageOutcome page = run_page(
      "<canvas id=a width=' +8x' height=3></canvas><canvas id=b width=0 height=-4></canvas><div id=d></div>",
      "var a = document.getElementById('a'), b = document.getElementById('b'); "
      "var ga = a.getContext('webgl'), gb = b.getContext('experimental-webgl'), ga2 = a.getContext('webgl'); "
      "console.log([ga.drawingBufferWidth, ga.drawingBufferHeight, gb.drawingBufferWidth, gb.drawingBufferHeight, "
      "ga2 === ga, a.getContext('webgl2'), a.getContext('2d'), typeof document.getElementById('d').getContext, "
      "a.getContext.call(document.getElementById('d'), 'webgl')].join());"
      "ga.clearColor(1, 1, 1, 1); ga.clear(ga.COLOR_BUFFER_BIT);");
  ASSERT_EQ(page.lines.size(), 1u);
  EXPECT_EQ(page.lines[0], "8,3,0,150,false,,,undefined,");
  // The second run of the page had only its own two contexts, with new ids.
  ASSERT_EQ(page.images.size(), 2u);
  // The images are told apart by width, so the order of the list does not matter.
  for (const js::GlCanvasImage& image : page.images) {
    EXPECT_EQ(image.document, page.document);
    if (image.width == 8) {
      EXPECT_EQ(image.height, 3u);
      // The first byte is 255 because the script cleared this canvas to white.
      EXPECT_EQ(image.pixels[0], 255);
    } else {
      // Canvas `b` reported width 0 to the script, but its buffer is raised to 1 pixel.
      EXPECT_EQ(image.width, 1u);
      EXPECT_EQ(image.height, 150u);
    }
  }
  // Without attributes the canvas is 300 x 150. The first buffer id is 1 in the second run too, so
  // buffer ids start afresh with each context.
  PageOutcome ids = run_page("<canvas id=a></canvas>",
                             "var gl = document.getElementById('a').getContext('webgl'); "
                             "console.log(gl.drawingBufferWidth + 'x' + gl.drawingBufferHeight, gl.createBuffer());");
  EXPECT_EQ(ids.lines, (std::vector<std::string>{"300x150 1"}));
}

}  // namespace webgl_bindings_test
