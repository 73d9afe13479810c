// Any HTML, with any CSS after the first NUL byte, rendered at width 320 over
// the two built-in faces: always a white-based canvas 320 wide and 64 to
// 20000 rows high, within the page, image, SVG and decoder caps. Every input
// renders on one long-lived thread with layout's stack, as the shell's render
// threads do, so that a thread start per input does not slow the search.
#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string_view>

#include "layout/driver.h"
#include "shot/font_set.h"
#include "shot/page_style_text.h"
#include "shot/render_html.h"

namespace {

class RenderThread {
 public:
  RenderThread() {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, layout::kLayoutThreadStack);
    if (pthread_create(&thread_, &attr, &RenderThread::main, this) != 0) std::abort();
    pthread_attr_destroy(&attr);
  }

  void run(const std::function<void()>& job) {
    std::unique_lock held(lock_);
    job_ = &job;
    changed_.notify_all();
    changed_.wait(held, [&] { return job_ == nullptr; });
  }

 private:
  static void* main(void* self) {
    auto* t = static_cast<RenderThread*>(self);
    std::unique_lock held(t->lock_);
    for (;;) {
      t->changed_.wait(held, [&] { return t->job_ != nullptr; });
      (*t->job_)();
      t->job_ = nullptr;
      t->changed_.notify_all();
    }
    return nullptr;
  }

  pthread_t thread_{};
  std::mutex lock_;
  std::condition_variable changed_;
  const std::function<void()>* job_ = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RenderThread* const worker = new RenderThread();  // never joined: it lives as long as the fuzzer
  static const shot::FontSet fonts = {shot::builtin_text_font(), shot::builtin_mono_font()};
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string_view html = input.substr(0, nul);
  const std::string_view css = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  paint::Canvas canvas;
  worker->run([&] { canvas = shot::render_html(html, css, 320, fonts); });
  if (canvas.width != 320 || canvas.height < shot::kMinPageHeight || canvas.height > shot::kMaxShotPageHeight ||
      canvas.pixels.size() != size_t{canvas.width} * canvas.height * 4)
    std::abort();
  return 0;
}
