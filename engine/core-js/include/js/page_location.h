#pragma once
// What scripts see of their page's address: Location objects over the
// thread's document URL, the page origin, URL and URLSearchParams objects,
// and the History object over the thread's history list.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "js/value.h"

namespace url {
struct Url;
}
namespace dom {
class Document;
}

namespace js {

// A component of the document URL as Location shows it ("href", "protocol",
// "host", "hostname", "port", "pathname", "search", "hash", "origin"); any
// other name gives "". An unparsable URL gives its text as href, "null" as
// origin and "" for the rest.
Value location_part(std::string_view component);
// "scheme://host[:port]" of an http or https document URL with a host, else none.
std::optional<std::string> page_origin();
Value make_location_object();
// HTML §7.4.6.3 the indicated part: the fragment of the document's URL,
// percent-decoded, names the element :target matches.
void set_indicated_part(dom::Document& doc, std::string_view url);
// The Location setters' step: `component` ("hash", "search" or "pathname")
// of the document URL set to `text`; an unparsable document URL stays.
void navigate_location(std::string_view component, std::string_view text);
// `text` parsed against the document URL and re-serialised; "" gives the
// document URL, a text that does not parse stays as it is.
std::string resolve_page_url(std::string_view text);

// application/x-www-form-urlencoded parsing (every leading "?" dropped, "+"
// read as a space, percent escapes decoded, bad UTF-8 as U+FFFD), one pass.
std::vector<std::pair<std::string, std::string>> parse_query_pairs(std::string_view text);
// The entries written back as form-urlencoded text.
std::string serialize_query_pairs(const std::vector<std::pair<std::string, std::string>>& pairs);
// A URLSearchParams object over an optional initial value (query text, an
// Array of pairs, another URLSearchParams, a plain object).
Value make_url_search_params(const Value* init = nullptr);
// A URLSearchParams object's entries as texts (none for other values).
std::optional<std::vector<std::pair<std::string, std::string>>> search_params_pairs(const Value& params);
Completion search_params_construct(const Value& self, const Value* args, size_t argc);

// The order of URLSearchParams.sort (WHATWG URL §6.2): name texts compared
// by their UTF-16 code units, a prefix first; the sort is stable, so equal
// names keep their order. Ill-formed bytes read as U+FFFD.
bool search_params_key_less(std::string_view a, std::string_view b);
// The name of a [name, value] pair: the text of element 0 of an Array
// ("undefined" when there is none or the value is no Array).
std::string search_params_sort_key(const Value& pair);
// Whether pair `a` sorts before pair `b`.
bool search_params_less(const Value& a, const Value& b);
// The same order under the names the array and JIT helpers know it by.
bool pair_key_less(const Value& a, const Value& b);
bool compare_entry_keys(const Value& left, const Value& right);

// The URL constructor object: "new URL(url, base)", URL.canParse, URL.parse.
Value make_url_constructor();
// A dedicated worker's location: the URL's parts as read-only members.
Value make_worker_location(const url::Url& u);

Value make_history_object();
// Moves to entry `index` (ignored past the end) and queues one job per
// "popstate" listener with the event {type, state}.
void fire_popstate(uint64_t index);

}  // namespace js
