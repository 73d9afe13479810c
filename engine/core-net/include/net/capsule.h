#pragma once
// The capsule store: while recording it keeps the first response for each
// method and URL; while replaying it answers requests from a map and refuses
// every request the map does not hold. A recording or replay is either bound
// to a token (a scope) and then seen only by the threads that carry the token,
// or process-wide (the plain calls), seen by every thread that carries none.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/hash.h"
#include "base/result.h"
#include "net/fetch.h"

namespace net {

struct CapsuleResponse {
  uint16_t status = 0;
  HeaderList headers;  // as delivered to the caller, without Set-Cookie
  Bytes body;          // after content decoding
  bool operator==(const CapsuleResponse&) const = default;
};

using CapsuleMap = std::unordered_map<std::string, CapsuleResponse, base::RandomHash, base::StringEq>;

// "GET https://…": the method with a-z upper-cased, a space, the URL text.
std::string capsule_key(std::string_view method, std::string_view url);

// The process-wide form, for threads without a token.
void capsule_record_start();
// The recorded map (empty when nothing was recorded); recording stops.
CapsuleMap capsule_record_take();
void capsule_replay_start(CapsuleMap map);
void capsule_replay_stop();

// A scope's token: a shared handle, copied into every thread that works for
// the scope. Once the scope has ended, a recording token records nothing and a
// replay token answers every request with a miss (never the network).
class CapsuleToken {
 public:
  // Opaque outside the store.
  struct Scope;
  CapsuleToken() = default;
  explicit CapsuleToken(std::shared_ptr<Scope> scope) : scope_(std::move(scope)) {}
  explicit operator bool() const { return scope_ != nullptr; }
  Scope* scope() const { return scope_.get(); }

 private:
  std::shared_ptr<Scope> scope_;
};

// A fresh recording bound to the returned token.
CapsuleToken capsule_scope_record_start();
// The scope's recorded map (empty for a replay token or a second take); its
// recording ends.
CapsuleMap capsule_scope_record_take(const CapsuleToken& token);
// The entries the scope has recorded so far, for a reader beside the
// recording: a recording only adds entries and never changes or moves one, so
// they stay valid until the taken map is dropped. Empty for a replay token.
std::vector<const CapsuleMap::value_type*> capsule_scope_record_entries(const CapsuleToken& token);
// A replay of `map` bound to the returned token.
CapsuleToken capsule_scope_replay_start(CapsuleMap map);
// Ends the replay and drops its map.
void capsule_scope_replay_stop(const CapsuleToken& token);
// The keys a replay scope could not answer while it ran, each once, in the
// order first asked; at most kMaxCapsuleMisses are kept.
inline constexpr size_t kMaxCapsuleMisses = 4096;
std::vector<std::string> capsule_scope_replay_misses(const CapsuleToken& token);

// The token the calling thread carries (an empty one when none).
const CapsuleToken& current_capsule_token();
// Puts a token on the calling thread for the guard's lifetime and then
// restores the one it carried before.
class CapsuleTokenInstall {
 public:
  explicit CapsuleTokenInstall(CapsuleToken token);
  ~CapsuleTokenInstall();
  CapsuleTokenInstall(const CapsuleTokenInstall&) = delete;
  CapsuleTokenInstall& operator=(const CapsuleTokenInstall&) = delete;

 private:
  CapsuleToken previous_;
};

// Keeps a copy of the response, in the calling thread's scope when it carries
// a token, else in the process-wide recording, unless one is already held for
// the key. The copy leaves out every Set-Cookie header: a capsule never carries
// a site's login secrets.
void capsule_record(std::string_view method, std::string_view url, uint16_t status, const HeaderList& headers,
                    const Bytes& body);
// Nothing when no replay is under way for the calling thread (its token's
// scope, else the process-wide one); otherwise the stored response or
// "capsule miss: METHOD URL".
std::optional<base::Result<CapsuleResponse>> capsule_replay_lookup(std::string_view method, std::string_view url);
// Whether a replay answers the calling thread's requests (its token's, else
// the process-wide one): every request is then answered from the map or
// refused as a miss, without the network.
bool capsule_replay_under_way();

}  // namespace net
