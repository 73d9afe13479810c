// Fragment programs run over spans of fragments against the same programs
// run one fragment at a time: a body wrapped in `if (true) { ... }` has a
// statement a span does not take, so it runs one by one, and both must give
// the same pixels, the same errors and the same step budget.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/thread.h"
#include "gl/gl_pipeline.h"
#include "gl/glsl_span.h"
#include "js/gl.h"
#include "js/glsl.h"
#include "js/webgl_constants.h"

namespace gl_span_test {

constexpr const char* kVertex =
    "attribute vec2 a_pos; varying vec2 v_uv;\n"
    "void main() { v_uv = a_pos * 0.5 + 0.5; gl_Position = vec4(a_pos, 0.0, 1.0); }";
constexpr const char* kHead = "precision mediump float; varying vec2 v_uv; uniform float u_time; uniform sampler2D u_tex;\n";

void on_thread(const std::function<void()>& body) { base::run_with_stack(4 << 20, body); }

std::string straight(const std::string& body) { return std::string(kHead) + "void main() {\n" + body + "\n}"; }
std::string one_by_one(const std::string& body) {
  return std::string(kHead) + "void main() {\nif (true) {\n" + body + "\n}\n}";
}

bool runs_in_spans(const std::string& source) {
  auto program = js::glsl_parse(source);
  if (!program) return false;
  auto linked = js::glsl_link(*program, js::GlslStage::Fragment);
  if (!linked) return false;
  js::GlslInvocation inv(**linked);
  return js::GlslSpan::for_program(**linked, inv) != nullptr;
}

struct Drawn {
  std::string result;
  std::vector<uint8_t> pixels;
};

// Two triangles over a target whose width is no multiple of the span, so
// rows end in partial spans; the draw's result and every pixel.
Drawn draw(const std::string& fragment, uint64_t budget = js::kGlDrawStepBudget, int w = 37, int h = 23) {
  js::gl_reset_contexts();
  const uint32_t id = js::gl_context_for_canvas(w, h, 0, 1);
  js::gl_viewport(id, 0, 0, w, h);
  const uint32_t p = *js::gl_create_program(id);
  for (auto [type, source] : {std::pair<uint32_t, std::string>{js::kGlVertexShader, kVertex},
                              std::pair<uint32_t, std::string>{js::kGlFragmentShader, fragment}}) {
    const uint32_t s = *js::gl_create_shader(id, type);
    js::gl_shader_source(id, s, source);
    js::gl_compile_shader(id, s);
    EXPECT_TRUE(js::gl_shader_compiled(id, s)) << js::gl_shader_info_log(id, s);
    js::gl_attach_shader(id, p, s);
  }
  js::gl_link_program(id, p);
  EXPECT_TRUE(js::gl_program_linked(id, p)) << js::gl_program_info_log(id, p);
  js::gl_use_program(id, p);
  js::gl_set_uniform(id, "u_time", {0.7f});
  const float quad[12] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  std::vector<uint8_t> bytes(sizeof quad);
  std::memcpy(bytes.data(), quad, sizeof quad);
  const uint32_t b = *js::gl_create_buffer(id);
  js::gl_bind_buffer(id, 0x8892, b);
  js::gl_buffer_data(id, 0x8892, std::move(bytes));
  js::gl_vertex_attrib_pointer(id, 0, 2, js::kGlFloat, false, 0, 0);
  js::gl_enable_vertex_attrib(id, 0);
  Drawn out{"ok", {}};
  js::gl_with_context(id, [&](js::GlContext& ctx) {
    ctx.draw_step_budget = budget;
    if (auto r = js::draw_arrays(ctx, js::kGlTriangles, 0, 6); !r) out.result = r.error();
  });
  out.pixels = *js::gl_read_pixels(id, 0, 0, w, h);
  return out;
}

TEST(GlSpan, SpansGiveThePixelsAndErrorsOfSingleRuns) {
  on_thread([] {
    const char* bodies[] = {
        // The procedural benchmark scene.
        "vec2 p = v_uv * 2.0 - 1.0; float d = length(p);\n"
        "float r = sin(d * 12.0 - u_time) * 0.5 + 0.5;\n"
        "float g = cos(p.x * 6.0 + u_time) * cos(p.y * 6.0) * 0.5 + 0.5;\n"
        "vec3 c = mix(vec3(r, g, 0.3), vec3(0.1, 0.2, 0.9), clamp(d - 0.5, 0.0, 1.0));\n"
        "gl_FragColor = vec4(c, 1.0);",
        // Typed locals keep their scalar type; a name is shadowed once declared.
        "int i = int(v_uv.x * 7.0); float f = float(i) / 7.0; i = 2.9; bool b = v_uv.y > 0.5;\n"
        "float u_time = float(b) * 0.5 + float(i) * 0.1;\n"
        "gl_FragColor = vec4(f, u_time, float(i) / 4.0, 1.0);",
        // Swizzles, negation, gl_FragCoord and gl_FragColor read back.
        "gl_FragColor = vec4(gl_FragCoord.xy / 40.0, gl_FragCoord.z, 1.0);\n"
        "gl_FragColor = gl_FragColor.yxzw * 0.5 + vec4(-v_uv.x, 0.25, 0.5, 0.5) - -vec4(v_uv.yx, 0.0, 0.0);",
        // The built-in families, and a declaration without a value.
        "vec2 q; q = v_uv * 3.0; vec3 n = normalize(vec3(v_uv - 0.5, 1.0));\n"
        "vec3 k = cross(n, vec3(0.0, 1.0, 0.0)) + reflect(n, vec3(0.0, 0.0, 1.0));\n"
        "float e = pow(v_uv.x, 2.2) + mod(v_uv.y * 5.0, 1.0) * step(0.5, v_uv.x) + dot(k, n);\n"
        "vec4 t = texture2D(u_tex, q) * vec4(fract(q), abs(sin(e * 3.0)), 1.0);\n"
        "gl_FragColor = vec4(min(t.xy, vec2(0.8)), max(floor(e * 4.0) / 8.0, 0.1), t.w * exp(-e));",
        // Errors a run reports: each stops the draw at its first fragment.
        "gl_FragColor = gl_FragColor * 0.5;",
        "mat2 m = mat2(v_uv.x, 1.0, 2.0); gl_FragColor = vec4(1.0);",
    };
    for (const char* body : bodies) {
      ASSERT_TRUE(runs_in_spans(straight(body))) << body;
      ASSERT_FALSE(runs_in_spans(one_by_one(body))) << body;
      const Drawn spans = draw(straight(body)), single = draw(one_by_one(body));
      EXPECT_EQ(spans.result, single.result) << body;
      EXPECT_TRUE(spans.pixels == single.pixels) << body;
      size_t lit = 0;
      for (size_t i = 3; i < spans.pixels.size(); i += 4) lit += spans.pixels[i] != 0;
      EXPECT_EQ(lit, spans.result == "ok" ? spans.pixels.size() / 4 : 0) << body << " " << spans.result;
    }
  });
}

// Programs with control flow, discards or user calls run one by one.
TEST(GlSpan, OnlyStraightLinePrograms) {
  const struct {
    const char* source;
    bool spans;
  } cases[] = {
      {"void main() { gl_FragColor = vec4(1.0); }", true},
      {"void main() { float x = 1.0; }", false},  // never writes gl_FragColor
      {"void main() { if (gl_FragCoord.x > 2.0) discard; gl_FragColor = vec4(1.0); }", false},
      {"void main() { float s = 0.0; for (int i = 0; i < 2; i++) { s += 1.0; } gl_FragColor = vec4(s); }", false},
      {"float f(float x) { return x; } void main() { gl_FragColor = vec4(f(1.0)); }", false},
      {"void main() { vec4 c = vec4(1.0); c.x = 0.5; gl_FragColor = c; }", false},
      {"void main() { float a[2]; gl_FragColor = vec4(1.0); }", false},
      {"void main() { gl_FragColor = vec4(1.0); gl_FragColor += vec4(0.5); }", false},
  };
  for (const auto& c : cases) EXPECT_EQ(runs_in_spans(c.source), c.spans) << c.source;
}

// The draw's budget stops a span draw at the same fragment as single runs:
// six vertex runs of two statements, then two statements per fragment.
TEST(GlSpan, StepBudgetStopsAtTheSameFragment) {
  on_thread([] {
    const std::string body = "float r = 1.0; gl_FragColor = vec4(r, 0.0, 0.0, 1.0);";
    ASSERT_TRUE(runs_in_spans(straight(body)));
    for (uint64_t fragments : {0, 31, 32, 100, 255}) {
      const Drawn d = draw(straight(body), 12 + 2 * fragments + 1, 16, 16);
      EXPECT_EQ(d.result, "shader step budget exceeded (runaway loop?)") << fragments;
      size_t red = 0;
      for (size_t i = 0; i < d.pixels.size(); i += 4) red += d.pixels[i] == 255;
      EXPECT_EQ(red, fragments);
    }
    EXPECT_EQ(draw(straight(body), 12 + 2 * 256, 16, 16).result, "ok");
  });
}

}  // namespace gl_span_test
