#pragma once
// file: URLs of local pages: the path a URL names, and the URL of a path.
#include <optional>
#include <string>
#include <string_view>

namespace shot {

// The percent-decoded path of a "file://" URL text whose host is empty or
// "localhost", or none (other hosts, a decoded NUL byte).
std::optional<std::string> local_path_of_file_url(std::string_view url_text);

// The file: URL text of a local path, made absolute against the working
// folder; none when the working folder cannot be read.
std::optional<std::string> file_url_of_path(std::string_view path);

}  // namespace shot
