/*
 * Fetches the images that styles name and returns them decoded, keyed by element. The two entry
 * points at the end collect the background or mask URLs and add a time budget to the current time
 * as the deadline. The shared loader reduces the pairs to distinct URLs, fetches those together,
 * decodes each body and then spreads the results back over the pairs by index.
 */
#include "shot/css_images.h"

#include <unordered_map>

#include "media/image_decode.h"
#include "shot/box_images.h"
#include "shot/load_page.h"

namespace shot {

SessionImageMap load_css_images(const std::vector<std::pair<dom::NodeId, url::Url>>& pairs, Deadline deadline,
                                const FetchScope& scope) {
  SessionImageMap images;
  if (pairs.empty()) return images;
  // One index per distinct URL, so each body is decoded once.
  std::unordered_map<std::string, size_t> index_of;
  std::vector<IndexedUrl> urls;
  std::vector<size_t> pair_index(pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    // The size is read before the URL is added, so a new URL gets the next free index. URLs a, b,
    // a give the pair indexes 0, 1, 0.
    auto [it, fresh] = index_of.try_emplace(pairs[i].second.serialize(), urls.size());
    if (fresh) urls.emplace_back(urls.size(), pairs[i].second);
    pair_index[i] = it->second;
  }
  // Sized before the list is moved into the fetch. A URL that brings back no body leaves its slot
  // empty.
  std::vector<std::optional<SessionImage>> decoded(urls.size());
  for (auto& [index, body] : fetch_all(std::move(urls), deadline, scope)) {
    if (auto raster = media::decode_image(body)) {
      decoded[index] = SessionImage{raster->width, raster->height,
                                    std::make_shared<const std::vector<uint8_t>>(std::move(raster->rgba))};
    } else {
      // SVG is tried only for bodies the raster decoder refuses; one that is neither leaves the
      // slot empty.
      decoded[index] = rasterize_svg_image(body);
    }
  }
  // Elements whose URL failed are left out of the map. For an element listed twice, the later
  // image that decoded wins.
  for (size_t i = 0; i < pairs.size(); ++i)
    if (decoded[pair_index[i]]) images.insert_or_assign(pairs[i].first, *decoded[pair_index[i]]);
  return images;
}

SessionImageMap load_background_images(const css::StyleTable& styles, const url::Url& base, const FetchScope& scope) {
  return load_css_images(collect_background_urls(styles, base), std::chrono::steady_clock::now() + kBackgroundBudget,
                         scope);
}

SessionImageMap load_mask_images(const css::StyleTable& styles, const url::Url& base, const FetchScope& scope) {
  return load_css_images(collect_mask_urls(styles, base), std::chrono::steady_clock::now() + kMaskBudget, scope);
}

}  // namespace shot
