/*
 * Paints HTML or a URL to a PNG frame without a session. The command functions queue a
 * blocking-pool task that waits for one of a fixed number of paint slots, renders through
 * engine_paint or engine_paint_url, and answers with the frame's JSON or the error. Layout and
 * painting run on the layout thread, and the PNG is encoded after that.
 */
#include "engine_bridge/engine_paint.h"

#include <algorithm>
#include <memory>
#include <semaphore>

#include "engine_bridge/frame_reply.h"
#include "engine_bridge/runtime.h"
#include "layout/driver.h"
#include "shot/font_set.h"
#include "shot/render_html.h"
#include "shot/render_shot.h"

namespace engine_bridge {

namespace {

// One set of slots for the whole process, created on first use.
std::counting_semaphore<kMaxConcurrentPaints>& paint_slots() {
  static std::counting_semaphore<kMaxConcurrentPaints> slots(kMaxConcurrentPaints);
  return slots;
}

// One blocking-pool task holding a paint slot while it renders.
void run_paint_task(std::function<base::Result<EngineFrame>()> paint, CommandDone done) {
  // Shared because both the task and the failure callback below need the same `done`.
  auto shared_done = std::make_shared<CommandDone>(std::move(done));
  Runtime::global().spawn_blocking(
      [paint = std::move(paint), shared_done] {
        // Blocks this pool thread until a slot is free.
        paint_slots().acquire();
        // The inner lambda limits how long the slot is held: Release gives it back when paint
        // returns or throws, before the JSON is built and `done` runs.
        base::Result<EngineFrame> frame = [&] {
          struct Release {
            ~Release() { paint_slots().release(); }
          } release;
          return paint();
        }();
        if (!frame) return (*shared_done)(std::unexpected(std::move(frame.error())));
        (*shared_done)(std::move(*frame).into_json());
      },
      [shared_done] { (*shared_done)(base::fail(std::string(kEnginePaintTaskFailed))); });
}

}  // namespace

// A width of 0 becomes 1.
uint32_t paint_width(uint32_t width) { return std::clamp<uint32_t>(width, 1, kMaxPaintWidth); }

base::Result<EngineFrame> engine_paint(std::string_view html, std::string_view css, uint32_t width) {
  const shot::FontSet fonts = shot::load_font_set();
  paint::Canvas canvas;
  // The lambda writes to a local that is read on the next line, so this call has to return only
  // after the work is done.
  layout::run_on_layout_thread([&] { canvas = shot::paint_html(html, css, paint_width(width), fonts); });
  if (canvas.empty()) return base::fail("engine paint: canvas size refused");
  return EngineFrame::make(canvas.pixels, canvas.width, canvas.height, kEngineName, EngineFrame::PngForm::Compressed);
}

base::Result<EngineFrame> engine_paint_url(std::string_view url, uint32_t width) {
  // The result needs some value before the lambda assigns the real one, so it starts as an error.
  base::Result<shot::ShotFrame> shot = base::fail("engine paint: not rendered");
  layout::run_on_layout_thread([&] { shot = shot::render_shot(url, paint_width(width), shot::load_font_set()); });
  if (!shot) return std::unexpected(std::move(shot.error()));
  auto frame = EngineFrame::make(shot->canvas.pixels, shot->canvas.width, shot->canvas.height, kEngineName,
                                 EngineFrame::PngForm::Compressed);
  if (!frame) return frame;
  frame->links = frame_links(shot->links, std::nullopt);
  return frame;
}

void engine_paint_command(std::string html, std::string css, uint32_t width, CommandDone done) {
  run_paint_task([html = std::move(html), css = std::move(css), width] { return engine_paint(html, css, width); },
                 std::move(done));
}

void engine_paint_url_command(std::string url, uint32_t width, CommandDone done) {
  run_paint_task([url = std::move(url), width] { return engine_paint_url(url, width); }, std::move(done));
}

}  // namespace engine_bridge
