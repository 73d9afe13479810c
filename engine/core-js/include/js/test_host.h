#pragma once
// The host object of the conformance-suite mode: `$262` with `global`,
// `evalScript`, `createRealm`, `gc` and `detachArrayBuffer`, and the shell's
// `print`, per test262's INTERPRETING.md ("Host-defined functions").
#include <memory>
#include <vector>

#include "js/value.h"

namespace js {

struct Vm;

// The realms of one run. A host is current on its thread while it lives;
// the realms `createRealm` builds live until it ends, so values may pass
// between realms freely during the run.
class TestHost {
 public:
  // `print` becomes every realm's global print; with `create_realms` off
  // `$262.createRealm` throws a TypeError.
  TestHost(NativeFn print, bool create_realms);
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;
  // Binds `print` and a `$262` of this realm into the realm's globals.
  void install(Vm& vm);

  struct Realms;

 private:
  std::unique_ptr<Realms> realms_;
  TestHost* saved_ = nullptr;
};

}  // namespace js
