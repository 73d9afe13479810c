/*
 * Builds one JSON object as text, with fields in the order of the calls. Each writer goes through
 * key(), which adds the separator and the quoted key and returns the buffer for the value to be
 * appended. Optional writers keep the key and write null for an absent value. finish() closes the
 * object and must come last.
 */
#include "shell/json_record.h"

#include <cmath>

#include "base/float_text.h"
#include "base/json.h"

namespace shell {

void append_json_f64(std::string& out, double v) { out += base::format_record_f64(v); }
void append_json_f32(std::string& out, float v) { out += base::format_record_f32(v); }

std::string& JsonRecord::key(std::string_view key) {
  // Before the first field the buffer holds just the opening brace, so a length of 1 means no
  // comma.
  if (out_.size() > 1) out_ += ',';
  base::append_json_string(out_, key);
  out_ += ':';
  return out_;
}

JsonRecord& JsonRecord::string(std::string_view k, std::string_view v) {
  base::append_json_string(key(k), v);
  return *this;
}

JsonRecord& JsonRecord::optional_string(std::string_view k, const std::optional<std::string>& v) {
  if (v) return string(k, *v);
  return null(k);
}

JsonRecord& JsonRecord::i64(std::string_view k, int64_t v) {
  key(k) += std::to_string(v);
  return *this;
}

JsonRecord& JsonRecord::u64(std::string_view k, uint64_t v) {
  key(k) += std::to_string(v);
  return *this;
}

JsonRecord& JsonRecord::optional_i64(std::string_view k, std::optional<int64_t> v) {
  if (v) return i64(k, *v);
  return null(k);
}

JsonRecord& JsonRecord::boolean(std::string_view k, bool v) {
  key(k) += v ? "true" : "false";
  return *this;
}

JsonRecord& JsonRecord::optional_boolean(std::string_view k, std::optional<bool> v) {
  if (v) return boolean(k, *v);
  return null(k);
}

JsonRecord& JsonRecord::f64(std::string_view k, double v) {
  append_json_f64(key(k), v);
  return *this;
}

JsonRecord& JsonRecord::f32(std::string_view k, float v) {
  append_json_f32(key(k), v);
  return *this;
}

JsonRecord& JsonRecord::null(std::string_view k) {
  key(k) += "null";
  return *this;
}

// The text is appended without quoting or escaping, so it must already be one complete JSON value,
// such as a finished array.
JsonRecord& JsonRecord::raw(std::string_view k, std::string_view json) {
  key(k) += json;
  return *this;
}

std::string JsonRecord::finish() {
  out_ += '}';
  // The buffer is moved out, so the record must not be written to or finished again.
  return std::move(out_);
}

}  // namespace shell
