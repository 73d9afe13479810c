#pragma once
// The CSS background and mask images of a loaded page, fetched in parallel:
// each distinct URL fetched and decoded once, its pixels shared by every
// element that names it.
#include "css/cascade.h"
#include "shot/fetch_all.h"
#include "shot/session_image.h"
#include "url/url.h"

namespace shot {

// Raster images decode, SVG bytes render as CSS images; the rest is missing.
SessionImageMap load_css_images(const std::vector<std::pair<dom::NodeId, url::Url>>& pairs, Deadline deadline,
                                const FetchScope& scope);
SessionImageMap load_background_images(const css::StyleTable& styles, const url::Url& base, const FetchScope& scope);
SessionImageMap load_mask_images(const css::StyleTable& styles, const url::Url& base, const FetchScope& scope);

}  // namespace shot
