/*
 * Writes a tab's privacy settings as compact JSON and answers whether a site's permission is
 * blocked. The settings' own keys are listed in alphabetical order and append_sorted_json orders
 * the nested permissions, so key order in the input does not change the text.
 */
#include <algorithm>
#include <cmath>

#include "base/float_text.h"
#include "shell/json_record.h"
#include "tabs/privacy.h"

namespace tabs {

namespace {

// A number as written when it is a plain integer, else the shortest f64 text.
void append_number(std::string& out, const base::JsonValue& v) {
  // Digits are copied as they stand, so an integer beyond 2^53 keeps them all; 1.50 or 1e3 goes
  // through the f64 text instead.
  if (!v.number_text.empty() && v.number_text.find_first_of(".eE") == std::string::npos) {
    out += v.number_text;
    return;
  }
  shell::append_json_f64(out, v.number);
}

}  // namespace

// The values come from the JSON reader, whose nesting bound also bounds this walk.
void append_sorted_json(std::string& out, const base::JsonValue& value) {
  using K = base::JsonValue::Kind;
  switch (value.kind) {
    case K::Null: out += "null"; return;
    case K::Bool: out += value.boolean ? "true" : "false"; return;
    case K::Number: append_number(out, value); return;
    case K::String: base::append_json_string(out, value.string); return;
    case K::Array: {
      out += '[';
      for (size_t i = 0; i < value.array.size(); ++i) {
        if (i) out += ',';
        append_sorted_json(out, value.array[i]);
      }
      out += ']';
      return;
    }
    case K::Object: {
      std::vector<const base::JsonMember*> members;
      members.reserve(value.object.size());
      // Sorting pointers leaves the const value in its own order and copies no members. The sort
      // is stable, so equal keys keep their input order: {"b":1,"a":2} becomes {"a":2,"b":1}.
      for (const base::JsonMember& m : value.object) members.push_back(&m);
      // std::string compares as unsigned bytes through char_traits<char>::compare.
      std::ranges::stable_sort(members, {}, [](const base::JsonMember* m) -> const std::string& { return m->first; });
      out += '{';
      for (size_t i = 0; i < members.size(); ++i) {
        if (i) out += ',';
        base::append_json_string(out, members[i]->first);
        out += ':';
        append_sorted_json(out, members[i]->second);
      }
      out += '}';
      return;
    }
  }
}

std::string PrivacyConfig::serialize() const {
  std::string perms;
  append_sorted_json(perms, permissions);
  return shell::JsonRecord()
      .boolean("blockTrackers", block_trackers)
      .boolean("fingerprintResistance", fingerprint_resistance)
      .boolean("httpsOnly", https_only)
      .raw("permissions", perms)
      .f64("seed", seed)
      .boolean("testHooks", test_hooks)
      .finish();
}

// Only the exact string "block" under the origin and then the key counts; an absent site, an
// absent key or a value of another type gives false, as in the page script's decision().
bool PrivacyConfig::blocks(std::string_view origin, std::string_view key) const {
  if (!permissions.is_object()) return false;
  const base::JsonValue* site = permissions.find(origin);
  if (!site || !site->is_object()) return false;
  const base::JsonValue* decision = site->find(key);
  return decision && decision->is_string() && decision->string == "block";
}

}  // namespace tabs
