// The video step's one-shot fetch threads and the deadline-bound receive.
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "net/capsule.h"
#include "shot/html_prepass.h"
#include "shot/load_page.h"

namespace shot {

std::vector<std::pair<dom::NodeId, std::vector<uint8_t>>> fetch_video_bodies(
    const std::vector<std::pair<dom::NodeId, url::Url>>& videos, Deadline deadline, const FetchScope& scope) {
  std::vector<std::pair<dom::NodeId, std::vector<uint8_t>>> out;
  if (videos.empty()) return out;
  FetchChannel channel;
  {
    // This block ends before the receive loop, which drops the function's own sender and leaves
    // only the threads' copies.
    FetchChannel::Sender sender = channel.take_sender();
    // One thread serves one video, so videos past the thread limit are not fetched at all.
    const size_t count = std::min(videos.size(), kMaxVideoFetchThreads);
    for (size_t i = 0; i < count; ++i) {
      try {
        // A thread that outlives a capture or replay keeps its token: it then
        // records nothing and is answered with misses.
        std::thread([u = videos[i].second, scope, deadline, i, s = sender,
                     token = net::current_capsule_token()]() mutable {
          net::CapsuleTokenInstall carried(std::move(token));
          // The thread is detached and may still run after this function returns, so it works on
          // its own copies of the URL, scope and sender. The index i leads the result back to its
          // node.
          fetch_and_send(u, scope, deadline, i, std::move(s));
        }).detach();
      } catch (const std::system_error&) {
        // The system refused another thread: this video is left out.
      }
    }
  }
  while (auto result = channel.receive(deadline)) out.emplace_back(videos[result->first].first, std::move(result->second));
  // Bodies are listed in the order they were received, not in the order of videos.
  return out;
}

void load_page_videos(LoadedPage& page, const FetchScope& scope) {
  std::vector<std::pair<dom::NodeId, url::Url>> sources;
  {
    auto doc = page.document->borrow();
    collect_video_sources(*doc, doc->root(), page.base_url, sources);
  }
  if (sources.empty()) return;
  const Deadline deadline = std::chrono::steady_clock::now() + kVideoBudget;
  for (auto& [node, body] : fetch_video_bodies(sources, deadline, scope)) {
    std::optional<VideoTrack> track = open_video_track(node, body, page.images);
    if (!track) continue;
    const auto source = std::find_if(sources.begin(), sources.end(), [&](const auto& pair) { return pair.first == node; });
    // The mark is updated only after a track has opened, because only then has the node's image
    // been replaced.
    if (source != sources.end()) note_image_readability(page, node, source->second, scope);
    page.videos.push_back(std::move(*track));
  }
}

std::optional<VideoTrack> open_video_track(dom::NodeId node, std::span<const uint8_t> bytes, SessionImageMap& images) {
  video::VideoDecoder decoder = video::VideoDecoder::open(bytes, kVideoMaxFrames, kVideoCacheBudget);
  std::optional<video::DecodedFrame> first = decoder.frame_at(0);
  // If the first frame cannot be decoded, images is left untouched. On success that frame replaces
  // any picture the node already had, and the decoder moves into the track.
  if (!first) return std::nullopt;
  SessionImage image;
  image.width = first->width;
  image.height = first->height;
  image.pixels = std::move(first->rgba);
  images[node] = std::move(image);
  return VideoTrack{node, std::move(decoder)};
}

}  // namespace shot
