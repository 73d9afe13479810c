// Video elements fed through Media Source Extensions: after the page's
// scripts, an element whose src is a live MediaSource URL shows the first
// frame of the bytes its SourceBuffers hold.
#include <vector>

#include "js/media_source.h"
#include "shot/load_page.h"

namespace shot {

namespace {

struct MseMediaEntry {
  dom::NodeId node = 0;
  std::vector<uint8_t> video;
};

// Every video or audio element at or below `start` whose src is a live
// MediaSource URL with video bytes, parents before children (an explicit
// stack: the tree may be deep).
void collect_mse_media(const dom::Document& doc, dom::NodeId start, std::vector<MseMediaEntry>& out) {
  std::vector<dom::NodeId> stack{start};
  while (!stack.empty()) {
    const dom::NodeId n = stack.back();
    stack.pop_back();
    const dom::Node& node = doc.node(n);
    if (const dom::ElementData* e = node.element(); e && (e->tag == "video" || e->tag == "audio")) {
      if (std::optional<std::string_view> src = doc.get_attribute(n, "src"); src && js::mse_lookup_object_url(*src))
        if (std::optional<js::MseMediaBytes> media = js::mse_media_for_url(*src); media && media->video)
          out.push_back({n, std::move(*media->video)});
    }
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back(*it);
  }
}

}  // namespace

std::vector<VideoTrack> open_video_tracks(const dom::SharedDocument& document, SessionImageMap& images) {
  std::vector<MseMediaEntry> entries;
  {
    auto doc = document->borrow();
    collect_mse_media(*doc, doc->root(), entries);
  }
  std::vector<VideoTrack> tracks;
  for (MseMediaEntry& entry : entries)
    if (std::optional<VideoTrack> track = open_video_track(entry.node, entry.video, images))
      tracks.push_back(std::move(*track));
  return tracks;
}

}  // namespace shot
