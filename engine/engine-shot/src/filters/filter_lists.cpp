// Content blocking: the process's build from the built-in and cached lists,
// the refresh of the cached subscriptions, and each page's hiding sheet.
#include "shot/filter_lists.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <tuple>

#include "adblock/cosmetic.h"
#include "base/ascii.h"
#include "base/env.h"
#include "base/file.h"
#include "base/utf8.h"
#include "css/style_settings.h"
#include "filters/builtin_lists.h"
#include "net/dns.h"
#include "net/fetch_pipeline.h"
#include "page/stderr_line.h"

namespace shot {

namespace {

// The stored build: the element-hiding rules and counts of the last build,
// which installed its network rules too.
std::mutex stored_lock;
// Null until the first build. Readers copy the pointer under the lock and then work without it, so
// a rebuild can swap in new rules while a page still uses the old ones.
std::shared_ptr<const adblock::CosmeticFilters> stored_hiding;
FilterRuleCounts stored_counts;

std::shared_ptr<const adblock::CosmeticFilters> stored_hiding_rules() {
  std::lock_guard guard(stored_lock);
  return stored_hiding;
}

// A cache file name that stays inside the directory: letters, digits, ".",
// "-" and "_", not starting with ".", ending in ".txt".
bool plain_list_name(std::string_view name) {
  // The size test demands at least one character before ".txt". "a.txt" passes, "../a.txt" fails
  // on its first character and "a/b.txt" on the slash.
  if (name.size() <= 4 || name.size() > 128 || name.front() == '.' || !name.ends_with(".txt")) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
  });
}

// A file that is not valid UTF-8 is treated like one that cannot be read, and the build goes on
// without it.
std::optional<std::string> cached_text(const std::filesystem::path& path) {
  auto text = base::read_file(path.string());
  if (!text || !base::utf8_valid(*text)) return std::nullopt;
  return std::move(*text);
}

std::string one_decimal(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", value);
  return buf;
}

// Downloads one list and replaces its cache file only after every check has passed, so a failed
// refresh leaves the earlier copy in place. An empty error field marks success, and bytes is set
// only then.
FilterListRefresh refresh_one(const FilterSubscription& sub, const std::filesystem::path& dir) {
  FilterListRefresh out{sub.file_name, std::nullopt, 0};
  std::optional<url::Url> u = url::parse(sub.url);
  if (!u) {
    out.error = "bad url " + sub.url;
    return out;
  }
  base::Result<net::FetchResponse> response = net::fetch(*u);
  if (!response) {
    out.error = response.error();
    return out;
  }
  if (response->status != 200) {
    out.error = "HTTP " + std::to_string(response->status);
    return out;
  }
  const std::string text = response->text();
  // An HTML page served with status 200 would otherwise overwrite a good list. One of the two
  // marks anywhere in the text is enough.
  if (text.find("[Adblock") == std::string::npos && text.find("||") == std::string::npos) {
    out.error = "response is not a filter list";
    return out;
  }
  const std::filesystem::path final_path = dir / sub.file_name;
  // The ".part" ending keeps a half-written file out of cached_list_paths, which takes only
  // ".txt". Being in the same directory, it can be renamed over the final name.
  const std::filesystem::path part = dir / (sub.file_name + ".part");
  if (auto written = base::write_file(part.string(), text); !written) {
    out.error = written.error();
    return out;
  }
  std::error_code ec;
  std::filesystem::rename(part, final_path, ec);
  if (ec) {
    // A separate code, so that the clean-up does not overwrite the rename error reported below.
    std::error_code ignored;
    std::filesystem::remove(part, ignored);
    out.error = ec.message();
    return out;
  }
  out.bytes = text.size();
  return out;
}

}  // namespace

// Without the setting the two default lists apply. With it, they are replaced and not extended,
// and a setting with no usable name=URL pair gives no subscriptions.
std::vector<FilterSubscription> filter_subscriptions() {
  const std::optional<std::string> setting = base::env_value_now("OMBRIX_FILTER_SOURCES");
  if (!setting) {
    return {{"10-easylist.txt", "https://easylist.to/easylist/easylist.txt"},
            {"20-easyprivacy.txt", "https://easylist.to/easylist/easyprivacy.txt"}};
  }
  std::vector<FilterSubscription> out;
  std::string_view rest = *setting;
  while (!rest.empty()) {
    const size_t cut = rest.find_first_of(", \t\n\r");
    // Two separators in a row give an empty pair, which has no "=" and is skipped below.
    const std::string_view pair = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    // The first "=" divides the pair, so a URL may hold more of them: "a.txt=u?x=1" gives the name
    // "a.txt" and the URL "u?x=1".
    const size_t eq = pair.find('=');
    if (eq == std::string_view::npos || !plain_list_name(pair.substr(0, eq))) continue;
    out.push_back({std::string(pair.substr(0, eq)), std::string(pair.substr(eq + 1))});
  }
  return out;
}

// The explicit setting wins, then the XDG data directory if it is an absolute path, then the home
// directory. Nullopt means there is no place for a cache.
std::optional<std::filesystem::path> filter_cache_dir() {
  if (auto dir = base::env_value_now("OMBRIX_FILTERS")) return std::filesystem::path(*dir);
  if (auto data = base::env_value_now("XDG_DATA_HOME"); data && !data->empty() && data->front() == '/')
    return std::filesystem::path(*data) / "ombrix" / "filters";
  if (auto home = base::env_value_now("HOME"); home && !home->empty())
    return std::filesystem::path(*home) / ".local" / "share" / "ombrix" / "filters";
  return std::nullopt;
}

std::vector<std::filesystem::path> cached_list_paths(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  // The error_code forms do not throw: a missing directory gives an empty list, and an error on
  // the way keeps the paths found so far.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".txt") out.push_back(it->path());
  // Directory order is unspecified; sorting gives the lists the same order on each build, so "10-"
  // comes before "20-".
  std::sort(out.begin(), out.end());
  return out;
}

// Builds again on every call, unlike load_filter_lists. Network rules are installed first, then
// the hiding rules are parsed from the same texts and stored.
FilterRuleCounts build_filter_lists(const std::optional<std::filesystem::path>& dir) {
  std::vector<std::string> texts{std::string(kBuiltinNetworkList), std::string(kBuiltinHidingList)};
  if (dir)
    for (const std::filesystem::path& path : cached_list_paths(*dir))
      if (auto text = cached_text(path)) texts.push_back(std::move(*text));
  // The views point into texts, which must neither grow nor go away while they are in use.
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  FilterRuleCounts counts;
  std::tie(counts.network_rules, counts.skipped_lines) = net::install_filter_engine(views);
  auto hiding = std::make_shared<const adblock::CosmeticFilters>(adblock::CosmeticFilters::parse(views));
  counts.hiding_rules = hiding->rule_count;
  // Counts the two built-in lists as well, so two cached files give 4.
  counts.lists = texts.size();
  if (base::env_value_now("OMBRIX_SHIELDS_DEBUG"))
    write_stderr_line("[shields] " + std::to_string(counts.network_rules) + " network rules (" +
                     std::to_string(counts.skipped_lines) + " skipped), " + std::to_string(counts.hiding_rules) +
                     " hiding rules, " + std::to_string(counts.lists) + " lists\n");
  {
    std::lock_guard guard(stored_lock);
    stored_counts = counts;
    // After the swap hiding holds the previous rules, or null on the first build; the count had to
    // be read from it earlier.
    std::swap(stored_hiding, hiding);
  }
  return counts;  // the replaced hiding rules go outside the lock
}

// Returns whether blocking is on. Existing rules are kept, so lists that were refreshed later take
// effect only through another build_filter_lists call.
bool load_filter_lists() {
  if (base::env_value_now("OMBRIX_NO_SHIELDS")) return false;
  if (stored_hiding_rules()) return true;
  build_filter_lists(filter_cache_dir());
  return true;
}

FilterRuleCounts filter_rule_counts() {
  std::lock_guard guard(stored_lock);
  return stored_counts;
}

std::vector<FilterListRefresh> refresh_filter_lists(const std::optional<std::filesystem::path>& dir_given) {
  const std::optional<std::filesystem::path> dir = dir_given ? dir_given : filter_cache_dir();
  if (!dir) return {};
  std::error_code ec;
  std::filesystem::create_directories(*dir, ec);
  // The directory failure is reported as a single entry under the directory's own path, in the
  // place of a file name.
  if (ec) return {{dir->string(), ec.message(), 0}};
  // The list hosts are on the lists themselves; only this thread's requests
  // go unchecked while they download.
  const net::ShieldsExemptScope exempt;
  std::vector<FilterListRefresh> out;
  // Each subscription reports its own result, so one failed download does not stop the rest. This
  // writes cache files and does not rebuild the rules.
  for (const FilterSubscription& sub : filter_subscriptions()) out.push_back(refresh_one(sub, *dir));
  return out;
}

// Gathers the tags, classes and ids that occur in the document, asks the stored rules for the
// matching selectors and installs them as the hiding sheet. Without a build it returns before
// touching the sheet.
void apply_cosmetic_filters(const dom::Document& doc, std::string_view page_host) {
  const std::shared_ptr<const adblock::CosmeticFilters> hiding = stored_hiding_rules();
  if (!hiding) return;
  // Sets drop repeats, so a class used on a thousand elements is looked up once.
  std::set<std::string> tags, classes, ids;
  // An explicit stack instead of recursion keeps a deeply nested document from exhausting the call
  // stack. The visiting order does not matter, as the names end up in sets.
  std::vector<dom::NodeId> stack{doc.root()};
  while (!stack.empty()) {
    const dom::NodeId n = stack.back();
    stack.pop_back();
    if (const dom::ElementData* e = doc.node(n).element()) {
      tags.insert(base::to_ascii_lower(e->tag));
      if (auto cls = doc.get_attribute(n, "class")) {
        std::string_view rest = *cls;
        while (!rest.empty()) {
          const size_t cut = rest.find_first_of(" \t\n\f\r");
          // A cut at 0 is a leading or doubled space: "a  b" gives "a", an empty piece that is
          // skipped, and "b". Case is kept here, while tags are lowered.
          if (cut != 0) classes.insert(std::string(rest.substr(0, cut)));
          rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        }
      }
      if (auto id = doc.get_attribute(n, "id")) ids.insert(std::string(*id));
    }
    for (dom::NodeId kid : doc.node(n).children) stack.push_back(kid);
  }
  const std::vector<std::string> class_list(classes.begin(), classes.end()), id_list(ids.begin(), ids.end()),
      tag_list(tags.begin(), tags.end());
  const std::vector<std::string> selectors = hiding->hiding_selectors(page_host, class_list, id_list, tag_list);
  const std::string sheet = adblock::CosmeticFilters::hiding_css(selectors);
  if (base::env_value_now("OMBRIX_SHIELDS_DEBUG")) {
    const std::string host(page_host);
    write_stderr_line("[shields] " + host + ": " + std::to_string(selectors.size()) + " hiding selectors (" +
                     std::to_string(sheet.size()) + " bytes) from " + std::to_string(class_list.size()) + " classes / " +
                     std::to_string(id_list.size()) + " ids / " + std::to_string(tag_list.size()) + " tags\n");
    const net::ShieldsCounts counts = net::shields_counts();
    const net::DnsStats dns = net::dns_stats();
    // The lookup time is kept in nanoseconds; 2,500,000 of them print as 2.5ms.
    write_stderr_line("[shields] " + host + ": " + std::to_string(counts.blocked) + " requests blocked, " +
                     std::to_string(counts.allowed) + " allowed, " + std::to_string(dns.lookups) + " DNS lookups (" +
                     one_decimal(static_cast<double>(dns.nanoseconds) / 1'000'000.0) + "ms total)\n");
    for (const net::BlockedRequest& b : net::shields_recent_blocks())
      write_stderr_line("[shields]   " + std::string(b.type) + " " + b.url + "  <- " + b.rule + "\n");
  }
  // Called even when no selector matched, in which case the sheet comes from an empty selector
  // list.
  css::set_element_hiding_sheet(sheet);
}

net::ShieldsCounts shields_counts() { return net::shields_counts(); }
std::vector<net::BlockedRequest> shields_recent_blocks() { return net::shields_recent_blocks(); }

}  // namespace shot
