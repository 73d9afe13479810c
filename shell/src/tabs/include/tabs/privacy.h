#pragma once
// A tab's privacy settings and the script that carries them into its pages.
#include <atomic>
#include <cstdint>
#include <string>

#include "base/json.h"
#include "base/result.h"

namespace tabs {

struct PrivacyConfig {
  bool block_trackers = false;
  bool fingerprint_resistance = false;
  bool https_only = false;
  base::JsonValue permissions;  // null when absent
  double seed = 0;
  bool test_hooks = false;

  // The six keys in their fixed order; `permissions` with every object's keys
  // in ascending byte order, `seed` always with a fraction part.
  std::string serialize() const;
  // True when `permissions` gives `origin` the decision "block" for `key`
  // ("camera", "mic", "geo", "notif").
  bool blocks(std::string_view origin, std::string_view key) const;
};

// Reads the object form or the array of the six values in key order. Errors
// name the key (duplicate field, missing field) or what was expected.
base::Result<PrivacyConfig> read_privacy_config(const base::JsonValue& value);

// Writes a parsed JSON value back: objects with their keys sorted by UTF-8
// bytes, integers as integers, other numbers in the shortest round-trip form.
void append_sorted_json(std::string& out, const base::JsonValue& value);

// The script run at the start of every top-level document of the tab: the
// configuration lives in its closure, nothing of it is put on the page's window.
std::string privacy_script(const PrivacyConfig& config);

// Tracker requests answered with an empty response, by every tab of the process.
inline std::atomic<uint64_t> BLOCKED_TRACKERS{0};

}  // namespace tabs
