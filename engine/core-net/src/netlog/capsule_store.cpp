// The capsule record-and-replay store: the process-wide recording and replay
// behind one mutex, and the scopes bound to tokens, each behind its own.
#include <algorithm>
#include <mutex>
#include <utility>

#include "base/ascii.h"
#include "net/capsule.h"

namespace net {
namespace {

// Records responses by request key and plays them back, either process-wide or within a scope that
// a token refers to. Recording and lookup first check the calling thread's token: if it has a
// scope, that scope alone decides, and the process-wide store is used only without one. A thread
// gets its token through CapsuleTokenInstall, which puts the former one back when destroyed.
// Taking a recording or stopping a replay closes the scope for good, though tokens may still refer
// to it.
struct CapsuleStore {
  std::mutex mutex;
  // Absent means no recording is running; an empty map means one is running and has stored nothing
  // yet.
  std::optional<CapsuleMap> recording;
  std::optional<CapsuleMap> replay;
};

CapsuleStore& capsule_store() {
  static CapsuleStore store;
  return store;
}

thread_local CapsuleToken t_capsule_token;

// The copy a recording keeps: every header but Set-Cookie.
CapsuleResponse recorded_copy(uint16_t status, const HeaderList& headers, const Bytes& body) {
  CapsuleResponse copy{status, {}, body};
  for (const auto& header : headers) {
    if (!base::equals_ignore_ascii_case(header.first, "set-cookie")) copy.headers.push_back(header);
  }
  return copy;
}

base::Result<CapsuleResponse> capsule_miss(std::string_view method, std::string_view url) {
  return base::fail("capsule miss: " + std::string(method) + " " + std::string(url));
}

}  // namespace

// The kind is const and so is read without the lock; open, map and misses change under the scope's
// mutex.
struct CapsuleToken::Scope {
  enum class Kind : uint8_t { Record, Replay };
  explicit Scope(Kind k) : kind(k) {}
  const Kind kind;
  std::mutex mutex;
  bool open = true;
  CapsuleMap map;
  // A replay's unanswered keys, in the order first asked.
  std::vector<std::string> misses;
};

CapsuleToken capsule_scope_record_start() {
  return CapsuleToken(std::make_shared<CapsuleToken::Scope>(CapsuleToken::Scope::Kind::Record));
}

// Closes the scope in the same locked step that empties it, so a response arriving later is
// dropped. A second take returns an empty map, as does a token with no scope or with a replay
// scope.
CapsuleMap capsule_scope_record_take(const CapsuleToken& token) {
  CapsuleToken::Scope* scope = token.scope();
  CapsuleMap taken;
  if (!scope || scope->kind != CapsuleToken::Scope::Kind::Record) return taken;
  std::lock_guard lock(scope->mutex);
  scope->open = false;
  taken.swap(scope->map);
  return taken;
}

std::vector<const CapsuleMap::value_type*> capsule_scope_record_entries(const CapsuleToken& token) {
  std::vector<const CapsuleMap::value_type*> entries;
  CapsuleToken::Scope* scope = token.scope();
  if (!scope || scope->kind != CapsuleToken::Scope::Kind::Record) return entries;
  std::lock_guard lock(scope->mutex);
  entries.reserve(scope->map.size());
  for (const auto& entry : scope->map) entries.push_back(&entry);
  return entries;
}

CapsuleToken capsule_scope_replay_start(CapsuleMap map) {
  auto scope = std::make_shared<CapsuleToken::Scope>(CapsuleToken::Scope::Kind::Replay);
  // No lock is needed: no token refers to the scope yet.
  scope->map = std::move(map);
  return CapsuleToken(std::move(scope));
}

void capsule_scope_replay_stop(const CapsuleToken& token) {
  CapsuleToken::Scope* scope = token.scope();
  if (!scope || scope->kind != CapsuleToken::Scope::Kind::Replay) return;
  // Declared outside the locked block so that the old map is destroyed after the mutex is
  // released.
  CapsuleMap old;
  {
    std::lock_guard lock(scope->mutex);
    scope->open = false;
    old.swap(scope->map);
  }
}

// The misses outlive capsule_scope_replay_stop, so they can be read after the replay ends. A
// recording scope gives an empty list.
std::vector<std::string> capsule_scope_replay_misses(const CapsuleToken& token) {
  CapsuleToken::Scope* scope = token.scope();
  if (!scope) return {};
  std::lock_guard lock(scope->mutex);
  return scope->misses;
}

const CapsuleToken& current_capsule_token() { return t_capsule_token; }

// Installs nest: each object keeps the token it displaced. They must be destroyed in reverse
// order, on the thread that made them, or the wrong token is put back.
CapsuleTokenInstall::CapsuleTokenInstall(CapsuleToken token)
    : previous_(std::exchange(t_capsule_token, std::move(token))) {}

CapsuleTokenInstall::~CapsuleTokenInstall() { t_capsule_token = std::move(previous_); }

// Only the method is folded to upper case: "get" with "/a" gives "GET /a", while URLs differing in
// case stay separate keys.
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
    // Swapping with an empty optional both takes the map and ends the recording.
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
  if (CapsuleToken::Scope* scope = t_capsule_token.scope()) {
    // A replay scope also keeps its traffic out of a process-wide recording that is running.
    if (scope->kind != CapsuleToken::Scope::Kind::Record) return;
    std::string key = capsule_key(method, url);
    std::lock_guard lock(scope->mutex);
    // The first response for a key wins; later ones are ignored.
    if (!scope->open || scope->map.contains(key)) return;
    scope->map.emplace(std::move(key), recorded_copy(status, headers, body));
    return;
  }
  CapsuleStore& store = capsule_store();
  std::string key = capsule_key(method, url);
  std::lock_guard lock(store.mutex);
  if (!store.recording || store.recording->contains(key)) return;
  store.recording->emplace(std::move(key), recorded_copy(status, headers, body));
}

bool capsule_replay_under_way() {
  // Stays true for a replay scope that has been stopped, in line with the lookup, which then
  // answers with misses.
  if (const CapsuleToken::Scope* scope = t_capsule_token.scope()) return scope->kind == CapsuleToken::Scope::Kind::Replay;
  CapsuleStore& store = capsule_store();
  std::lock_guard lock(store.mutex);
  return store.replay.has_value();
}

// Nullopt means no replay applies to this thread; an error means a replay applies but has no
// answer; otherwise the result holds a copy of the stored response.
std::optional<base::Result<CapsuleResponse>> capsule_replay_lookup(std::string_view method, std::string_view url) {
  if (CapsuleToken::Scope* scope = t_capsule_token.scope()) {
    if (scope->kind != CapsuleToken::Scope::Kind::Replay) return std::nullopt;
    const std::string key = capsule_key(method, url);
    std::lock_guard lock(scope->mutex);
    // After the stop every lookup is a miss, but it is not added to the list of misses.
    if (!scope->open) return capsule_miss(method, url);
    const auto it = scope->map.find(key);
    if (it == scope->map.end()) {
      std::vector<std::string>& misses = scope->misses;
      // Each key is listed once, and the cap also bounds this linear search.
      if (misses.size() < kMaxCapsuleMisses && std::find(misses.begin(), misses.end(), key) == misses.end())
        misses.push_back(key);
      return capsule_miss(method, url);
    }
    return base::Result<CapsuleResponse>(it->second);
  }
  CapsuleStore& store = capsule_store();
  const std::string key = capsule_key(method, url);
  std::lock_guard lock(store.mutex);
  if (!store.replay) return std::nullopt;
  const auto it = store.replay->find(key);
  if (it == store.replay->end()) return capsule_miss(method, url);
  return base::Result<CapsuleResponse>(it->second);
}

}  // namespace net
