#pragma once
// The suite's Python request handlers (X.py files under the served root,
// each with a main(request, response) as the suite's own server calls it),
// answered by running the file in a python3 child process with a small
// stand-in for that server's request and response objects.
#include <filesystem>
#include <string>
#include <string_view>

#include "wpt_server.h"

namespace cli {

// The answer of the handler file `file` for a GET of `path` with `query`
// (without its "?") and the request's head lines; a handler that fails,
// or python3 missing, answers 500 with the error text.
ServedFile run_python_handler(const std::filesystem::path& file, std::string_view path, std::string_view query,
                              std::string_view head);

}  // namespace cli
