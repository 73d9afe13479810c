#include <algorithm>
#include <list>
#include <mutex>
#include <unordered_map>

#include "base/float_text.h"
#include "security/digest.h"
#include "shot/varfont.h"

namespace shot {

namespace {

// Instances by (caller's key, digest prefix of the font bytes), least
// recently used first out once their bytes pass kInstanceCacheBytes.
class InstanceCache {
 public:
  std::optional<std::optional<std::vector<uint8_t>>> find(const std::string& key) {
    std::lock_guard<std::mutex> held(lock_);
    auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    order_.splice(order_.begin(), order_, it->second);
    return it->second->instance;
  }

  void store(const std::string& key, const std::optional<std::vector<uint8_t>>& instance) {
    std::lock_guard<std::mutex> held(lock_);
    if (auto it = index_.find(key); it != index_.end()) {
      bytes_ -= entry_cost(*it->second);
      order_.erase(it->second);
      index_.erase(it);
    }
    order_.push_front(Entry{key, instance});
    index_.emplace(key, order_.begin());
    bytes_ += entry_cost(order_.front());
    while (bytes_ > kInstanceCacheBytes && order_.size() > 1) {
      const Entry& last = order_.back();
      bytes_ -= entry_cost(last);
      index_.erase(last.key);
      order_.pop_back();
    }
  }

 private:
  struct Entry {
    std::string key;
    std::optional<std::vector<uint8_t>> instance;
  };
  static size_t entry_cost(const Entry& e) { return e.key.size() + (e.instance ? e.instance->size() : 0); }

  std::mutex lock_;
  std::list<Entry> order_;
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  size_t bytes_ = 0;
};

InstanceCache& instance_cache() {
  static InstanceCache* cache = new InstanceCache();  // never destroyed: workers may use it at exit
  return *cache;
}

// The caller's key and 16 bytes of the font's SHA-256: another page's font
// under the same family name must not receive this font's instances.
std::string instance_cache_key(std::string_view key, std::span<const uint8_t> font) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto digest = security::sha256(security::ByteView(font.data(), font.size()));
  std::string out(key);
  out += '#';
  for (size_t i = 0; i < 16; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> instance_variable_font_cached(std::string_view key, std::span<const uint8_t> font,
                                                                  std::span<const AxisRequest> requests) {
  const std::string full_key = instance_cache_key(key, font);
  if (auto hit = instance_cache().find(full_key)) return std::move(*hit);
  // Computed without the lock: two threads missing one key both compute it,
  // and the later store replaces the earlier with equal bytes.
  auto instance = instance_variable_font(font, requests);
  instance_cache().store(full_key, instance);
  return instance;
}

namespace {

// s clamped into [minimum, maximum]; a reversed range clamps to its minimum.
float clamp_optical_size(float s, float minimum, float maximum) { return std::max(minimum, std::min(s, maximum)); }

}  // namespace

std::string optical_size_key(std::string_view family_key, float s, float minimum, float maximum) {
  return std::string(family_key) + ":opsz:" + base::format_f32(clamp_optical_size(s, minimum, maximum));
}

std::pair<float, std::optional<std::vector<uint8_t>>> instance_optical_size(
    std::string_view family_key, const std::shared_ptr<const std::vector<uint8_t>>& font, float s, float minimum,
    float maximum) {
  if (!font) return {s, std::nullopt};
  const float size = clamp_optical_size(s, minimum, maximum);
  const AxisRequest request{"opsz", size};
  return {s, instance_variable_font_cached(optical_size_key(family_key, s, minimum, maximum), *font,
                                           std::span(&request, 1))};
}

}  // namespace shot
