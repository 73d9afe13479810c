#pragma once
// Hands addresses and files to the system's default applications.
#include <string>
#include <string_view>

#include "base/result.h"

namespace host {

class Opener {
 public:
  virtual ~Opener() = default;
  virtual base::Result<void> open_url(std::string_view url) = 0;
  virtual base::Result<void> open_path(std::string_view path) = 0;
  // Shows the file selected in the file manager.
  virtual base::Result<void> reveal_path(std::string_view path) = 0;
  // The user's Downloads folder; empty when unknown.
  virtual std::string downloads_dir() const = 0;
};

}  // namespace host
