// The GLSL interpreter's speed: one linked fragment shader of about thirty
// operations run once per fragment through one reused invocation record, as
// the rasteriser runs it (a 1024 x 768 quad is 786,432 runs). The binary
// replaces operator new to count allocations: after the first run none may
// happen (the allocations_per_run counter must read 0).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "js/glsl.h"

namespace {

thread_local uint64_t allocations = 0;

// About thirty operations: arithmetic, swizzles, built-ins and constructors.
constexpr const char* kProcedural = R"(
precision mediump float;
uniform float u_time;
uniform vec3 u_tint;
varying vec2 v_uv;
void main() {
  vec2 p = v_uv * 2.0 - 1.0;
  float r = length(p);
  float w = sin(r * 10.0 - u_time);
  float s = fract((p.x + p.y) * 3.0 + u_time * 0.1);
  vec3 c = mix(vec3(0.1, 0.2, 0.5), u_tint, w * 0.5 + 0.5);
  c = c * (0.75 + 0.25 * s);
  float v = clamp(1.0 - r, 0.0, 1.0);
  if (v < 0.05) { c = vec3(0.0); }
  gl_FragColor = vec4(c * v, 1.0);
}
)";

struct Shader {
  js::GlslLinkedPtr linked;
  std::unique_ptr<js::GlslInvocation> inv;
  int32_t uv = -1;
};

Shader make_shader() {
  auto program = js::glsl_parse(kProcedural);
  if (!program) std::abort();
  auto linked = js::glsl_link(*program, js::GlslStage::Fragment);
  if (!linked) std::abort();
  Shader s;
  s.linked = std::move(*linked);
  s.inv = std::make_unique<js::GlslInvocation>(*s.linked);
  s.inv->bind_uniforms({{"u_time", js::GlslValue::of_float(1.5f)},
                        {"u_tint", js::GlslValue::vec({1.0f, 0.6f, 0.2f, 0.0f}, 3)}});
  s.inv->frag_coord = js::GlslValue::vec({0.5f, 0.5f, 0.5f, 1.0f}, 4);
  s.uv = s.inv->input_slot("v_uv");
  return s;
}

void BM_ProceduralFragment(benchmark::State& state) {
  Shader s = make_shader();
  js::GlslValue uv = js::GlslValue::vec({0, 0, 0, 0}, 2);
  uint64_t n = 0, first_run_done = 0, allocations_after_first = 0;
  for (auto _ : state) {
    // Coordinates of a 1024 x 768 quad, row by row.
    uv.f[0] = static_cast<float>(n % 1024) / 1024.0f;
    uv.f[1] = static_cast<float>((n / 1024) % 768) / 768.0f;
    s.inv->set_input(s.uv, uv);
    uint64_t before = allocations;
    auto r = js::glsl_run_main(*s.linked, *s.inv);
    if (!r) state.SkipWithError("the shader failed");
    if (first_run_done) allocations_after_first += allocations - before;
    first_run_done = 1;
    benchmark::DoNotOptimize(s.inv->frag_color);
    ++n;
  }
  state.SetItemsProcessed(static_cast<int64_t>(n));
  state.counters["allocations_per_run"] =
      n > 1 ? static_cast<double>(allocations_after_first) / static_cast<double>(n - 1) : 0.0;
}
BENCHMARK(BM_ProceduralFragment)->Iterations(1'000'000)->Unit(benchmark::kMillisecond);

void BM_ParseAndLink(benchmark::State& state) {
  for (auto _ : state) {
    auto program = js::glsl_parse(kProcedural);
    auto linked = js::glsl_link(*program, js::GlslStage::Fragment);
    benchmark::DoNotOptimize(linked);
  }
}
BENCHMARK(BM_ParseAndLink)->Unit(benchmark::kMicrosecond);

void* counted(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
