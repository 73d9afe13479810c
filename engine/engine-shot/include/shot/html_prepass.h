#pragma once
// Read-only walks over a parsed page that list what it asks for before any
// script runs: the images of <img> elements (with the sources lazy-loading
// pages keep in data- attributes) and video posters.
#include <utility>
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

}  // namespace shot
