#pragma once
// The logging facade. Records carry a target (e.g. "browser_lib::storage");
// they go to standard error as "WARN <target>: <text>" and to every live
// LogCapture. Texts never carry secrets.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

enum class LogLevel : unsigned char { Debug, Info, Warn, Error };

struct LogRecord {
  LogLevel level = LogLevel::Info;
  std::string target;
  std::string text;
};

void log(LogLevel level, std::string_view target, std::string_view text);
inline void log_warn(std::string_view target, std::string_view text) { log(LogLevel::Warn, target, text); }

// "DEBUG", "INFO", "WARN" or "ERROR".
std::string_view log_level_name(LogLevel level);

// Collects the records written while it is alive (tests attach one).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogRecord> records() const;
  // How many records have exactly this text.
  size_t count(std::string_view text) const;

  struct Sink;

 private:
  std::shared_ptr<Sink> sink_;
};

}  // namespace shell
