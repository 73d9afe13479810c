/*
 * Sends log messages through one spdlog logger per target, all feeding a single shared fan-out
 * sink. That sink passes each message to standard error and to every LogCapture alive at the time.
 * Captures turn messages into owned records that can be read while other threads go on logging.
 */
#include "shell/log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace shell {

namespace {

spdlog::level::level_enum to_spdlog_level(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warn: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
  }
  return spdlog::level::info;
}

LogLevel from_spdlog_level(spdlog::level::level_enum level) {
  switch (level) {
    // LogLevel has nothing below Debug, so trace is folded into it; the default branch likewise
    // folds critical into Error.
    case spdlog::level::trace:
    case spdlog::level::debug: return LogLevel::Debug;
    case spdlog::level::info: return LogLevel::Info;
    case spdlog::level::warn: return LogLevel::Warn;
    default: return LogLevel::Error;
  }
}

LogRecord record_of(const spdlog::details::log_msg& msg) {
  // spdlog's message only views the name and text, so both are copied for records that outlive the
  // call.
  return LogRecord{from_spdlog_level(msg.level), std::string(msg.logger_name.data(), msg.logger_name.size()),
                   std::string(msg.payload.data(), msg.payload.size())};
}

// Writes "LEVEL target: text" lines to standard error.
class StderrLineSink final : public spdlog::sinks::base_sink<std::mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    LogRecord r = record_of(msg);
    std::string line(log_level_name(r.level));
    line += ' ';
    line += r.target;
    line += ": ";
    line += r.text;
    line += '\n';
    // The line is built in full and written in one call, so lines from other threads do not land
    // in the middle of it.
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  void flush_() override { std::fflush(stderr); }
};

struct LogHub {
  std::shared_ptr<spdlog::sinks::dist_sink_mt> fanout = std::make_shared<spdlog::sinks::dist_sink_mt>();
  std::mutex loggers_mutex;
  std::vector<std::shared_ptr<spdlog::logger>> loggers;

  LogHub() { fanout->add_sink(std::make_shared<StderrLineSink>()); }

  std::shared_ptr<spdlog::logger> logger_for(std::string_view target) {
    // Held across both search and insertion, so two threads using a new target together get the
    // same logger.
    std::lock_guard lock(loggers_mutex);
    for (auto& l : loggers)
      if (l->name() == target) return l;
    auto l = std::make_shared<spdlog::logger>(std::string(target), fanout);
    // A new spdlog logger starts at info, which would drop Debug messages before they reached a
    // sink.
    l->set_level(spdlog::level::debug);
    loggers.push_back(l);
    return l;
  }
};

LogHub& log_hub() {
  static LogHub* hub = new LogHub();  // outlives every thread that may still log at exit
  return *hub;
}

}  // namespace

struct LogCapture::Sink final : spdlog::sinks::base_sink<std::mutex> {
  std::vector<LogRecord> records;

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override { records.push_back(record_of(msg)); }
  void flush_() override {}

 public:
  std::vector<LogRecord> copy() {
    // This is the base sink's own mutex, which spdlog holds around sink_it_, so the copy never
    // meets a vector that is being grown.
    std::lock_guard lock(mutex_);
    return records;
  }
};

std::string_view log_level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Info: return "INFO";
    case LogLevel::Warn: return "WARN";
    case LogLevel::Error: return "ERROR";
  }
  return "INFO";
}

void log(LogLevel level, std::string_view target, std::string_view text) {
  // The text is passed as an argument and not as the format, so braces in it are printed as they
  // are.
  log_hub().logger_for(target)->log(to_spdlog_level(level), "{}", spdlog::string_view_t(text.data(), text.size()));
}

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { log_hub().fanout->add_sink(sink_); }
// The fan-out shares ownership of the sink, so without this removal it would go on collecting
// records after the capture is gone.
LogCapture::~LogCapture() { log_hub().fanout->remove_sink(sink_); }

std::vector<LogRecord> LogCapture::records() const { return sink_->copy(); }

// Compares the whole text, not a part of it, and counts matches from any target and level.
size_t LogCapture::count(std::string_view text) const {
  auto all = records();
  return static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](const LogRecord& r) { return r.text == text; }));
}

}  // namespace shell
