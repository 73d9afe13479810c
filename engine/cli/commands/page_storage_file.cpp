// The page command's storage file.
#include "page_storage_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/file.h"
#include "base/json.h"

namespace cli {

// The host is built with `new` because its constructor is private, which rules out make_unique. It
// is handed out only once the whole file has passed the checks; an error midway drops the partly
// filled host.
base::Result<std::unique_ptr<StorageFileHost>> StorageFileHost::open(std::string path) {
  std::unique_ptr<StorageFileHost> host(new StorageFileHost(path));
  // With an error_code, exists returns false instead of throwing.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return host;
  base::Result<std::string> text = base::read_file(path);
  if (!text) return base::fail(text.error());
  base::Result<base::JsonValue> json = base::parse_json(*text);
  if (!json) return base::fail(path + ": " + json.error());
  if (!json->is_object()) return base::fail(path + ": not a JSON object");
  for (const base::JsonMember& origin : json->object) {
    if (!origin.second.is_object()) return base::fail(path + ": the entry of " + origin.first + " is not an object");
    for (const base::JsonMember& area : origin.second.object) {
      if (!area.second.is_string())
        return base::fail(path + ": the " + area.first + " area of " + origin.first + " is not a string");
      // The origin's entry is made when its first area is stored, so an origin with an empty
      // object leaves nothing in `areas_` and is gone from the file after the next put.
      host->areas_[origin.first][area.first] = area.second.string;
    }
  }
  return host;
}

std::optional<std::string> StorageFileHost::get(std::string_view origin, std::string_view kind) {
  // The maps compare with std::less<>, so a string_view is looked up without building a string. An
  // unknown origin and an unknown area both give nullopt, while an area stored as empty text gives
  // an empty string.
  auto o = areas_.find(origin);
  if (o == areas_.end()) return std::nullopt;
  auto a = o->second.find(kind);
  if (a == o->second.end()) return std::nullopt;
  return a->second;
}

void StorageFileHost::put(std::string_view origin, std::string_view kind, std::string_view text) {
  auto o = areas_.find(origin);
  if (o == areas_.end()) o = areas_.emplace(std::string(origin), std::map<std::string, std::string, std::less<>>()).first;
  o->second.insert_or_assign(std::string(kind), std::string(text));
  // The file's tree is rebuilt from `areas_` on each put. Maps iterate in key order, so origins
  // and areas are added sorted, whatever order they were stored in.
  base::JsonValue all;
  all.kind = base::JsonValue::Kind::Object;
  for (const auto& [name, kinds] : areas_) {
    base::JsonValue areas;
    areas.kind = base::JsonValue::Kind::Object;
    for (const auto& [k, v] : kinds) {
      base::JsonValue item;
      item.kind = base::JsonValue::Kind::String;
      item.string = v;
      areas.object.push_back({k, std::move(item)});
    }
    all.object.push_back({name, std::move(areas)});
  }
  const std::string out = base::write_json(all) + "\n";
  // Written beside the file and renamed over it, so a run cut short leaves
  // the last complete store.
  const std::string temp = path_ + ".tmp";
  // A failed write or rename is only reported on standard error. The new text stays in `areas_`,
  // so get still returns it and the next put tries to write it again with everything else.
  if (auto w = base::write_file(temp, out); !w) {
    std::fprintf(stderr, "page: cannot write %s: %s\n", temp.c_str(), w.error().c_str());
    return;
  }
  std::error_code ec;
  std::filesystem::rename(temp, path_, ec);
  if (ec) std::fprintf(stderr, "page: cannot write %s: %s\n", path_.c_str(), ec.message().c_str());
}

}  // namespace cli
