// The capsule record-and-replay store, shared by every thread behind one mutex.
#include <mutex>

#include "base/ascii.h"
#include "net/capsule.h"

namespace net {
namespace {

struct CapsuleStore {
  std::mutex mutex;
  std::optional<CapsuleMap> recording;
  std::optional<CapsuleMap> replay;
};

CapsuleStore& capsule_store() {
  static CapsuleStore store;
  return store;
}

}  // namespace

std::string capsule_key(std::string_view method, std::string_view url) {
  std::string key = base::to_ascii_upper(method);
  key += ' ';
  key += url;
  return key;
}

void capsule_record_start() {
  CapsuleStore& store = capsule_store();
  CapsuleMap fresh;
  std::lock_guard lock(store.mutex);
  store.recording = std::move(fresh);
}

CapsuleMap capsule_record_take() {
  CapsuleStore& store = capsule_store();
  std::optional<CapsuleMap> taken;
  {
    std::lock_guard lock(store.mutex);
    taken.swap(store.recording);
  }
  return taken ? std::move(*taken) : CapsuleMap();
}

void capsule_replay_start(CapsuleMap map) {
  CapsuleStore& store = capsule_store();
  std::optional<CapsuleMap> old(std::move(map));
  {
    std::lock_guard lock(store.mutex);
    store.replay.swap(old);
  }
  // The earlier map, if any, is dropped here, outside the lock.
}

void capsule_replay_stop() {
  CapsuleStore& store = capsule_store();
  std::optional<CapsuleMap> old;
  {
    std::lock_guard lock(store.mutex);
    store.replay.swap(old);
  }
}

void capsule_record(std::string_view method, std::string_view url, uint16_t status, const HeaderList& headers,
                    const Bytes& body) {
  CapsuleStore& store = capsule_store();
  std::string key = capsule_key(method, url);
  std::lock_guard lock(store.mutex);
  if (!store.recording || store.recording->contains(key)) return;
  CapsuleResponse copy{status, {}, body};
  for (const auto& header : headers) {
    if (!base::equals_ignore_ascii_case(header.first, "set-cookie")) copy.headers.push_back(header);
  }
  store.recording->emplace(std::move(key), std::move(copy));
}

std::optional<base::Result<CapsuleResponse>> capsule_replay_lookup(std::string_view method, std::string_view url) {
  CapsuleStore& store = capsule_store();
  const std::string key = capsule_key(method, url);
  std::lock_guard lock(store.mutex);
  if (!store.replay) return std::nullopt;
  const auto it = store.replay->find(key);
  if (it == store.replay->end()) {
    return base::Result<CapsuleResponse>(base::fail("capsule miss: " + std::string(method) + " " + std::string(url)));
  }
  return base::Result<CapsuleResponse>(it->second);
}

}  // namespace net
