#pragma once
// The page loader: a URL's document fetched and parsed, with everything the
// render needs before any script runs (external style sheets, web fonts,
// element images), each kind fetched in parallel under its own time budget.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/result.h"
#include "css/cascade.h"
#include "dom/shared_document.h"
#include "paint/canvas.h"
#include "shot/fetch_all.h"
#include "shot/page_scripts.h"
#include "shot/session_image.h"
#include "shot/web_fonts.h"
#include "url/url.h"
#include "video/video_decoder.h"

namespace shot {

// Budgets of the sub-resource kinds, from the start of their step.
inline constexpr std::chrono::seconds kSheetBudget{20};
inline constexpr std::chrono::seconds kSheetReloadBudget{15};
inline constexpr std::chrono::seconds kImageBudget{45};
inline constexpr std::chrono::seconds kBackgroundBudget{20};
inline constexpr std::chrono::seconds kMaskBudget{10};
inline constexpr std::chrono::seconds kVideoBudget{6};
// The size of a frame's image: 300 x 150 by default, nothing below 16 px a
// side, and at most 4096 x 20000 whatever the page asks.
inline constexpr uint32_t kFrameDefaultWidth = 300;
inline constexpr uint32_t kFrameDefaultHeight = 150;
inline constexpr uint32_t kFrameMinSide = 16;
inline constexpr uint32_t kFrameMaxWidth = 4096;
inline constexpr uint32_t kFrameMaxHeight = 20000;
// At most this many frames of a page are considered (a skipped one counts).
inline constexpr size_t kMaxFrames = 4;
// At most this many video bodies are fetched for one page, each on its own thread.
inline constexpr size_t kMaxVideoFetchThreads = 8;

// The video decoder's frame and cache limits.
inline constexpr double kVideoMaxFrames = 30000.0;
inline constexpr uint64_t kVideoCacheBudget = 536870912;

// A page video whose first frame decoded, with the decoder of its bytes.
struct VideoTrack {
  dom::NodeId node = 0;
  video::VideoDecoder decoder;
};

struct LoadedPage {
  url::Url base_url;   // the first usable <base href>, else final_url
  url::Url final_url;  // the response's URL, after redirects
  // The fetched linked sheets in link order, each followed by "\n"; no <style> text.
  std::string external_css;
  // Every stylesheet link that parsed, fetched or not, in document order.
  std::vector<std::string> stylesheet_urls;
  // The page's scripts in run order, checked against its policies and
  // integrity attributes, external sources fetched.
  std::vector<PageScript> scripts;
  std::vector<WebFontFace> web_fonts;
  dom::SharedDocument document;
  // Decoded element images by node (a video's first frame replaces its poster).
  SessionImageMap images;
  // The element images whose pixels the page may read back: data: images,
  // and responses of the page's origin or allowed to it by
  // Access-Control-Allow-Origin. Every other image still draws into the page.
  std::unordered_set<dom::NodeId> readable_images;
  // The videos whose body arrived within the budget and whose first frame decoded.
  std::vector<VideoTrack> videos;
  // The document response's Content-Security-Policy and
  // Content-Security-Policy-Report-Only header values, in header order.
  std::vector<std::string> csp_headers;
  std::vector<std::string> csp_report_only_headers;
  // The response status (a local file counts as 200).
  uint16_t status = 0;
  // Whether the page is a local file (its sub-resources may be local files too).
  bool local = false;
};

// Errors: "bad url " + the text; the document fetch's own error text; a
// local file's read error. An HTTP error status still gives a page.
base::Result<LoadedPage> load_page(std::string_view url_text, uint32_t width);

// The document step without network: the body decoded by its charset (or the
// error page for a blank body with a status of 400 or more), parsed, with its
// base URL. Also the fuzz entry of the loader.
struct ParsedDocument {
  dom::SharedDocument document;
  url::Url base_url;
};
ParsedDocument parse_loaded_document(std::span<const uint8_t> body, std::optional<std::string_view> content_type,
                                     uint16_t status, const url::Url& response_url);

// Fetches the sheets of the document's stylesheet links that `sheet_urls`
// does not list yet (each URL entering the list when its fetch starts,
// fetched or not) under `budget`, with the base URL's origin as referrer,
// and appends each that arrives, then a line feed, to `css` in link order.
void reload_stylesheets(const dom::SharedDocument& document, const url::Url& base_url,
                        std::vector<std::string>& sheet_urls, std::string& css, std::chrono::seconds budget,
                        bool local_files);

// The error page of a blank response with a failing status.
std::string http_error_page(uint16_t status, const url::Url& response_url);

// The first <base> whose trimmed href parses against the response URL, else
// a copy of the response URL.
url::Url document_base_url(const dom::Document& doc, const url::Url& response_url);

// The element's computed value of `property` when it reads "<number>px".
std::optional<float> style_px(const css::StyleTable& styles, dom::NodeId node, std::string_view property);

// Records whether the page may read back the pixels of the node's image,
// which came from `source`.
void note_image_readability(LoadedPage& page, dom::NodeId node, const url::Url& source, const FetchScope& scope);

// The video step's fetches: one detached thread per (video, URL) pair, at
// most kMaxVideoFetchThreads (the rest are skipped), each sending its body
// over a channel; the bodies that arrive before the deadline, in arrival
// order. Threads still fetching at the deadline end on their own.
std::vector<std::pair<dom::NodeId, std::vector<uint8_t>>> fetch_video_bodies(
    const std::vector<std::pair<dom::NodeId, url::Url>>& videos, Deadline deadline, const FetchScope& scope);

// The video step: each <video>'s body fetched under the video budget, its
// first frame entered into `page.images` under the element (replacing a
// poster) and its decoder kept in `page.videos`. A video whose body comes late
// or whose first frame does not decode is left out silently.
void load_page_videos(LoadedPage& page, const FetchScope& scope);
// A video track over `bytes` whose first frame is entered into `images`
// under `node`; none (and no image) when no first frame decodes.
std::optional<VideoTrack> open_video_track(dom::NodeId node, std::span<const uint8_t> bytes, SessionImageMap& images);
// The Media Source step, after the page's scripts: each video or audio
// element whose src is a live MediaSource URL, in document order, with its
// first frame entered into `images`; audio bytes are not used.
std::vector<VideoTrack> open_video_tracks(const dom::SharedDocument& document, SessionImageMap& images);

// A frame's rendered canvas as an image of width x height (each clamped to the
// frame bounds): the frame's pixels at the top left, the rest in the colour of
// its bottom-left pixel (white for an empty frame).
SessionImage frame_image(const paint::Canvas& frame, uint32_t width, uint32_t height);

}  // namespace shot
