#pragma once
// The system's file and message dialogs. Called on the UI thread; the answer
// comes on the UI thread once the user has chosen.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace host {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct FileDialogOptions {
  std::string title;
  std::vector<FileFilter> filters;
  std::string default_path;  // save: the suggested file name or path
  bool multiple = false;     // open only
  bool directory = false;    // open only
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The chosen paths; none when cancelled.
  virtual void open_file(const FileDialogOptions& options,
                         std::function<void(std::optional<std::vector<std::string>>)> done) = 0;
  virtual void save_file(const FileDialogOptions& options, std::function<void(std::optional<std::string>)> done) = 0;
  // True when the user pressed the affirmative button.
  virtual void message(std::string_view title, std::string_view text, std::function<void(bool)> done) = 0;
};

}  // namespace host
