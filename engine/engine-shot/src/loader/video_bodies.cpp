// The video step's one-shot fetch threads and the deadline-bound receive.
#include <system_error>
#include <thread>

#include "shot/load_page.h"

namespace shot {

std::vector<std::pair<dom::NodeId, std::vector<uint8_t>>> fetch_video_bodies(
    const std::vector<std::pair<dom::NodeId, url::Url>>& videos, Deadline deadline, const FetchScope& scope) {
  std::vector<std::pair<dom::NodeId, std::vector<uint8_t>>> out;
  if (videos.empty()) return out;
  FetchChannel channel;
  {
    FetchChannel::Sender sender = channel.take_sender();
    const size_t count = std::min(videos.size(), kMaxVideoFetchThreads);
    for (size_t i = 0; i < count; ++i) {
      try {
        std::thread([u = videos[i].second, scope, deadline, i, s = sender]() mutable {
          fetch_and_send(u, scope, deadline, i, std::move(s));
        }).detach();
      } catch (const std::system_error&) {
        // The system refused another thread: this video is left out.
      }
    }
  }
  while (auto result = channel.receive(deadline)) out.emplace_back(videos[result->first].first, std::move(result->second));
  return out;
}

}  // namespace shot
