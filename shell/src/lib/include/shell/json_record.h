#pragma once
// Writes a result record as one compact JSON object, keys in the order they are
// added. Reals take the record form of base::format_record_f64/f32 (shortest
// digits that read back, "2.0", "1e+16"); a real that is not finite and an
// absent optional value are written as null.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// Appends the number, or null when it is not finite.
void append_json_f64(std::string& out, double v);
void append_json_f32(std::string& out, float v);

class JsonRecord {
 public:
  JsonRecord() : out_("{") {}

  JsonRecord& string(std::string_view key, std::string_view v);
  JsonRecord& optional_string(std::string_view key, const std::optional<std::string>& v);
  JsonRecord& i64(std::string_view key, int64_t v);
  JsonRecord& u64(std::string_view key, uint64_t v);
  JsonRecord& optional_i64(std::string_view key, std::optional<int64_t> v);
  JsonRecord& boolean(std::string_view key, bool v);
  JsonRecord& optional_boolean(std::string_view key, std::optional<bool> v);
  JsonRecord& f64(std::string_view key, double v);
  JsonRecord& f32(std::string_view key, float v);
  JsonRecord& null(std::string_view key);
  // A value that is already JSON text.
  JsonRecord& raw(std::string_view key, std::string_view json);

  std::string finish();

 private:
  std::string& key(std::string_view key);
  std::string out_;
};

}  // namespace shell
