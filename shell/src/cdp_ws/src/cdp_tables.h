#pragma once
// The dispatcher's method tables, generated at build time from methods.tsv.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cdp_ws {

// What an exact-table method does besides its fixed result.
enum class ExactAction : uint8_t {
  None,
  Network,
  Attach,
  AutoAttach,
  Discover,
  RuntimeEnable,
  IsolatedWorld,
  Navigate,
  CreateTarget,
  History,
  HistoryGo,
  Reload,
};

struct ExactEntry {
  std::string_view method;
  std::string_view result;  // empty when the action makes it
  ExactAction action;
};

struct TargetEntry {
  std::string_view method;
  std::string_view result;
};

extern const ExactEntry kExactTable[];
extern const size_t kExactTableSize;
extern const std::string_view kPrefixTable[];
extern const size_t kPrefixTableSize;
extern const TargetEntry kTargetTable[];
extern const size_t kTargetTableSize;
// Methods the engine thread answers itself: forwarded, whatever the prefix table says.
extern const std::string_view kEngineMethods[];
extern const size_t kEngineMethodsSize;
// Methods the page's __cdp answers: forwarded, whatever the prefix table says.
extern const std::string_view kForwardMethods[];
extern const size_t kForwardMethodsSize;
// {"version":{"major":"1","minor":"3"},"domains":[{"domain","commands":[{"name"}],"events":[{"name"}]}]}
extern const std::string_view kProtocolDescriptor;

}  // namespace cdp_ws
