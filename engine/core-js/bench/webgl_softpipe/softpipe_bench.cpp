// The speed reference of the WebGL draw benchmarks: the same two scenes
// (webgl_scenes.h) through Mesa's off-screen GL on its softpipe driver, each
// draw timed to glFinish. Test-only: it links Debian's libOSMesa.
// The GL 2.0 entry points are declared, as libOSMesa exports them.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "../webgl_scenes.h"

namespace {

// An off-screen context of width x height drawing into `buffer`, with the
// scene's program in use and the full-screen triangles bound.
struct Scene {
  OSMesaContext ctx = nullptr;
  std::vector<uint8_t> buffer;
  GLuint program = 0;

  Scene(int width, int height, const char* fragment) : buffer(size_t(width) * height * 4) {
    ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!ctx || !OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, width, height)) return;
    program = glCreateProgram();
    for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, webgl_scenes::kVertexShader},
                                std::pair{GL_FRAGMENT_SHADER, fragment}}) {
      const GLuint s = glCreateShader(type);
      glShaderSource(s, 1, &source, nullptr);
      glCompileShader(s);
      glAttachShader(program, s);
    }
    glBindAttribLocation(program, 0, "a_pos");
    glLinkProgram(program);
    glUseProgram(program);
    GLuint b = 0;
    glGenBuffers(1, &b);
    glBindBuffer(GL_ARRAY_BUFFER, b);
    glBufferData(GL_ARRAY_BUFFER, sizeof webgl_scenes::kFullScreen, webgl_scenes::kFullScreen, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glViewport(0, 0, width, height);
  }
  ~Scene() {
    if (ctx) OSMesaDestroyContext(ctx);
  }
  bool ready() const {
    GLint linked = 0;
    if (program) glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked != 0;
  }
};

void run_draws(benchmark::State& state, const Scene& scene, int width, int height) {
  if (!scene.ready()) {
    state.SkipWithError("no softpipe context or the program did not link");
    return;
  }
  // The renderer string names the driver that ran (it must say softpipe).
  state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  for (auto _ : state) {
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glFinish();
  }
  state.counters["Mpixel/s"] =
      benchmark::Counter(static_cast<double>(width) * height * static_cast<double>(state.iterations()) / 1e6,
                         benchmark::Counter::kIsRate);
}

void BM_SoftpipeProceduralFragment512(benchmark::State& state) {
  const int side = webgl_scenes::kProceduralSide;
  Scene scene(side, side, webgl_scenes::kProceduralFragment);
  if (scene.ready()) glUniform1f(glGetUniformLocation(scene.program, "u_time"), 0.5f);
  run_draws(state, scene, side, side);
}
BENCHMARK(BM_SoftpipeProceduralFragment512)->Unit(benchmark::kMillisecond);

void BM_SoftpipeTexturedQuad1024x768(benchmark::State& state) {
  const int w = webgl_scenes::kQuadWidth, h = webgl_scenes::kQuadHeight;
  Scene scene(w, h, webgl_scenes::kTexturedFragment);
  if (scene.ready()) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    const std::vector<uint8_t> px = webgl_scenes::texture_pixels();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, webgl_scenes::kTextureSide, webgl_scenes::kTextureSide, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, px.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glUniform1i(glGetUniformLocation(scene.program, "u_tex"), 0);
  }
  run_draws(state, scene, w, h);
}
BENCHMARK(BM_SoftpipeTexturedQuad1024x768)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // softpipe, not llvmpipe: the plain interpreting rasteriser is the peer.
  setenv("GALLIUM_DRIVER", "softpipe", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
