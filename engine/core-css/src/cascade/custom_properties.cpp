// Custom properties (CSS Variables 1): an element's declarations folded into
// a scope over the one it inherited, references among them resolved in at
// most six passes with self-references made guaranteed-invalid, then var()
// substituted in the ordinary properties.
#include "css/custom_properties.h"

#include <algorithm>
#include <iterator>

#include "base/hash.h"
#include "cascade/shorthand_longhands.h"
#include "css/apply_declaration.h"
#include "css/cascade.h"
#include "css/cascade_stores.h"
#include "css/length.h"
#include "css/value_builders.h"
#include "lib/text_scan.h"

namespace css {

namespace {

constexpr int kMaxPasses = 6;

thread_local uint32_t last_scope_id = 0;

uint32_t next_scope_id() {
  if (++last_scope_id == 0) last_scope_id = 1;
  return last_scope_id;
}

// The value of `name` in the nearest scope that holds it, outwards from `scope`.
const std::string* lookup(const CustomPropertyScope* scope, std::string_view name) {
  for (; scope != nullptr; scope = scope->parent.get())
    if (auto it = scope->vars.find(name); it != scope->vars.end()) return &it->second;
  return nullptr;
}

bool refers_to_itself(std::string_view value, std::string_view name) {
  for (size_t at = value.find("var("); at != std::string_view::npos; at = value.find("var(", at + 4)) {
    std::string_view rest = value.substr(at + 4);
    if (trim(rest.substr(0, rest.find_first_of(",)"))) == name) return true;
  }
  return false;
}

bool has_var(std::string_view v) { return v.find("var(") != std::string_view::npos; }


// CSS Variables 1 §3: a declaration whose var() fails is invalid at
// computed-value time, so the property (and each longhand a shorthand sets)
// takes its inherited value when it inherits, else its initial one (no
// entry). Each name settles on its own, so the order the failures are met
// in ("font" and "font-size" both failing) does not matter.
void take_inherited_or_initial(PropertyMap& props, std::string_view name, const ComputedStyle& parent) {
  const std::string* inherited = is_inherited_property(name) ? parent.props.value(name) : nullptr;
  if (inherited != nullptr) {
    props.insert_or_assign(name, *inherited);
  } else {
    props.erase(name);
  }
}

void make_invalid(PropertyMap& props, const std::string& name, const ComputedStyle& parent) {
  for (const std::string& longhand : longhands_of(name)) take_inherited_or_initial(props, longhand, parent);
  take_inherited_or_initial(props, name, parent);
}

void rebuild_background_color(PropertyMap& props) {
  const std::string* bg = props.value(PropertyId::kBackground);
  if (bg == nullptr || has_var(*bg)) return;
  const std::string* color = props.value(PropertyId::kBackgroundColor);
  if (color != nullptr && !has_var(*color)) return;
  for (const std::string& token : split_value_tokens(*bg))
    if (is_color_token(token)) {
      props.set(PropertyId::kBackgroundColor, token);
      return;
    }
}

void rebuild_border_sides(PropertyMap& props) {
  static constexpr PropertyId kShorthands[] = {PropertyId::kBorder, PropertyId::kBorderTop, PropertyId::kBorderRight,
                                               PropertyId::kBorderBottom, PropertyId::kBorderLeft};
  for (size_t which = 0; which < std::size(kShorthands); ++which) {
    const std::string* shorthand = props.value(kShorthands[which]);
    if (shorthand == nullptr || has_var(*shorthand)) continue;
    // A CSS-wide keyword wrote itself into every longhand, which the cascade
    // settles later.
    if (is_css_wide_keyword(trim(*shorthand))) continue;
    // Read before any longhand is written: a write may move the entries.
    const std::string whole = *shorthand;
    BorderParts parts = parse_border_value(whole);
    bool px_width = false;
    if (parts.width) {
      std::string_view w = trim(*parts.width);
      px_width = w.ends_with("px") && parse_number(trim(w.substr(0, w.size() - 2)), false).has_value();
    }
    for (size_t side = 0; side < 4; ++side) {
      if (which != 0 && which - 1 != side) continue;
      auto set_open = [&](PropertyId id, const std::optional<std::string>& v, std::string_view initial) {
        const std::string* cur = props.value(id);
        // A longhand holding the whole shorthand text took it from a var()
        // of the shorthand: it gets its own part, or its initial value when
        // the text has none.
        const bool whole_text = cur != nullptr && *cur == whole;
        if (!v) {
          if (whole_text) props.set(id, std::string(initial));
          return;
        }
        if (cur == nullptr || has_var(*cur) || (whole_text && *v != whole)) props.set(id, *v);
      };
      set_open(kBorderSidePartIds[side][kBorderStyle], parts.style, "none");
      set_open(kBorderSidePartIds[side][kBorderColor], parts.color, "currentcolor");
      const PropertyId width = kBorderSidePartIds[side][kBorderWidth];
      if (px_width || !parts.width) {
        set_open(width, parts.width, "3px");
      } else if (const std::string* cur = props.value(width); cur != nullptr && *cur == whole && *parts.width != whole) {
        props.erase(property_name(width));
      }
    }
  }
}

void reapply_margin_and_padding(PropertyMap& props) {
  for (PropertyId id : {PropertyId::kMargin, PropertyId::kPadding}) {
    const std::string* shorthand = props.value(id);
    if (shorthand == nullptr || has_var(*shorthand)) continue;
    bool stale = false;
    const PropertyId* sides = id == PropertyId::kMargin ? kMarginSideIds : kPaddingSideIds;
    for (size_t side = 0; side < 4; ++side) {
      const std::string* cur = props.value(sides[side]);
      if (cur != nullptr && (has_var(*cur) || has_several_value_tokens(*cur))) stale = true;
    }
    if (stale) {
      std::string value = *shorthand;
      apply_declaration(props, property_name(id), value);
    }
  }
}

}  // namespace

std::pair<std::string, bool> substitute_vars(std::string_view value, const CustomPropertyScope& scope) {
  std::string out;
  out.reserve(value.size());
  bool resolved = true;
  size_t i = 0;
  while (i < value.size()) {
    if (value.compare(i, 4, "var(") != 0) {
      out += value[i++];
      continue;
    }
    size_t close = find_closing_paren(value, i + 3);
    if (close == std::string_view::npos) {
      out += value[i++];
      continue;
    }
    std::string_view inside = value.substr(i + 4, close - i - 4);
    size_t comma = inside.find(',');
    std::string_view name = trim(inside.substr(0, comma));
    std::optional<std::string_view> fallback;
    if (comma != std::string_view::npos) fallback = trim(inside.substr(comma + 1));
    const std::string* found = lookup(&scope, name);
    if (found != nullptr && *found != kGuaranteedInvalid) {
      out += *found;
    } else if (fallback) {
      out += *fallback;
    } else if (auto initial = registered_initial_value(name)) {
      out += *initial;
    } else {
      resolved = false;
    }
    if (out.size() > kMaxSubstitutedBytes) return {std::string(kGuaranteedInvalid), false};
    i = close + 1;
  }
  return {std::move(out), resolved};
}

void resolve_custom_properties(ComputedStyle& style, const std::vector<const Declaration*>& rule_custom,
                               const ComputedStyle& parent) {
  style.scope = parent.scope;
  style.scope_id = parent.scope_id;
  if (!rule_custom.empty() || !style.custom_decls.empty()) {
    bool cacheable = style.custom_decls.empty();
    std::vector<uint64_t> identities;
    uint64_t hash = 0;
    for (const Declaration* d : rule_custom) {
      identities.push_back(reinterpret_cast<uintptr_t>(d));
      hash = base::fx_add(hash, identities.back());
    }
    std::optional<std::pair<ScopeRef, uint32_t>> hit;
    if (cacheable) hit = scope_cache_lookup(style.scope_id, identities, hash);
    if (hit) {
      style.scope = hit->first;
      style.scope_id = hit->second;
    } else {
      uint32_t parent_id = style.scope_id;
      auto scope = std::make_shared<CustomPropertyScope>();
      for (const Declaration* d : rule_custom) scope->vars.insert_or_assign(d->property, d->value);
      for (auto& [name, value] : style.custom_decls) scope->vars.insert_or_assign(std::move(name), std::move(value));
      style.custom_decls.clear();
      scope->parent = parent.scope;
      std::vector<std::string> pending = names_with_var(scope->vars);
      for (int pass = 0; pass < kMaxPasses && !pending.empty(); ++pass) {
        std::vector<std::pair<std::string, std::string>> updates;
        for (const std::string& name : pending) {
          const std::string& current = scope->vars.find(name)->second;
          std::string next = refers_to_itself(current, name) ? std::string(kGuaranteedInvalid)
                                                             : substitute_vars(current, *scope).first;
          if (next != current) updates.emplace_back(name, std::move(next));
        }
        if (updates.empty()) break;
        for (auto& [name, value] : updates) scope->vars.insert_or_assign(name, std::move(value));
      }
      style.scope = scope;
      style.scope_id = next_scope_id();
      if (cacheable) scope_cache_store(parent_id, identities, hash, style.scope, style.scope_id);
    }
  }
  resolve_property_vars(style, parent);
}

void resolve_property_vars(ComputedStyle& style, const ComputedStyle& parent) {
  PropertyMap& props = style.props;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    // The entries holding "var(", in map order, walked by position: only
    // texts change in this walk, so positions hold. Another pass is needed
    // only when a text written in this one refers again: an unchanged text
    // gives the same result every time.
    bool referring = false, changed = false, again = false;
    std::vector<std::string> failed;
    for (size_t pos = 0; pos < props.size(); ++pos) {
      const SharedText& text = props.shared_text_at(pos);
      if (!text.has_var()) continue;
      referring = true;
      // A value shared by many maps (a declaration's, or the parent's) is
      // substituted once per scope, and its result shared in turn.
      std::optional<SharedSubstitution> shared = shared_substitution_get(style.scope_id, text);
      if (!shared) {
        const std::string& value = *text.get();
        std::pair<std::string, bool> result;
        if (auto memo = substitution_memo_get(style.scope_id, value)) {
          result = std::move(*memo);
        } else {
          result = substitute_vars(value, *style.scope);
          substitution_memo_put(style.scope_id, value, result.first, result.second);
        }
        shared = shared_substitution_put(style.scope_id, text, std::move(result.first), result.second);
      }
      if (!shared->all_resolved) {
        failed.emplace_back(props.name_at(pos));
      } else if (shared->changed) {
        const SharedText& result = *shared->result.get();
        again = again || result.has_var();
        props.set_shared_at(pos, result);
        changed = true;
      }
    }
    if (!referring) break;
    for (const std::string& name : failed) {
      make_invalid(props, name, parent);
      changed = again = true;
    }
    if (!changed || !again) break;
  }
  rebuild_background_color(props);
  rebuild_border_sides(props);
  reapply_margin_and_padding(props);
}

}  // namespace css
