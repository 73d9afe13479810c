#pragma once
// The URL a page command loads for its argument: an http:, https: or file:
// URL (or anything with "://", which the loader refuses when it is of
// another scheme or does not parse) as given, else a file path as its file: URL.
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "base/result.h"
#include "shot/local_file_url.h"

namespace cli {

inline bool names_url(std::string_view target) {
  return base::starts_with_ignore_ascii_case(target, "http:") || base::starts_with_ignore_ascii_case(target, "https:") ||
         base::starts_with_ignore_ascii_case(target, "file:") || target.find("://") != std::string_view::npos;
}

// Error: "cannot make a file url of " and the path.
inline base::Result<std::string> page_target_url(const std::string& target) {
  if (names_url(target)) return target;
  auto file_url = shot::file_url_of_path(target);
  if (!file_url) return base::fail("cannot make a file url of " + target);
  return std::move(*file_url);
}

}  // namespace cli
