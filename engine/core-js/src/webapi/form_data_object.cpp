// FormData objects (XHR §5): an entry list of (name, value) where a value is
// a string or a File, in the hidden "__fddata__" Array of [name, value]
// Arrays; the members as own natives. As a body the list is written as
// multipart/form-data (HTML §4.10.21.8, RFC 7578), and formData() reads such
// a body back into a list.
#include <algorithm>
#include <atomic>
#include <cstdio>

#include <sys/random.h>

#include "base/ascii.h"
#include "base/utf8.h"
#include "js/builtins.h"
#include "js/iteration.h"
#include "js/object.h"
#include "js/page_fetch.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"
#include "js/web_data.h"

namespace js {

namespace {

constexpr std::string_view kEntriesSlot = "__fddata__";

// The receiver check of the members: they are plain natives that script can call on another
// object, so a value without the hidden Array gives none here and the caller picks its own empty
// answer.
std::optional<Value> entry_store(const Value& self) {
  if (!self.is_object()) return std::nullopt;
  std::optional<Value> store = get_own(self, kEntriesSlot);
  if (!store || !store->is_array()) return std::nullopt;
  return store;
}

// Works from a snapshot, so callers can loop over the result, and even run script, while the list
// itself changes. Names come back as strings, values as they are stored.
FormEntries read_entries(const Value& store) {
  const std::vector<Value> items = array_snapshot(Rc<ArrayData>::share(store.array_data()));
  FormEntries out;
  out.reserve(items.size());
  for (const Value& entry : items)
    out.emplace_back(get_index(entry, Value::number(0)).to_string(), get_index(entry, Value::number(1)));
  return out;
}

// Replaces the contents of the same Array, so the object's slot keeps pointing at it. The new
// pairs are built before the borrow starts, and `fresh`, which holds the old items after the swap,
// is destroyed once the borrow has ended.
void write_entries(const Value& store, const FormEntries& entries) {
  std::vector<Value> fresh;
  fresh.reserve(entries.size());
  for (const auto& [name, value] : entries) fresh.push_back(Value::new_array({Value::from_string(name), value}));
  {
    ArrayData& data = *store.array_data();
    WriteBorrow writing(data.borrow);
    data.items.swap(fresh);
  }
}

// XHR §5 "create an entry": a string value as its USV text; a Blob becomes
// a File, named by the filename argument, else its own name, else "blob".
Completion entry_value(const Value* args, size_t argc, Value& out) {
  const Value& value = arg_at(args, argc, 1);
  if (!blob_view(value)) {
    if (argc > 2) return throw_error("TypeError: FormData: a filename is given only with a Blob");
    std::string text;
    if (std::optional<Completion> thrown = script_text(value, text)) return *thrown;
    out = Value::from_string(usv_text(std::move(text)));
    return Completion::normal(Value());
  }
  std::string name = argc > 2 ? arg_at(args, argc, 2).to_string()
                     : is_file_object(value) ? get_member(value, "name").to_string()
                                      : std::string("blob");
  // A File given without a filename goes in as the same object, so get() hands back the very File
  // that was appended.
  if (is_file_object(value) && argc <= 2) {
    out = value;
    return Completion::normal(Value());
  }
  // A renamed File keeps its time; a Blob's File is made now.
  const double modified = is_file_object(value) ? get_member(value, "lastModified").to_number() : file_time_now();
  out = make_file_object(blob_bytes(value).value_or(std::vector<uint8_t>{}), get_member(value, "type").to_string(),
                         std::move(name), modified);
  return Completion::normal(Value());
}

// With needed = 1 and member "get" the text reads "TypeError: FormData.get: 1 argument required";
// any other count takes the plural.
Completion too_few(std::string_view member, size_t needed) {
  return throw_error("TypeError: FormData." + std::string(member) + ": " + std::to_string(needed) + " argument" +
                     (needed == 1 ? "" : "s") + " required");
}

Completion form_append(const Value& self, const Value* args, size_t argc) {
  if (argc < 2) return too_few("append", 2);
  Value value;
  // The value is converted before the list is looked up, so a bad value throws even when the
  // receiver has no list.
  if (Completion c = entry_value(args, argc, value); c.thrown) return c;
  std::optional<Value> store = entry_store(self);
  if (!store) return Completion::normal(Value());
  ArrayData& data = *store->array_data();
  WriteBorrow writing(data.borrow);
  // The name is stored as USV text because get, getAll, has, set and delete convert the name they
  // look for in the same way; without it an equal name could fail to match.
  data.items.push_back(Value::new_array({Value::from_string(usv_text(arg_at(args, argc, 0).to_string())), value}));
  return Completion::normal(Value());
}

// set(): the first entry of the name takes the value, the others go.
Completion form_set(const Value& self, const Value* args, size_t argc) {
  if (argc < 2) return too_few("set", 2);
  Value value;
  if (Completion c = entry_value(args, argc, value); c.thrown) return c;
  std::optional<Value> store = entry_store(self);
  if (!store) return Completion::normal(Value());
  const std::string name = usv_text(arg_at(args, argc, 0).to_string());
  FormEntries entries = read_entries(*store);
  // Setting a to 9 in [a=1, b=2, a=3] gives [a=9, b=2]: the first match keeps its place and later
  // ones go. A name not in the list is added at the end.
  auto first = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == name; });
  if (first == entries.end()) {
    entries.emplace_back(name, value);
  } else {
    first->second = value;
    // The search starts after `first`, which is a real entry in this branch, so first + 1 is at
    // most end() and the range may be empty.
    entries.erase(std::remove_if(first + 1, entries.end(), [&](const auto& e) { return e.first == name; }),
                  entries.end());
  }
  write_entries(*store, entries);
  return Completion::normal(Value());
}

// Gives the first entry of the name; null stands both for a missing name and for a receiver
// without a list.
Completion form_get(const Value& self, const Value* args, size_t argc) {
  if (argc < 1) return too_few("get", 1);
  const std::string name = usv_text(arg_at(args, argc, 0).to_string());
  if (std::optional<Value> store = entry_store(self))
    for (const auto& [n, value] : read_entries(*store))
      if (n == name) return Completion::normal(value);
  return Completion::normal(Value::null());
}

// Values keep the order of the list. No match gives an empty Array, not null as get() does.
Completion form_get_all(const Value& self, const Value* args, size_t argc) {
  if (argc < 1) return too_few("getAll", 1);
  const std::string name = usv_text(arg_at(args, argc, 0).to_string());
  std::vector<Value> out;
  if (std::optional<Value> store = entry_store(self))
    for (const auto& [n, value] : read_entries(*store))
      if (n == name) out.push_back(value);
  return Completion::normal(Value::new_array(std::move(out)));
}

Completion form_has(const Value& self, const Value* args, size_t argc) {
  if (argc < 1) return too_few("has", 1);
  const std::string name = usv_text(arg_at(args, argc, 0).to_string());
  std::optional<Value> store = entry_store(self);
  if (!store) return Completion::normal(Value::boolean(false));
  const FormEntries entries = read_entries(*store);
  return Completion::normal(
      Value::boolean(std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.first == name; })));
}

Completion form_delete(const Value& self, const Value* args, size_t argc) {
  if (argc < 1) return too_few("delete", 1);
  const std::string name = usv_text(arg_at(args, argc, 0).to_string());
  std::optional<Value> store = entry_store(self);
  if (!store) return Completion::normal(Value());
  FormEntries entries = read_entries(*store);
  // Removes all entries of the name and keeps the order of the rest; a name not in the list is no
  // error.
  std::erase_if(entries, [&](const auto& e) { return e.first == name; });
  write_entries(*store, entries);
  return Completion::normal(Value());
}

// One body serves three members, with Part chosen at compile time. The items are collected at the
// call, so later changes to the list don't reach a running iterator, and each entry is a new pair
// Array, so script that writes to it leaves the hidden list alone.
template <int Part>  // 0 keys, 1 values, 2 entries
Completion form_iterate(const Value& self, const Value*, size_t) {
  std::vector<Value> items;
  if (std::optional<Value> store = entry_store(self))
    for (const auto& [name, value] : read_entries(*store)) {
      if constexpr (Part == 0) items.push_back(Value::from_string(name));
      else if constexpr (Part == 1) items.push_back(value);
      else items.push_back(Value::new_array({Value::from_string(name), value}));
    }
  return Completion::normal(make_list_iterator(std::move(items)));
}

Completion form_for_each(const Value& self, const Value* args, size_t argc) {
  const Value& fn = arg_at(args, argc, 0);
  Vm* vm = current_vm();
  // The callback is checked before the list, so a wrong argument throws even when there is nothing
  // to visit.
  if (!vm || !is_callable(fn)) return throw_error("TypeError: " + fn.to_string() + " is not a function");
  const Value this_arg = arg_at(args, argc, 1);
  std::optional<Value> store = entry_store(self);
  if (!store) return Completion::normal(Value());
  // Loops over a copy: a callback may append or delete without disturbing the walk, and what it
  // adds is not visited.
  for (const auto& [name, value] : read_entries(*store)) {
    Value call_args[3] = {value, Value::from_string(name), self};
    // A throw from the callback ends the walk and is passed on; the remaining entries are not
    // visited.
    if (Completion r = call_function(*vm, fn, this_arg, call_args, 3); r.thrown) return r;
  }
  return Completion::normal(Value());
}

// HTML §4.10.21.8: names and filenames escape LF, CR and '"' as %0A, %0D
// and %22; values have their newlines made CRLF.
std::string escaped_field(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "%0A";
    else if (c == '\r') out += "%0D";
    else if (c == '"') out += "%22";
    else out += c;
  }
  return out;
}

std::string crlf_newlines(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += "\r\n";
      // Skips the LF of a CRLF pair so that it counts as one break: "a\r\nb\rc\n" becomes
      // "a\r\nb\r\nc\r\n".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

// A boundary no entry can hold by chance: a fixed prefix and 64 random bits.
std::string fresh_boundary() {
  static std::atomic<uint64_t> counter{0};
  uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) bits = 0;
  // The counter differs at each call and the multiplier is odd, so the products differ modulo
  // 2^64. Boundaries made in one process therefore stay distinct even when getrandom gives nothing
  // and bits is 0.
  bits ^= (counter.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull;
  // Sixteen hex digits and the closing NUL. With the 22 characters of the prefix a boundary has
  // 38, well within the 70 that parse_multipart_form accepts.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
  return std::string("----OmbrixFormBoundary") + hex;
}

// RFC 7578 §4.2 a part's Content-Disposition parameter, the quoted form
// (or a bare token) as browsers write and read it; %22 and kin undone.
std::optional<std::string> disposition_parameter(std::string_view header, std::string_view key) {
  size_t at = 0;
  // Each round starts at the next ';', so the leading "form-data" is never taken for a parameter.
  // `at` is moved past the ';' first, or the search would find the same one again.
  while ((at = header.find(';', at)) != std::string_view::npos) {
    ++at;
    while (at < header.size() && (header[at] == ' ' || header[at] == '\t')) ++at;
    // The size test comes first because it keeps the read of the '=' in range. `key` must be given
    // in lower case, as only the header's side is lowered; the '=' directly after it keeps "name"
    // from matching "names=x".
    if (header.size() - at <= key.size() || base::to_ascii_lower(header.substr(at, key.size())) != key ||
        header[at + key.size()] != '=')
      continue;
    size_t v = at + key.size() + 1;
    std::string raw;
    if (v < header.size() && header[v] == '"') {
      size_t end = header.find('"', v + 1);
      // A quote that is never closed yields no value at all, not the rest of the header.
      if (end == std::string_view::npos) return std::nullopt;
      raw = std::string(header.substr(v + 1, end - v - 1));
    } else {
      size_t end = header.find(';', v);
      raw = std::string(base::trim_ascii_space(header.substr(v, end == std::string_view::npos ? end : end - v)));
    }
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
      // i + 2 < size still admits an escape at the very end: in "a%22" the '%' is at 1 and 3 < 4.
      // Each match adds 2 and the loop's ++i the third character; any other '%' is copied as it
      // is.
      if (raw[i] == '%' && i + 2 < raw.size()) {
        std::string_view code = std::string_view(raw).substr(i, 3);
        if (code == "%0A" || code == "%0a") { out += '\n'; i += 2; continue; }
        if (code == "%0D" || code == "%0d") { out += '\r'; i += 2; continue; }
        if (code == "%22") { out += '"'; i += 2; continue; }
      }
      out += raw[i];
    }
    return out;
  }
  return std::nullopt;
}

}  // namespace

// Takes the entries as they are, without the conversions of entry_value(). Names and values from
// parse_multipart_form() fit directly.
Value make_form_data_object(const FormEntries& entries) {
  std::vector<Value> items;
  items.reserve(entries.size());
  for (const auto& [name, value] : entries) items.push_back(Value::new_array({Value::from_string(name), value}));
  return Value::object_from_pairs({
      {std::string(kEntriesSlot), Value::new_array(std::move(items))},
      {"append", Value::new_native(form_append)},
      {"set", Value::new_native(form_set)},
      {"get", Value::new_native(form_get)},
      {"getAll", Value::new_native(form_get_all)},
      {"has", Value::new_native(form_has)},
      {"delete", Value::new_native(form_delete)},
      {"forEach", Value::new_native(form_for_each)},
      {"keys", Value::new_native(form_iterate<0>)},
      {"values", Value::new_native(form_iterate<1>)},
      {"entries", Value::new_native(form_iterate<2>)},
      {"@@iterator", Value::new_native(form_iterate<2>)},
  });
}

// None means that the value is no FormData object, while an empty list means one without entries;
// callers can tell the two apart.
std::optional<FormEntries> form_data_entries(const Value& v) {
  std::optional<Value> store = entry_store(v);
  if (!store) return std::nullopt;
  return read_entries(*store);
}

// The boundary is handed back because a reader can't split the body without it. With boundary B
// the entry a=1 is written as --B, its Content-Disposition line, an empty line, 1, and then --B--,
// with CRLF as each break. An empty list gives just the closing --B--, which
// parse_multipart_form() reads as an empty list.
std::string multipart_form_body(const FormEntries& entries, std::string& boundary) {
  boundary = fresh_boundary();
  std::string out;
  for (const auto& [name, value] : entries) {
    // Newlines are made CRLF before escaping, so a name "a\nb" is written as "a%0D%0Ab". In the
    // other order no newline would be left to convert.
    out += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + escaped_field(crlf_newlines(name)) + "\"";
    if (std::optional<std::span<const uint8_t>> bytes = blob_view(value)) {
      std::string type = get_member(value, "type").to_string();
      out += "; filename=\"" + escaped_field(get_member(value, "name").to_string()) + "\"\r\nContent-Type: " +
             (type.empty() ? std::string("application/octet-stream") : type) + "\r\n\r\n";
      // File bytes go out untouched, unlike string values, whose newlines are rewritten: changing
      // them would corrupt binary content.
      out.append(bytes->begin(), bytes->end());
    } else {
      out += "\r\n\r\n" + crlf_newlines(value.to_string());
    }
    out += "\r\n";
  }
  out += "--" + boundary + "--\r\n";
  return out;
}

// Gives the whole list or none: a malformed part discards the parts read before it. The body must
// begin with the delimiter, so text ahead of the first one is refused.
std::optional<FormEntries> parse_multipart_form(std::string_view body, std::string_view boundary) {
  // RFC 2046 §5.1.1: a boundary is 1-70 characters.
  if (boundary.empty() || boundary.size() > 70) return std::nullopt;
  const std::string delimiter = "--" + std::string(boundary);
  if (!body.starts_with(delimiter)) return std::nullopt;
  FormEntries out;
  // At the top of each round `at` stands just past a delimiter. It never exceeds body.size(),
  // which substr needs, as it throws on a larger start; at the size itself it gives an empty view
  // and the comparisons fail.
  size_t at = delimiter.size();
  // RFC 2046 §5.1.1 transport-padding: spaces and tabs before a line break.
  auto skip_padding = [&] {
    while (at < body.size() && (body[at] == ' ' || body[at] == '\t')) ++at;
  };
  while (true) {
    // After a delimiter: "--" ends the body (then a line break or nothing
    // but the epilogue's start), CRLF starts a part.
    if (body.substr(at, 2) == "--") {
      at += 2;
      skip_padding();
      // Whatever follows the line break after the closing delimiter is ignored.
      if (at == body.size() || body.substr(at, 2) == "\r\n") return out;
      return std::nullopt;
    }
    skip_padding();
    if (body.substr(at, 2) != "\r\n") return std::nullopt;
    at += 2;
    const size_t head_end = body.find("\r\n\r\n", at);
    if (head_end == std::string_view::npos) return std::nullopt;
    std::optional<std::string> name, filename;
    std::string type;
    std::string_view head = body.substr(at, head_end - at);
    while (!head.empty()) {
      const size_t eol = head.find("\r\n");
      std::string_view line = head.substr(0, eol);
      // The last header line has no CRLF of its own, since `head` stops before the blank line.
      // Removing all that is left in that case is what ends the loop.
      head.remove_prefix(eol == std::string_view::npos ? head.size() : eol + 2);
      const size_t colon = line.find(':');
      if (colon == std::string_view::npos) return std::nullopt;
      const std::string key = base::to_ascii_lower(base::trim_ascii_space(line.substr(0, colon)));
      const std::string_view value = base::trim_ascii_space(line.substr(colon + 1));
      if (key == "content-disposition") {
        if (base::to_ascii_lower(value.substr(0, value.find(';'))) != "form-data") return std::nullopt;
        name = disposition_parameter(value, "name");
        filename = disposition_parameter(value, "filename");
      } else if (key == "content-type") {
        type = std::string(value);
      }
    }
    // An empty name is accepted; a part without a name parameter fails the whole body.
    if (!name) return std::nullopt;
    const size_t content = head_end + 4;
    // The CRLF before a delimiter belongs to the delimiter, not the content. For "x\r\n" followed
    // by "\r\n--B" the match is at offset 3, so the content keeps its own line break; an empty
    // value matches right at `content`.
    const size_t end = body.find("\r\n" + delimiter, content);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view bytes = body.substr(content, end - content);
    // The presence of a filename decides, so an empty one still makes a File, with time 0 and
    // "text/plain" when no type was sent. Without a filename the bytes are decoded as UTF-8 text
    // and a Content-Type has no effect.
    if (filename) {
      out.emplace_back(*name, make_file_object(std::vector<uint8_t>(bytes.begin(), bytes.end()),
                                               type.empty() ? std::string("text/plain") : type, *filename, 0));
    } else {
      out.emplace_back(*name, Value::from_string(base::utf8_lossy(bytes)));
    }
    // Steps over the CRLF (2) and the delimiter, which restores the position the next round
    // expects.
    at = end + 2 + delimiter.size();
  }
}

}  // namespace js
