#pragma once
// The compositor the GPU benchmarks share, made once per process.
#include <memory>

#include "gpu/gpu_compositor.h"

inline gpu::GpuCompositor* bench_compositor() {
  static std::unique_ptr<gpu::GpuCompositor> compositor = gpu::GpuCompositor::create();
  return compositor.get();
}
