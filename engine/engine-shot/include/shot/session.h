#pragma once
// A live page kept open between requests: its document and script realm,
// fonts, images and videos stay, and style, layout and the display list are
// made again only when something changed. Input (clicks, pointer moves,
// selection, form text, keys, scrolling, resizing, video time, event-loop
// turns, console evaluation) is delivered to it, and its pixels come as bands
// composed from a cache of 512-px tile rows, or as the whole page.
//
// A session runs wholly on the thread that opened it, which needs layout's
// stack (`layout::run_on_layout_thread`): the script engine, cascade and
// layout keep their state per thread, and the session sets that state right
// before each call that reads it. A thread holds one live session at a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "dom/shared_document.h"
#include "layout/geometry.h"
#include "paint/canvas.h"
#include "paint/display_item.h"
#include "paint/layers.h"
#include "shot/font_set.h"
#include "shot/page_style_text.h"
#include "shot/session_image.h"
#include "url/url.h"

namespace js {
struct Vm;
}

namespace shot {

// The height of a cached tile row; the most rows one band may have.
inline constexpr uint32_t kSessionTileHeight = 512;
inline constexpr uint32_t kMaxBandHeight = 16384;
// Tile rows kept on each side of the last band.
inline constexpr uint32_t kTileMarginRows = 2;
// Text cuts of a selection (characters).
inline constexpr size_t kMaxSelectionChars = 5000;
inline constexpr size_t kMaxSelectionContextChars = 1200;

// A simple compound selector that carries ":hover": an optional tag (ASCII
// lower case), an optional id, and classes.
struct HoverRule {
  std::vector<std::string> classes;
  std::optional<std::string> tag;
  std::optional<std::string> id;
};

struct HoverRuleScan {
  std::vector<HoverRule> rules;
  bool has_hover_rules = false;  // ":hover" occurs at all
  bool complex_hover = false;    // some occurrence gave no rule
};

// The ":hover" occurrences of a style text as rules: one inside parentheses,
// followed by "#", "." or "[", or whose compound is not a plain run of tag,
// "#id" and ".class" parts (or names none of them) sets complex_hover.
HoverRuleScan scan_hover_rules(std::string_view style_text);
// Whether the element matches any of the rules (tag, every class, id).
bool hover_rules_match(const dom::Document& doc, dom::NodeId node, std::span<const HoverRule> rules);

// The result of the last refresh.
struct PaintState {
  paint::DisplayList display_list;
  std::vector<PageLink> links;
  std::vector<HoverRule> hover_rules;
  bool has_hover_rules = false;
  bool complex_hover = false;
  layout::GeometryMap geometry;
  // The display list's fingerprint, made at the first band that needs it.
  std::optional<uint64_t> fingerprint;
};

// One text item of a display list.
struct TextRun {
  paint::Rect rect;
  std::string text;
};

struct SelectionText {
  std::string text;     // the selected runs, at most kMaxSelectionChars characters
  std::string context;  // every run on the selected lines, at most kMaxSelectionContextChars
  std::vector<paint::Rect> rects;  // the selected runs in reading order
};

// The Text items whose text is not blank, in list order; the lists of
// filtered and clipped groups are entered, those of transformed, 3D,
// blended and masked groups are not (their text cannot be selected).
std::vector<TextRun> collect_text_runs(std::span<const paint::DisplayItem> items);
// The selection between two points over the runs: the points ordered (y
// first when they are more than 6 px apart, else x), each run's line
// widened by max(0.4 × height, 2) px, the runs sorted into reading order.
SelectionText select_runs(std::vector<TextRun> runs, float x0, float y0, float x1, float y1);
// The runs' texts joined: a line feed between runs on different lines, else
// one space; white space collapsed and trimmed.
std::string join_text_runs(std::span<const TextRun> runs);

struct BandImage {
  paint::Canvas canvas;
  uint32_t page_height = 0;
  float top = 0;  // the band top actually used
};

// What the engine thread compares to tell an unchanged page.
struct FrameStamp {
  uint64_t mutations = 0;
  uint64_t css_len = 0;
  uint32_t width = 0;
  bool dirty = false;
  friend bool operator==(const FrameStamp&, const FrameStamp&) = default;
};

// An image a page's canvases may draw, with whether the page may read its
// pixels back; a canvas that draws an unreadable one is tainted
// (getImageData, toDataURL and readPixels then throw a SecurityError).
struct CanvasImage {
  dom::NodeId node = 0;
  SessionImage image;
  bool readable = false;
};

// Work counters, for tests and benchmarks.
struct SessionCounters {
  uint64_t layouts = 0;       // full refreshes that styled and laid the page out
  uint64_t tile_rows = 0;     // tile rows rasterised for bands
};

// What a session holds (the engine front end's own).
struct SessionState;

class Session {
 public:
  // Given HTML and CSS at `width` (callers pass at least 1): the page's
  // scripts run, nothing is fetched. Error: "no parsable fonts".
  static base::Result<Session> open_html(std::string_view html, std::string_view css, uint32_t width, FontSet fonts);
  // A page through the page loader. Errors: the loader's, "no parsable fonts".
  // `viewport_height` is the window's height its scripts see (innerHeight,
  // the root element's clientHeight) from the first one on; 0 leaves it
  // unknown until a resize says it.
  static base::Result<Session> open_url(std::string_view url_text, uint32_t width, FontSet fonts,
                                        uint32_t viewport_height = 0);

  Session(Session&&) noexcept;
  Session& operator=(Session&&) noexcept;
  ~Session();

  // Styles, lays out and paints the page again when the document, the
  // author CSS length or the width changed, or the session is dirty.
  void refresh();
  // Sheets that scripts linked since are fetched and appended to the author
  // CSS (a URL session only).
  void reload_sheets();

  // Input. click answers the link target under the point; hover whether the
  // page must be painted again; tick whether the page has videos; eval the
  // completion value as text, or the error text.
  std::optional<std::string> click(float x, float y);
  bool hover(float x, float y);
  SelectionText select_text(float x0, float y0, float x1, float y1);
  void input_text(float x, float y, std::string_view text);
  void key(std::string_view key_text);
  // The last navigation the page asked for since the last take (a form a
  // key submitted, a script's location assignment), taking them all.
  std::optional<std::string> take_navigation();
  void scroll(float y);
  void resize(uint32_t width, uint32_t height);
  bool tick(double time_ms);
  void pump();
  base::Result<std::string> eval(std::string_view source);
  // Evaluates in the scope of the script debugger's recorded stop, in the
  // page's realm: the result text, the exception's text, or "<not paused>".
  std::string eval_in_paused_frame(std::string_view source);

  // Pixels. A band is clamped to the page (height 1 to min(page height,
  // kMaxBandHeight), top 0 to page height − band height); repaint draws the
  // whole page, at most kMaxShotPageHeight rows, and leaves the paint state alone.
  BandImage render_band(float top, uint32_t band_height);
  paint::Canvas repaint();
  // Rows [top, top + rows) of the page (rows at most kMaxShotPageHeight) as
  // one fresh raster, whatever the page's own height: the canvas background
  // fills what lies past its end, as in a window that tall.
  paint::Canvas paint_rows(float top, uint32_t rows);
  std::vector<PageLink> links();
  FrameStamp frame_stamp() const;
  // The last frame's time of the longest video, 0 without videos.
  double video_duration_ms() const;

  // Developer tools: the engine thread's console and network logs as one
  // JSON text (nothing of the session is read), and the inspector's nodes
  // with their boxes and computed styles from a fresh style and layout of
  // the document as it stands (the paint state is left alone).
  std::string devtools_json() const;
  std::string inspect_json();

  // What the session holds, read only.
  const dom::SharedDocument& document() const;
  const std::optional<PaintState>& paint_state() const;
  const std::optional<url::Url>& page_url() const;
  const std::string& author_css() const;
  const std::vector<dom::NodeId>& hover_chain() const;
  const std::optional<paint::LayerCache>& tiles() const;
  const SessionImageMap& images() const;
  const std::vector<CanvasImage>& canvas_images() const;
  const SessionCounters& counters() const;
  uint32_t page_height() const;
  uint32_t width() const;
  bool dirty() const;

 private:
  explicit Session(std::unique_ptr<SessionState> state);
  std::unique_ptr<SessionState> s_;
};

}  // namespace shot
