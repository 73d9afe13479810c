// Uint8Array to and from base64 and hex text (ECMA-262 §23.3.2, the
// Uint8Array base64 and hex methods): Uint8Array.fromBase64 and fromHex,
// and Uint8Array.prototype's toBase64, toHex, setFromBase64 and setFromHex.
#include <cstring>
#include <tuple>
#include <string>
#include <vector>

#include "buffers/buffer_steps.h"
#include "builtins/native_names.h"
#include "interp/member_access.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/vm.h"
#include "security/digest.h"

namespace js {

// A named namespace: the unity build puts these beside other files' helpers
// of the same names.
namespace uint8_base64 {
namespace {

constexpr uint64_t kNoMaxLength = 9007199254740991ULL;

enum class LastChunk : uint8_t { Loose, Strict, StopBeforePartial };

// What decoding gives back: the code units read, the bytes made, and
// whether it stopped at a SyntaxError.
struct Decoded {
  uint64_t read = 0;
  std::vector<uint8_t> bytes;
  bool error = false;
};

Completion syntax_error(std::string_view text) { return throw_error("SyntaxError: " + std::string(text)); }
Completion type_error(std::string_view text) { return throw_error("TypeError: " + std::string(text)); }

bool is_ascii_whitespace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

size_t skip_ascii_whitespace(std::string_view s, size_t i) {
  while (i < s.size() && is_ascii_whitespace(s[i])) ++i;
  return i;
}

// DecodeBase64Chunk: two to four digits give one to three bytes; with
// `strict` the bits a short chunk leaves over must be zero (false if not).
bool decode_base64_chunk(const int* digits, size_t count, bool strict, std::vector<uint8_t>& out) {
  uint32_t n = 0;
  for (size_t i = 0; i < 4; ++i) n = (n << 6) | static_cast<uint32_t>(i < count ? digits[i] : 0);
  const uint8_t b[3] = {static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
  const size_t made = count - 1;
  if (strict && made < 3 && b[made] != 0) return false;
  out.insert(out.end(), b, b + made);
  return true;
}

// FromBase64: at most `max_length` bytes, a chunk taken only whole; the
// last chunk as `last` says.
Decoded from_base64(std::string_view s, bool url, LastChunk last, uint64_t max_length) {
  Decoded d;
  if (max_length == 0) return d;
  int chunk[4];
  size_t chunk_length = 0;
  size_t index = 0;
  const size_t length = s.size();
  auto fail = [&d]() {
    d.error = true;
    return d;
  };
  while (true) {
    index = skip_ascii_whitespace(s, index);
    if (index == length) {
      if (chunk_length > 0) {
        if (last == LastChunk::StopBeforePartial) return d;
        if (last == LastChunk::Strict || chunk_length == 1) return fail();
        decode_base64_chunk(chunk, chunk_length, false, d.bytes);
      }
      d.read = length;
      return d;
    }
    char c = s[index++];
    if (c == '=') {
      if (chunk_length < 2) return fail();
      index = skip_ascii_whitespace(s, index);
      if (chunk_length == 2) {
        if (index == length) {
          if (last == LastChunk::StopBeforePartial) return d;
          return fail();
        }
        if (s[index] == '=') index = skip_ascii_whitespace(s, index + 1);
      }
      if (index < length) return fail();
      if (!decode_base64_chunk(chunk, chunk_length, last == LastChunk::Strict, d.bytes)) return fail();
      d.read = length;
      return d;
    }
    if (url) {
      if (c == '+' || c == '/') return fail();
      if (c == '-') c = '+';
      else if (c == '_') c = '/';
    }
    const int value = security::base64_digit_value(c);
    if (value < 0) return fail();
    const uint64_t remaining = max_length - d.bytes.size();
    if ((remaining == 1 && chunk_length == 2) || (remaining == 2 && chunk_length == 3)) return d;
    chunk[chunk_length++] = value;
    if (chunk_length == 4) {
      decode_base64_chunk(chunk, 4, false, d.bytes);
      chunk_length = 0;
      d.read = index;
      if (d.bytes.size() == max_length) return d;
    }
  }
}

// The code units of a text (a character outside the Basic Multilingual
// Plane counting as one, as the text's length does).
uint64_t text_length(std::string_view s) {
  uint64_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// FromHex: pairs of hex digits, at most `max_length` bytes.
Decoded from_hex(std::string_view s, uint64_t max_length) {
  Decoded d;
  if (text_length(s) % 2 != 0) {
    d.error = true;
    return d;
  }
  while (d.read < s.size() && d.bytes.size() < max_length) {
    const int hi = security::hex_digit_value(s[d.read]);
    const int lo = d.read + 1 < s.size() ? security::hex_digit_value(s[d.read + 1]) : -1;
    if (hi < 0 || lo < 0) {
      d.error = true;
      return d;
    }
    d.bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    d.read += 2;
  }
  return d;
}

// GetOptionsObject: undefined reads as an empty object,
// any other primitive is a TypeError.
std::optional<Completion> options_object(const Value& v, Value& out) {
  if (v.is_undefined()) {
    out = Value();
    return std::nullopt;
  }
  if (!v.is_object()) return type_error("The options argument must be an object");
  out = v;
  return std::nullopt;
}

// Get(options, key): undefined from absent options.
Completion option(Vm& vm, const Value& options, std::string_view key) {
  if (!options.is_object()) return Completion::normal(Value());
  return read_member(vm, options, key);
}

// The "alphabet" option: "base64" (the default) or "base64url", no other
// value and no conversion.
std::optional<Completion> alphabet_option(Vm& vm, const Value& options, bool& url) {
  Completion got = option(vm, options, "alphabet");
  if (got.thrown) return got;
  url = false;
  if (got.value.is_undefined()) return std::nullopt;
  if (got.value.is_str() && got.value.str() == "base64") return std::nullopt;
  if (got.value.is_str() && got.value.str() == "base64url") {
    url = true;
    return std::nullopt;
  }
  return type_error("The alphabet option must be \"base64\" or \"base64url\"");
}

std::optional<Completion> last_chunk_option(Vm& vm, const Value& options, LastChunk& last) {
  Completion got = option(vm, options, "lastChunkHandling");
  if (got.thrown) return got;
  last = LastChunk::Loose;
  if (got.value.is_undefined()) return std::nullopt;
  if (got.value.is_str()) {
    const std::string_view s = got.value.str();
    if (s == "loose") return std::nullopt;
    if (s == "strict") {
      last = LastChunk::Strict;
      return std::nullopt;
    }
    if (s == "stop-before-partial") {
      last = LastChunk::StopBeforePartial;
      return std::nullopt;
    }
  }
  return type_error("The lastChunkHandling option must be \"loose\", \"strict\" or \"stop-before-partial\"");
}

// The options of fromBase64 and setFromBase64, read in order.
std::optional<Completion> decoding_options(Vm& vm, const Value& arg, bool& url, LastChunk& last) {
  Value options;
  if (std::optional<Completion> thrown = options_object(arg, options)) return thrown;
  if (std::optional<Completion> thrown = alphabet_option(vm, options, url)) return thrown;
  return last_chunk_option(vm, options, last);
}

// ValidateUint8Array: a Uint8Array (not a Uint8ClampedArray).
std::optional<Completion> validate_uint8_array(const Value& self, std::string_view method) {
  if (typed_array_info(self).kind != TypedArrayKind::Uint8)
    return type_error("Uint8Array.prototype." + std::string(method) + " called on a value that is not a Uint8Array");
  return std::nullopt;
}

// The bytes of a Uint8Array now (GetUint8ArrayBytes): TypeError once its
// buffer is detached or its window left the buffer.
std::optional<Completion> uint8_array_window(const Value& self, std::string_view method, TypedArrayBuffer& out) {
  out = typed_array_view_buffer(self);
  // The window is checked against the bytes themselves too: nothing is read
  // or written outside them whatever the array's own properties say.
  const bool outside = !out.buffer || out.byte_offset > out.buffer->size() ||
                       out.length > out.buffer->size() - out.byte_offset;
  if (outside || typed_array_out_of_bounds(self))
    return type_error("Cannot perform Uint8Array.prototype." + std::string(method) +
                      " on a detached or out-of-bounds ArrayBuffer");
  return std::nullopt;
}

Completion new_uint8_array(std::vector<uint8_t> bytes) {
  const uint64_t length = bytes.size();
  if (length > kMaxBufferBytes) return throw_error(kBufferAllocationFailed);
  const uint64_t id = bytes_table_insert(std::move(bytes));
  return Completion::normal(make_typed_array_over(TypedArrayKind::Uint8, bytes_table_get(id), 0, length));
}

Completion decode_failure(bool base64) {
  return syntax_error(base64 ? "The string is not valid base64" : "The string is not valid hex");
}

Completion uint8_from_base64(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  const Value& text = arg_at(args, argc, 0);
  if (!vm || !text.is_str()) return type_error("Uint8Array.fromBase64 requires a string");
  bool url = false;
  LastChunk last = LastChunk::Loose;
  if (std::optional<Completion> thrown = decoding_options(*vm, arg_at(args, argc, 1), url, last)) return *thrown;
  Decoded d = from_base64(text.str(), url, last, kNoMaxLength);
  if (d.error) return decode_failure(true);
  return new_uint8_array(std::move(d.bytes));
}

Completion uint8_from_hex(const Value&, const Value* args, size_t argc) {
  const Value& text = arg_at(args, argc, 0);
  if (!text.is_str()) return type_error("Uint8Array.fromHex requires a string");
  Decoded d = from_hex(text.str(), kNoMaxLength);
  if (d.error) return decode_failure(false);
  return new_uint8_array(std::move(d.bytes));
}

Completion uint8_to_base64(const Value& self, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (std::optional<Completion> thrown = validate_uint8_array(self, "toBase64")) return *thrown;
  if (!vm) return type_error("no script is running");
  Value options;
  if (std::optional<Completion> thrown = options_object(arg_at(args, argc, 0), options)) return *thrown;
  bool url = false;
  if (std::optional<Completion> thrown = alphabet_option(*vm, options, url)) return *thrown;
  Completion omit = option(*vm, options, "omitPadding");
  if (omit.thrown) return omit;
  const bool omit_padding = omit.value.to_boolean();
  TypedArrayBuffer window;
  if (std::optional<Completion> thrown = uint8_array_window(self, "toBase64", window)) return *thrown;
  std::string out;
  security::base64_append(out, security::ByteView(window.buffer->data() + window.byte_offset, window.length));
  if (url)
    for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
  if (omit_padding)
    while (!out.empty() && out.back() == '=') out.pop_back();
  return Completion::normal(Value::from_str(out));
}

Completion uint8_to_hex(const Value& self, const Value*, size_t) {
  if (std::optional<Completion> thrown = validate_uint8_array(self, "toHex")) return *thrown;
  TypedArrayBuffer window;
  if (std::optional<Completion> thrown = uint8_array_window(self, "toHex", window)) return *thrown;
  return Completion::normal(Value::from_str(
      security::hex_encode(security::ByteView(window.buffer->data() + window.byte_offset, window.length))));
}

// The bytes decoded so far go into the array, then the SyntaxError (if
// any) is thrown; else { read, written }.
Completion write_decoded(const TypedArrayBuffer& window, const Decoded& d, bool base64) {
  if (!d.bytes.empty()) std::memcpy(window.buffer->data() + window.byte_offset, d.bytes.data(), d.bytes.size());
  if (d.error) return decode_failure(base64);
  return Completion::normal(Value::object_from_pairs({
      {"read", Value::number(static_cast<double>(d.read))},
      {"written", Value::number(static_cast<double>(d.bytes.size()))},
  }));
}

Completion uint8_set_from_base64(const Value& self, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (std::optional<Completion> thrown = validate_uint8_array(self, "setFromBase64")) return *thrown;
  const Value& text = arg_at(args, argc, 0);
  if (!vm || !text.is_str()) return type_error("Uint8Array.prototype.setFromBase64 requires a string");
  bool url = false;
  LastChunk last = LastChunk::Loose;
  if (std::optional<Completion> thrown = decoding_options(*vm, arg_at(args, argc, 1), url, last)) return *thrown;
  TypedArrayBuffer window;
  if (std::optional<Completion> thrown = uint8_array_window(self, "setFromBase64", window)) return *thrown;
  return write_decoded(window, from_base64(text.str(), url, last, window.length), true);
}

Completion uint8_set_from_hex(const Value& self, const Value* args, size_t argc) {
  if (std::optional<Completion> thrown = validate_uint8_array(self, "setFromHex")) return *thrown;
  const Value& text = arg_at(args, argc, 0);
  if (!text.is_str()) return type_error("Uint8Array.prototype.setFromHex requires a string");
  TypedArrayBuffer window;
  if (std::optional<Completion> thrown = uint8_array_window(self, "setFromHex", window)) return *thrown;
  return write_decoded(window, from_hex(text.str(), window.length), false);
}

}  // namespace
}  // namespace uint8_base64

void install_uint8_array_base64(const Value& constructor, const Value& prototype) {
  using namespace uint8_base64;
  for (auto [holder, name, fn, length] :
       {std::tuple{&constructor, "fromBase64", &uint8_from_base64, 1}, {&constructor, "fromHex", &uint8_from_hex, 1},
        {&prototype, "toBase64", &uint8_to_base64, 0}, {&prototype, "toHex", &uint8_to_hex, 0},
        {&prototype, "setFromBase64", &uint8_set_from_base64, 1}, {&prototype, "setFromHex", &uint8_set_from_hex, 1}})
    define_data_property(*holder, name, named_native(fn, name, static_cast<uint8_t>(length)), false, false);
}

}  // namespace js
