#pragma once
// Read-only walks over a parsed page that list what it asks for before any
// script runs: the style sheets, the images of <img> elements (with the
// sources lazy-loading pages keep in data- attributes) and video posters, the
// embedded frames and the video files.
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "dom/document.h"
#include "url/url.h"

namespace shot {

// Appends (element, URL) for every <img> with a usable source and every
// <video> with a poster at or below `start`, in document order. A real src
// wins; a placeholder src (a short data: URL, "spacer", "blank.") gives way
// to data-src, data-lazy-src, data-original, then the first candidate of
// srcset or data-srcset, and is used itself when none of those is there.
void resolve_lazy_images(const dom::Document& doc, dom::NodeId start, const url::Url& base,
                         std::vector<std::pair<dom::NodeId, url::Url>>& out);

// Appends the href (as written) of every <link> at or below `start` whose
// rel words include "stylesheet" (any ASCII case) and whose media, when not
// blank, matches a very wide viewport; links without href are skipped.
void collect_stylesheet_links(const dom::Document& doc, dom::NodeId start, std::vector<std::string>& out);

// A frame's page: its URL, or the HTML text of its srcdoc.
using FrameSource = std::variant<url::Url, std::string>;

// Appends (iframe, source) for every <iframe> with a srcdoc (any value) or a
// src that resolves to an http(s) URL; about:blank and javascript: are skipped.
void collect_frames(const dom::Document& doc, dom::NodeId start, const url::Url& base,
                    std::vector<std::pair<dom::NodeId, FrameSource>>& out);

// Appends (video, URL) for every <video> with a src, else with <source src>
// children: the first WebM one (by ".webm" ending or a "webm" type), else the
// first.
void collect_video_sources(const dom::Document& doc, dom::NodeId start, const url::Url& base,
                           std::vector<std::pair<dom::NodeId, url::Url>>& out);

}  // namespace shot
