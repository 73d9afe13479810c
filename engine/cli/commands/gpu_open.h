#pragma once
// The command line's GPU compositor, shared by the commands that take --gpu.
#if __has_include("gpu/gpu_compositor.h")
#include "gpu/gpu_compositor.h"

namespace cli {

// The GPU compositor, unless OMBRIX_NO_GPU turns the GPU off or there is none.
// Like the engine threads' compositors it is kept until the process ends:
// tearing the device down unloads the driver, which leaves its global state
// behind, and gains nothing in a process about to exit.
gpu::GpuCompositor* open_gpu_compositor();

}  // namespace cli
#endif
