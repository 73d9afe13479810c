// The list is a Proxy made by a small script function of the realm, as the
// dataset map is: index digits and the list members go to one native that
// reads the element's "class" attribute, works on its token set and writes
// the set back. Tokens are converted with String() in the script, so an
// object's own toString runs, as WebIDL's DOMString conversion asks.
#include "dom/class_list.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>

#include "base/ascii.h"
#include "dom/range_natives.h"
#include "dom/script_made_objects.h"
#include "dom/shared_document.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"

namespace js {

namespace {

// op(el, what, a, b, count): `what` is one of the numbers below; a and b the
// converted arguments, the variadic ones in an array.
constexpr std::string_view kClassListFactorySource = R"((function (el, op) {
  function texts(args) {
    var out = [];
    for (var i = 0; i < args.length; i++) out.push(String(args[i]));
    return out;
  }
  var target = {
    item: function (i) { return op(el, 1, i); },
    contains: function (t) { return op(el, 2, String(t)); },
    add: function () { op(el, 3, texts(arguments)); },
    remove: function () { op(el, 4, texts(arguments)); },
    toggle: function (t, force) {
      if (arguments.length < 1) throw new TypeError("Failed to execute 'toggle' on 'DOMTokenList': 1 argument required, but only 0 present.");
      return op(el, 5, String(t), force === undefined ? undefined : !!force);
    },
    replace: function (a, b) {
      if (arguments.length < 2) throw new TypeError("Failed to execute 'replace' on 'DOMTokenList': 2 arguments required, but only " + arguments.length + " present.");
      return op(el, 6, String(a), String(b));
    },
    supports: function () { throw new TypeError("DOMTokenList has no supported tokens."); },
    toString: function () { return op(el, 0); },
    // WebIDL §3.7.9: an iterable with an indexed getter takes Array's own.
    forEach: Array.prototype.forEach,
    keys: Array.prototype.keys,
    values: Array.prototype.values,
    entries: Array.prototype.entries
  };
  target[Symbol.iterator] = Array.prototype[Symbol.iterator];
  target[Symbol.toStringTag] = 'DOMTokenList';
  return new Proxy(target, {
    get: function (t, k) {
      if (typeof k !== 'string' || k in t) return t[k];
      if (k === 'length') return op(el, 8);
      if (k === 'value') return op(el, 0);
      if (/^(0|[1-9][0-9]*)$/.test(k)) return op(el, 9, k);
      return t[k];
    },
    set: function (t, k, v) {
      if (k === 'value') el.setAttribute('class', String(v));
      else t[k] = v;
      return true;
    },
    has: function (t, k) {
      if (typeof k !== 'string') return k in t;
      if (k === 'length' || k === 'value' || k in t) return true;
      return /^(0|[1-9][0-9]*)$/.test(k) && op(el, 9, k) !== undefined;
    }
  });
}))";

// The order is fixed by the script above, which passes bare numbers: 0 is kListValue, 5
// kListToggle, 9 kListIndex. Inserting or reordering a name without changing the script would send
// calls to the wrong case.
enum ClassListOp : uint8_t { kListValue, kListItem, kListContains, kListAdd, kListRemove, kListToggle, kListReplace, kListTokens, kListLength, kListIndex };

// DOM §7.1 "validate a token": the empty text and text with ASCII white
// space are refused.
std::optional<Completion> token_error(std::string_view token) {
  // Emptiness is tested first because the two failures have different exception names. No value
  // returned means the token is valid.
  if (token.empty())
    return Completion::thrown_value(new_dom_exception("SyntaxError", "The token provided must not be empty."));
  if (std::ranges::any_of(token, [](char c) { return base::is_ascii_space(c); }))
    return Completion::thrown_value(new_dom_exception(
        "InvalidCharacterError", "The token provided ('" + std::string(token) + "') contains HTML space characters, which are not valid in tokens."));
  return std::nullopt;
}

// Anything that is not an array gives no tokens, so add or remove then works on an empty list. The
// strings are owned copies, and the caller must keep them alive while the set holds views of them.
std::vector<std::string> texts_of(const Value& list) {
  std::vector<std::string> out;
  if (list.is_array())
    for (const Value& v : list.array_data()->items) out.push_back(v.to_string());
  return out;
}

std::string serialise(const std::vector<std::string_view>& set) {
  std::string out;
  for (std::string_view t : set) {
    // Testing out for emptiness works as a "not the first" test because the sets hold no empty
    // tokens. An empty set gives the empty text.
    if (!out.empty()) out += ' ';
    out += t;
  }
  return out;
}

// DOM §7.1 "update steps": nothing when there is no attribute and the set
// is empty, else the serialised set is written (even when unchanged).
void write_back(const dom::SharedDocument& doc, size_t node, const std::optional<std::string>& before,
                const std::vector<std::string_view>& set) {
  // Removing the last token from class="a" therefore leaves class="" and does not drop the
  // attribute, while a remove on an element without the attribute does not create one.
  if (!before && set.empty()) return;
  const std::string text = serialise(set);
  {
    // The borrow covers just the write and is released before note_attribute_change, which is
    // handed the document and the earlier value.
    auto d = doc->borrow_mut();
    d->set_attribute_exact(node, "class", text);
  }
  note_attribute_change(doc, node, "class", before);
}

// The token is copied into the value, since the views die with the native call. The missing value
// is chosen by the caller because item() and plain indexing differ in it.
Value index_result(const std::vector<std::string_view>& set, uint64_t index, Value missing) {
  return index < set.size() ? Value::from_string(std::string(set[index])) : missing;
}

Completion class_list_native(const Value&, const Value* args, size_t argc) {
  const Value& el = arg_at(args, argc, 0);
  // The first argument comes from script, so it is checked before it is used as a node; anything
  // else gives undefined without an exception.
  if (!el.is_heap_kind(HeapKind::Dom) || !el.dom_document()) return Completion::normal(Value());
  const dom::SharedDocument& doc = el.dom_document();
  const size_t node = el.dom_node();
  const auto op = static_cast<ClassListOp>(arg_at(args, argc, 1).to_number());
  std::optional<std::string> before;
  {
    auto d = doc->borrow();
    if (!d->contains(node) || !d->node(node).is_element()) return Completion::normal(Value());
    // The attribute is copied out because the view belongs to the document and the borrow ends
    // here. An absent attribute stays apart from an empty one, which write_back depends on.
    if (std::optional<std::string_view> v = d->get_attribute_exact(node, "class")) before = std::string(*v);
  }
  // The raw attribute text is returned before any parsing, so class="b  a b" reads back with its
  // spacing and duplicate intact.
  if (op == kListValue) return Completion::normal(Value::from_string(before.value_or("")));
  // The set holds views into before, and later into the argument strings. All of those must
  // outlive the write_back call, and before must not be changed until then.
  std::vector<std::string_view> set = ordered_token_set(before ? std::string_view(*before) : std::string_view());
  const Value& a = arg_at(args, argc, 2);
  switch (op) {
    case kListLength: return Completion::normal(Value::number(static_cast<double>(set.size())));
    // item() past the end gives null, where list[i] gives undefined.
    case kListItem: return Completion::normal(index_result(set, webidl_unsigned_long(a), Value::null()));
    case kListIndex: {
      const double i = a.to_number();
      // The comparison is made on doubles before the cast, so a very long digit string from the
      // proxy is found out of range and never converted to an integer it does not fit. The proxy's
      // "has" trap relies on undefined meaning "no such index".
      return Completion::normal(i >= 0 && i < static_cast<double>(set.size()) ? index_result(set, static_cast<uint64_t>(i), Value())
                                                                                : Value());
    }
    case kListTokens: {
      std::vector<Value> out;
      out.reserve(set.size());
      for (std::string_view t : set) out.push_back(Value::from_string(std::string(t)));
      return Completion::normal(Value::new_array(std::move(out)));
    }
    case kListContains: {
      const std::string token = a.to_string();
      // No validation here: an empty token or one with white space is simply not found and gives
      // false.
      return Completion::normal(Value::boolean(std::ranges::find(set, token) != set.end()));
    }
    case kListAdd:
    case kListRemove: {
      const std::vector<std::string> tokens = texts_of(a);
      // All tokens are checked before the set is touched, so add("a", "") throws without having
      // added "a".
      for (const std::string& t : tokens)
        if (std::optional<Completion> thrown = token_error(t)) return *thrown;
      // Sets, so that many tokens on a long list stay linear.
      if (op == kListAdd) {
        // The hash set tracks membership while the vector keeps the order. Inserting each new
        // token into both means add("x", "x") appends it once.
        std::unordered_set<std::string_view> present(set.begin(), set.end());
        for (const std::string& t : tokens)
          if (present.insert(t).second) set.push_back(t);
      } else {
        const std::unordered_set<std::string_view> gone(tokens.begin(), tokens.end());
        // The remaining tokens keep their order, and tokens that were not in the list are ignored.
        std::erase_if(set, [&](std::string_view t) { return gone.contains(t); });
      }
      // Reached even when no token was added or removed, so add() without arguments on class=" a
      // a " still rewrites it as "a".
      write_back(doc, node, before, set);
      return Completion::normal(Value());
    }
    case kListToggle: {
      const std::string token = a.to_string();
      if (std::optional<Completion> thrown = token_error(token)) return *thrown;
      const Value& force = arg_at(args, argc, 3);
      auto at = std::ranges::find(set, token);
      if (at != set.end()) {
        // A present token with force true is already in the wanted state: the result is true and
        // the attribute is not written.
        if (!force.is_undefined() && force.to_boolean()) return Completion::normal(Value::boolean(true));
        set.erase(at);
        write_back(doc, node, before, set);
        return Completion::normal(Value::boolean(false));
      }
      // The mirror case: an absent token with force false stays absent and nothing is written.
      // With force undefined, both early returns are skipped and the token flips.
      if (!force.is_undefined() && !force.to_boolean()) return Completion::normal(Value::boolean(false));
      set.push_back(token);
      write_back(doc, node, before, set);
      return Completion::normal(Value::boolean(true));
    }
    case kListReplace: {
      const std::string token = a.to_string(), fresh = arg_at(args, argc, 3).to_string();
      // Emptiness of either argument is tested before white space in either one, so replace("a b",
      // "") throws SyntaxError and not InvalidCharacterError.
      if (token.empty() || fresh.empty()) return *token_error("");
      if (std::optional<Completion> thrown = token_error(token)) return *thrown;
      if (std::optional<Completion> thrown = token_error(fresh)) return *thrown;
      auto at = std::ranges::find(set, token);
      // When the old token is absent nothing is written, so no attribute change is noted.
      if (at == set.end()) return Completion::normal(Value::boolean(false));
      // Ordered-set replace: the first of either token becomes the new
      // one, every other instance of both goes.
      std::vector<std::string_view> out;
      bool placed = false;
      // On "a b c", replacing "c" with "a" gives "a b": the "a" already there takes the place and
      // "c" is dropped. Replacing "a" with "c" gives "c b".
      for (std::string_view t : set) {
        if (t != token && t != fresh) {
          out.push_back(t);
        } else if (!placed) {
          out.push_back(fresh);
          placed = true;
        }
      }
      write_back(doc, node, before, out);
      return Completion::normal(Value::boolean(true));
    }
    default: return Completion::normal(Value());
  }
}

}  // namespace

// The result holds views into text, so the caller must keep that text alive and unchanged. For " b
// a  b " it is "b", "a".
std::vector<std::string_view> ordered_token_set(std::string_view text) {
  std::vector<std::string_view> out;
  std::unordered_set<std::string_view> seen;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && base::is_ascii_space(text[at])) ++at;
    size_t end = at;
    while (end < text.size() && !base::is_ascii_space(text[end])) ++end;
    // Trailing white space leaves end equal to at, which would otherwise add an empty token.
    if (end > at) {
      const std::string_view token = text.substr(at, end - at);
      if (seen.insert(token).second) out.push_back(token);
    }
    at = end;
  }
  return out;
}

Value class_list_of(const dom::SharedDocument& doc, size_t node) {
  // The native is passed on to the factory script, whose op parameter follows the element; the
  // script reaches the attribute through it for everything but writes to value.
  return element_script_object(doc, node, "__class_list", "__class_list_factory", kClassListFactorySource,
                               {shared_native(class_list_native)});
}

}  // namespace js
