#pragma once
// The asynchronous run time of the shell's commands: a few worker threads
// that run command bodies, which never block, and a blocking pool on which
// the bodies' waits run.
#include <cstddef>
#include <functional>
#include <memory>

namespace engine_bridge {

// Threads of the blocking pool: each pending engine command holds one while
// it waits for its reply.
inline constexpr size_t kBlockingThreads = 32;
inline constexpr size_t kRuntimeWorkers = 2;

class Runtime {
 public:
  Runtime(size_t workers, size_t blocking_threads);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The process's run time, made on first use.
  static Runtime& global();

  // Runs the task on a worker.
  void spawn(std::function<void()> task);
  // Runs the task on the blocking pool. `failed` runs instead of the rest of
  // it when the task throws, or is dropped unrun (the pool stopped).
  void spawn_blocking(std::function<void()> task, std::function<void()> failed);
  // Stops both: queued tasks are dropped unrun, running ones finish.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine_bridge
