#pragma once
// What a live session holds, and the steps its operations share: the faces
// lent to a text measurer, the page laid out with its pictures, the layout
// handed to the script engine.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "dom/shared_document.h"
#include "js/vm.h"
#include "page/page_realm.h"
#include "layout/driver.h"
#include "paint/layers.h"
#include "shot/face_registry.h"
#include "shot/load_page.h"
#include "shot/session.h"
#include "shot/text_measurer.h"
#include "url/url.h"

namespace shot {

struct SessionState {
  PageRealm vm;
  dom::SharedDocument document;
  std::optional<url::Url> page_url;  // a URL session's base URL
  bool local_page = false;           // a file: page, whose sheets may be local files
  std::string author_css;
  std::vector<std::string> sheets;
  FacesList faces;
  std::vector<FaceEntry> face_registry;
  std::vector<VideoTrack> videos;
  // By video: the frame index its entry in `images` shows.
  std::vector<uint64_t> shown_frames;
  std::vector<dom::NodeId> hover_chain;
  std::optional<PaintState> paint;
  uint64_t painted_mutations = 0;
  uint64_t painted_css_len = 0;
  uint32_t page_height = 0;
  uint32_t painted_width = 0;
  SessionImageMap images;
  SessionImageMap bg_images;
  SessionImageMap mask_images;
  std::vector<CanvasImage> canvas_images;
  std::optional<paint::LayerCache> tiles;
  uint32_t width = 1;
  bool dirty = false;
  SessionCounters counters;
};

// The session's faces in a text measurer with empty caches for one step,
// given back when it ends, whatever happened.
class LentMeasurer {
 public:
  explicit LentMeasurer(SessionState& state) : state_(state), measurer_(std::move(state.faces)) {}
  ~LentMeasurer() { state_.faces = std::move(measurer_).into_faces(); }
  LentMeasurer(const LentMeasurer&) = delete;
  LentMeasurer& operator=(const LentMeasurer&) = delete;
  TextMeasurer& get() { return measurer_; }

 private:
  SessionState& state_;
  TextMeasurer measurer_;
};

// The style elements' text, a line feed, then the author CSS.
std::string session_style_text(const SessionState& state);

// The page styled and laid out at the session's width: the face registry
// and image sizes installed first; with `pictures`, the element, inline SVG,
// background and mask images put into the boxes. The error is the layout's
// runaway guard.
base::Result<layout::StyledLayout> lay_out_session_page(SessionState& state, TextMeasurer& measurer,
                                                        std::string_view style_text, bool pictures);

// After a refresh: the paint state's geometry handed to the script engine.
void hand_layout_to_scripts(const SessionState& state);

}  // namespace shot
