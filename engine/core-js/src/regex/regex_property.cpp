// \p{...} after ECMA-262 §22.2.2.9 (UnicodeMatchProperty): a lone name is a
// General_Category value or a binary property; name=value takes
// General_Category/gc, Script/sc or Script_Extensions/scx. A name must be one
// of its Unicode aliases exactly (no loose matching); the data is ICU's.
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <string>
#include <unordered_map>

#include "base/hash.h"
#include "base/unicode.h"
#include "js/regex.h"

namespace js {

namespace {

struct Resolved {
  enum Kind : uint8_t { Unknown, Any, Ascii, Assigned, Binary, Category, Script, ScriptExtensions };
  Kind kind = Unknown;
  int32_t value = 0;  // the UProperty, category mask or script code
};

// ICU numbers the aliases of a name from 0 (short, long, then any others).
constexpr int kMaxAliases = 8;

bool is_property_alias(UProperty prop, const std::string& name) {
  for (int choice = 0; choice < kMaxAliases; ++choice) {
    const char* alias = u_getPropertyName(prop, static_cast<UPropertyNameChoice>(choice));
    if (alias != nullptr && name == alias) return true;
  }
  return false;
}

bool is_value_alias(UProperty prop, int32_t value, const std::string& name) {
  for (int choice = 0; choice < kMaxAliases; ++choice) {
    const char* alias = u_getPropertyValueName(prop, value, static_cast<UPropertyNameChoice>(choice));
    if (alias != nullptr && name == alias) return true;
  }
  return false;
}

Resolved resolve_value(UProperty prop, const std::string& value) {
  // Script_Extensions takes its values from Script.
  UProperty value_prop = prop == UCHAR_GENERAL_CATEGORY ? UCHAR_GENERAL_CATEGORY_MASK : UCHAR_SCRIPT;
  int32_t v = u_getPropertyValueEnum(value_prop, value.c_str());
  if (v == UCHAR_INVALID_CODE || !is_value_alias(value_prop, v, value)) return {};
  if (prop == UCHAR_GENERAL_CATEGORY) return {Resolved::Category, v};
  return {prop == UCHAR_SCRIPT ? Resolved::Script : Resolved::ScriptExtensions, v};
}

Resolved resolve(const std::string& name) {
  if (size_t eq = name.find('='); eq != std::string::npos) {
    std::string key = name.substr(0, eq), value = name.substr(eq + 1);
    if (key == "General_Category" || key == "gc") return resolve_value(UCHAR_GENERAL_CATEGORY, value);
    if (key == "Script" || key == "sc") return resolve_value(UCHAR_SCRIPT, value);
    if (key == "Script_Extensions" || key == "scx") return resolve_value(UCHAR_SCRIPT_EXTENSIONS, value);
    return {};
  }
  if (name == "Any") return {Resolved::Any, 0};
  if (name == "ASCII") return {Resolved::Ascii, 0};
  if (name == "Assigned") return {Resolved::Assigned, 0};
  if (Resolved gc = resolve_value(UCHAR_GENERAL_CATEGORY, name); gc.kind != Resolved::Unknown) return gc;
  UProperty prop = u_getPropertyEnum(name.c_str());
  if (prop >= UCHAR_BINARY_START && prop < UCHAR_BINARY_LIMIT && is_property_alias(prop, name))
    return {Resolved::Binary, prop};
  return {};
}

// Names come from page patterns: the per-thread memo of resolved names is kept small.
constexpr size_t kMaxMemo = 256;

const Resolved& resolve_memo(std::string_view name) {
  thread_local std::unordered_map<std::string, Resolved, base::RandomHash, base::StringEq> memo;
  if (auto it = memo.find(name); it != memo.end()) return it->second;
  if (memo.size() >= kMaxMemo) memo.clear();
  std::string key(name);
  Resolved r = resolve(key);
  return memo.emplace(std::move(key), r).first->second;
}

}  // namespace

bool regex_unicode_property_known(std::string_view name) { return resolve_memo(name).kind != Resolved::Unknown; }

bool regex_unicode_property_match(std::string_view name, char32_t c) {
  const Resolved& r = resolve_memo(name);
  UChar32 cp = static_cast<UChar32>(c);
  switch (r.kind) {
    case Resolved::Unknown: return false;
    case Resolved::Any: return c <= 0x10FFFF;
    case Resolved::Ascii: return c < 0x80;
    case Resolved::Assigned: return c <= 0x10FFFF && u_charType(cp) != U_UNASSIGNED;
    case Resolved::Binary: return u_hasBinaryProperty(cp, static_cast<UProperty>(r.value));
    case Resolved::Category: return (U_GET_GC_MASK(cp) & static_cast<uint32_t>(r.value)) != 0;
    case Resolved::Script: return u_getIntPropertyValue(cp, UCHAR_SCRIPT) == r.value;
    case Resolved::ScriptExtensions: return uscript_hasScript(cp, static_cast<UScriptCode>(r.value));
  }
  return false;
}

bool regex_class_escape_match(char letter, char32_t c) {
  auto digit = [&] { return c >= '0' && c <= '9'; };
  auto word = [&] { return digit() || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  // WhiteSpace and LineTerminator (ECMA-262 §12.2, §12.3): Unicode's
  // White_Space but U+0085, and U+FEFF.
  auto space = [&] { return (c != 0x85 && base::is_white_space(c)) || c == 0xFEFF; };
  switch (letter) {
    case 'd': return digit();
    case 'D': return !digit();
    case 'w': return word();
    case 'W': return !word();
    case 's': return space();
    case 'S': return !space();
    default: return false;
  }
}

}  // namespace js
