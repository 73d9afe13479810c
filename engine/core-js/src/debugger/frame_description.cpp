// A stopped frame described twice, as compact JSON text for the DevTools
// front end and as a script object for the debugger natives; its visible
// bindings captured in one scope object; evaluation against that object.
#include <algorithm>

#include "base/utf8.h"
#include "js/debugger_engine.h"
#include "js/env.h"
#include "js/vm.h"
#include "debugger_natives.h"

namespace js {

namespace {

using Binding = std::pair<std::string, Value>;

// The environments from the current one outward, up to and including the
// first function (or root) scope, else to the outermost one.
std::vector<Env*> scope_chain_of(Env& env) {
  std::vector<Env*> chain;
  for (Env* e = &env; e; e = e->parent.get()) {
    chain.push_back(e);
    if (e->flag != 0) break;
  }
  return chain;
}

std::vector<Binding> sorted_bindings(const Env& env) {
  std::vector<Binding> out;
  {
    ReadBorrow reading(env.borrow);
    // A binding still uninitialized has no value to show.
    env.map.for_each_binding([&out](std::string_view name, const Value& v) {
      if (!v.is_uninitialized()) out.emplace_back(std::string(name), v);
    });
  }
  // Byte order: a name that is a prefix of another comes first.
  std::stable_sort(out.begin(), out.end(), [](const Binding& a, const Binding& b) { return a.first < b.first; });
  return out;
}

std::string function_name_of(const std::vector<CallFrame>& frames) {
  if (frames.empty() || !frames.back().function_name || frames.back().function_name->text.empty())
    return "(anonymous)";
  return frames.back().function_name->text;
}

void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  out += debug_json_escape(text);
  out += '"';
}

}  // namespace

std::string debug_json_escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  auto hex4 = [&out](uint32_t code) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
  };
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
          if (c < 0x20) hex4(c);
          else out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    // A lone surrogate kept in a string's generalized UTF-8 form goes out as
    // its \u escape, so the JSON text stays well-formed and keeps the code unit.
    if (c == 0xED && i + 2 < text.size()) {
      const auto c1 = static_cast<unsigned char>(text[i + 1]), c2 = static_cast<unsigned char>(text[i + 2]);
      if (c1 >= 0xA0 && c1 <= 0xBF && (c2 & 0xC0) == 0x80) {
        hex4(0xD000u | ((c1 & 0x3Fu) << 6) | (c2 & 0x3Fu));
        i += 3;
        continue;
      }
    }
    size_t start = i;
    char32_t cp = base::utf8_next(text, i);
    if (cp == base::kReplacementChar && !(i - start == 3 && text.substr(start, 3) == "\xEF\xBF\xBD"))
      base::utf8_append(out, cp);
    else
      out.append(text.substr(start, i - start));
  }
  return out;
}

FrameDescription describe_stopped_frame(Env& env, const std::vector<CallFrame>& frames, std::string_view reason,
                                        const Value* exception) {
  const std::string function = function_name_of(frames);
  std::string scopes_json;
  std::vector<Value> scope_objects;
  for (Env* e : scope_chain_of(env)) {
    const char* type = e->flag != 0 ? "local" : "block";
    std::vector<Binding> bindings = sorted_bindings(*e);
    if (!scope_objects.empty()) scopes_json += ',';
    scopes_json += "{\"type\":\"";
    scopes_json += type;
    scopes_json += "\",\"vars\":{";
    bool first = true;
    for (const Binding& b : bindings) {
      if (!first) scopes_json += ',';
      first = false;
      append_quoted(scopes_json, b.first);
      scopes_json += ':';
      append_quoted(scopes_json, b.second.to_string());
    }
    scopes_json += "}}";
    scope_objects.push_back(Value::object_from_pairs(
        {{"type", Value::from_str(type)}, {"object", Value::object_from_pairs(std::move(bindings))}}));
  }
  Value call_frame = Value::object_from_pairs(
      {{"functionName", Value::from_string(function)}, {"scopeChain", Value::new_array(std::move(scope_objects))}});
  std::vector<std::pair<std::string, Value>> paused = {{"reason", Value::from_str(reason)},
                                                       {"hitBreakpoints", Value::new_array({})},
                                                       {"callFrames", Value::new_array({std::move(call_frame)})}};
  std::string json = "{\"reason\":";
  append_quoted(json, reason);
  json += ",\"function\":";
  append_quoted(json, function);
  if (exception) {
    std::string description = exception->to_string();
    json += ",\"description\":";
    append_quoted(json, description);
    paused.emplace_back("description", Value::from_string(std::move(description)));
  }
  json += ",\"scopes\":[";
  json += scopes_json;
  json += "]}";
  return {Value::object_from_pairs(std::move(paused)), std::move(json)};
}

Value frame_scope_of(Env& env) {
  std::vector<Binding> visible;
  std::unordered_set<std::string> seen;
  for (Env* e : scope_chain_of(env)) {
    ReadBorrow reading(e->borrow);
    e->map.for_each_binding([&](std::string_view name, const Value& v) {
      if (!v.is_uninitialized() && seen.emplace(name).second) visible.emplace_back(std::string(name), v);
    });
  }
  return Value::object_from_pairs(std::move(visible));
}

FrameEvalResult debugger_eval_in_frame(Vm& vm, std::string_view expression) {
  if (!debugger_thread_state().frame_scope) return {false, "<not paused>"};
  std::string source = "(function(){ with(__debug_frame_scope()){ return (";
  source += expression;
  source += "); } })()";
  clear_console_entries();
  // The scope object comes from a binding of the evaluation's own root
  // scope, so the realm needs no global of that name.
  Rc<Env> root = Env::new_root();
  root->declare("__debug_frame_scope", Value::new_native(debug_frame_scope));
  Completion c = compile_and_run(vm, source, std::move(root));
  if (c.thrown) return {false, c.value.to_string()};
  return {true, c.value.to_string()};
}

}  // namespace js
