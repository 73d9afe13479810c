// The text codecs scripts reach: base64 (RFC 4648 §4) with atob and btoa,
// TextEncoder and TextDecoder (WHATWG Encoding: UTF-8 and UTF-16LE/BE, the
// byte-order mark, streaming), and the strict data: URL decoder.
//
// Decoding never throws: malformed input becomes U+FFFD, one per maximal
// subpart (Encoding §4.1 "UTF-8 decoder"), and a label the decoder does not
// know decodes as UTF-8 under its own name. Strings are UTF-8 inside the
// engine, so valid UTF-8 input is copied through in runs.
#include <algorithm>
#include <array>
#include <cstring>

#include "base/ascii.h"
#include "base/utf8.h"
#include "js/buffers.h"
#include "js/conversions.h"
#include "js/vm.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/realm.h"
#include "js/web_data.h"
#include "security/digest.h"

namespace js {

namespace {

// ---- base64 ----

constexpr uint8_t kInvalid = 0xFF, kSpace = 0xFE;

// Built at compile time, one entry per byte value. Alphabet characters map to 0..63, and both
// markers have their top two bits set, so a single test against 0xC0 tells a sextet from anything
// else. '=' stays kInvalid, so base64_decode rejects one that is not part of the trailing run.
constexpr std::array<uint8_t, 256> make_sextets() {
  std::array<uint8_t, 256> t{};
  for (auto& v : t) v = kInvalid;
  for (int i = 0; i < 26; ++i) {
    t['A' + i] = static_cast<uint8_t>(i);
    t['a' + i] = static_cast<uint8_t>(26 + i);
  }
  for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<uint8_t>(52 + i);
  t['+'] = 62;
  t['/'] = 63;
  for (char c : {'\t', '\n', '\v', '\f', '\r', ' '}) t[static_cast<uint8_t>(c)] = kSpace;
  return t;
}
constexpr std::array<uint8_t, 256> kSextets = make_sextets();

// The length in bytes of a Unicode White_Space character outside ASCII
// that starts at `p` (U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028,
// U+2029, U+202F, U+205F, U+3000), else 0.
size_t wide_space_length(const uint8_t* p, size_t left) {
  // Both two-byte spaces are led by 0xC2. This test comes before the three-byte length check so
  // that one ending the text is still found.
  if (left >= 2 && p[0] == 0xC2 && (p[1] == 0x85 || p[1] == 0xA0)) return 2;
  if (left < 3) return 0;
  if (p[0] == 0xE1 && p[1] == 0x9A && p[2] == 0x80) return 3;
  // The final p[2] >= 0x80 bounds the range from below; without it the <= 0x8A test would also
  // accept an ASCII byte after E2 80.
  if (p[0] == 0xE2 && p[1] == 0x80 && (p[2] <= 0x8A || p[2] == 0xA8 || p[2] == 0xA9 || p[2] == 0xAF) && p[2] >= 0x80)
    return 3;
  if (p[0] == 0xE2 && p[1] == 0x81 && p[2] == 0x9F) return 3;
  if (p[0] == 0xE3 && p[1] == 0x80 && p[2] == 0x80) return 3;
  return 0;
}

// The same for one ending at `end` (exclusive) of text starting at `begin`.
size_t wide_space_before(const uint8_t* begin, const uint8_t* end) {
  // The match must fill exactly the n bytes before `end`. With C2 A0 41 at the end, the three-byte
  // try finds a space of length 2, which is not 3, so the text is correctly seen as ending in 'A'.
  for (size_t n : {size_t{2}, size_t{3}})
    if (static_cast<size_t>(end - begin) >= n && wide_space_length(end - n, n) == n) return n;
  return 0;
}

// ---- UTF-8 ----

bool ascii_word(const uint8_t* p) {
  // memcpy lets `p` have any alignment, and the mask tests the top bit of all eight bytes at once,
  // so byte order does not matter. The caller must guarantee eight readable bytes.
  uint64_t w;
  std::memcpy(&w, p, 8);
  return (w & 0x8080808080808080ull) == 0;
}

// The bounds of the second byte of a sequence led by `lead`, and how many
// continuation bytes it takes; 0 for a byte that leads nothing.
struct LeadRule {
  // `low` and `high` bound the second byte only; later continuation bytes are checked against
  // 80..BF by decode_utf8_run.
  uint8_t count, low, high;
};
// The narrowed second-byte ranges shut out overlong forms (E0, F0), surrogates (ED) and values
// above U+10FFFF (F4). C0, C1, F5..FF and stray continuation bytes fall through to count 0. ED has
// to be tested before the general E1..EF range, which would otherwise let encoded surrogates
// through.
LeadRule lead_rule(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, 0xBF};
  if (lead == 0xE0) return {2, 0xA0, 0xBF};
  if (lead == 0xED) return {2, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {2, 0x80, 0xBF};
  if (lead == 0xF0) return {3, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {3, 0x80, 0xBF};
  if (lead == 0xF4) return {3, 0x80, 0x8F};
  return {0, 0, 0};
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Decodes `in`; returns how many bytes at the end form an unfinished but so
// far valid sequence (left undecoded only when `stream`).
size_t decode_utf8_run(std::span<const uint8_t> in, bool stream, std::string& out) {
  // Bytes from `run` up to `i` are checked but not yet copied. flush appends them without moving
  // `run`, so each error path that goes on decoding must set `run` itself, or the same bytes would
  // be appended twice.
  const uint8_t* p = in.data();
  const size_t n = in.size();
  size_t i = 0, run = 0;
  auto flush = [&](size_t upto) {
    out.append(reinterpret_cast<const char*>(p + run), upto - run);
  };
  while (i < n) {
    if (p[i] < 0x80) {
      ++i;
      while (i + 8 <= n && ascii_word(p + i)) i += 8;
      while (i < n && p[i] < 0x80) ++i;
      continue;
    }
    LeadRule rule = lead_rule(p[i]);
    if (rule.count == 0) {
      flush(i);
      out.append(kReplacement);
      run = ++i;
      continue;
    }
    // `k` counts the bytes accepted so far, the lead included. It ends above rule.count for a
    // complete sequence; otherwise it stops at the byte that broke the sequence or at the end of
    // the input, and `broken` tells these two apart.
    size_t k = 1;
    bool broken = false;
    for (; k <= rule.count; ++k) {
      if (i + k >= n) break;
      uint8_t b = p[i + k];
      uint8_t low = k == 1 ? rule.low : 0x80, high = k == 1 ? rule.high : 0xBF;
      if (b < low || b > high) {
        broken = true;
        break;
      }
    }
    // A complete sequence only advances `i`; its bytes stay in the open run and are copied with
    // their neighbours later.
    if (!broken && k > rule.count) {
      i += k;
      continue;
    }
    if (!broken) {  // cut short by the end of the input
      flush(i);
      // The valid text before the cut is already flushed, so the caller has only to keep the last
      // n - i bytes and put them in front of the next chunk.
      if (stream) return n - i;
      out.append(kReplacement);
      // Moving `run` to the end as well makes the flush after the loop append nothing.
      run = i = n;
      break;
    }
    flush(i);
    out.append(kReplacement);
    // E2 82 41 breaks at k = 2, giving one U+FFFD and then 'A'. F0 80 80 breaks at k = 1 because
    // F0 needs a second byte of at least 90; the two 80 bytes then lead nothing, so three U+FFFD
    // come out.
    run = i += k;  // the byte that broke the sequence starts afresh
  }
  flush(n);
  return 0;
}

// ---- UTF-16 ----

size_t decode_utf16_run(std::span<const uint8_t> in, bool big_endian, bool stream, std::string& out) {
  // Returns the number of undecoded bytes at the end, as decode_utf8_run does. That is 1 for an
  // odd byte, 2 for a lead surrogate waiting for its partner, or 3 for such a lead plus an odd
  // byte.
  const size_t n = in.size();
  // A two-byte unit takes at most three bytes of UTF-8 and a four-byte surrogate pair takes four,
  // so one and a half times the input is enough.
  out.reserve(out.size() + n + n / 2);
  size_t i = 0;
  auto unit_at = [&](size_t at) -> uint32_t {
    return big_endian ? (uint32_t{in[at]} << 8 | in[at + 1]) : (uint32_t{in[at + 1]} << 8 | in[at]);
  };
  while (i + 2 <= n) {
    uint32_t u = unit_at(i);
    if (u < 0xD800 || u > 0xDFFF) {
      base::utf8_append(out, u);
      i += 2;
      continue;
    }
    if (u >= 0xDC00) {  // a trail surrogate with no lead
      out.append(kReplacement);
      i += 2;
      continue;
    }
    if (i + 4 > n) break;  // the lead's partner is not here yet
    uint32_t next = unit_at(i + 2);
    if (next >= 0xDC00 && next <= 0xDFFF) {
      // Each surrogate carries ten bits. For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600.
      base::utf8_append(out, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
      i += 4;
    } else {
      out.append(kReplacement);  // the next unit is read afresh
      i += 2;
    }
  }
  if (i == n) return 0;
  if (stream) return n - i;
  out.append(kReplacement);  // an odd byte or a lone lead at the end: one U+FFFD
  return 0;
}

bool bom_matches(TextCodec codec, std::span<const uint8_t> bytes, size_t& length) {
  static constexpr uint8_t kUtf8[] = {0xEF, 0xBB, 0xBF}, kLe[] = {0xFF, 0xFE}, kBe[] = {0xFE, 0xFF};
  std::span<const uint8_t> bom = codec == TextCodec::Utf8 ? std::span<const uint8_t>(kUtf8)
                                 : codec == TextCodec::Utf16Le ? std::span<const uint8_t>(kLe)
                                                               : std::span<const uint8_t>(kBe);
  // Set even when there is no match: text_decode compares it with the input size to learn whether
  // the mark could still be incomplete.
  length = bom.size();
  return bytes.size() >= bom.size() && std::equal(bom.begin(), bom.end(), bytes.begin());
}

// Whether `bytes` (shorter than the mark) begin the codec's byte-order mark.
bool bom_prefix(TextCodec codec, std::span<const uint8_t> bytes) {
  // The third byte of the UTF-16 entries is filler. It is not compared as long as `bytes` is
  // shorter than the two-byte mark; input longer than three bytes would read past the array.
  std::array<uint8_t, 3> padded = codec == TextCodec::Utf8 ? std::array<uint8_t, 3>{0xEF, 0xBB, 0xBF}
                                  : codec == TextCodec::Utf16Le ? std::array<uint8_t, 3>{0xFF, 0xFE, 0}
                                                                : std::array<uint8_t, 3>{0xFE, 0xFF, 0};
  return std::equal(bytes.begin(), bytes.end(), padded.begin());
}

// ---- script objects ----

Value make_uint8_array(std::vector<uint8_t> bytes) {
  // The length is read before `bytes` is moved into the buffer.
  const uint64_t length = bytes.size();
  return make_typed_array(TypedArrayKind::Uint8, new_array_buffer(std::move(bytes)), 0, length);
}

std::string arg_text(const Value* args, size_t argc, size_t i) { return arg_at(args, argc, i).to_string(); }

// The script string a byte sequence makes with one character per byte.
std::string latin1_text(std::span<const uint8_t> bytes) {
  std::string out;
  // Bytes from 0x80 up become two-byte UTF-8 sequences, so twice the input is the upper limit.
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) base::utf8_append(out, b);
  return out;
}

Completion text_encoder_encode(const Value&, const Value* args, size_t argc) {
  const Value& input = arg_at(args, argc, 0);
  // An absent argument encodes to an empty array, not to the text "undefined".
  if (input.is_undefined()) return Completion::normal(make_uint8_array({}));
  std::string text;
  // Converting an object can run script, so an exception raised there is passed on before anything
  // is encoded.
  if (std::optional<Completion> thrown = script_text(input, text)) return *thrown;
  text = usv_text(std::move(text));
  return Completion::normal(make_uint8_array(std::vector<uint8_t>(text.begin(), text.end())));
}

// encodeInto(source, destination): whole characters while they fit; "read"
// counts UTF-16 code units.
Completion text_encoder_encode_into(const Value&, const Value* args, size_t argc) {
  std::string text = usv_text(arg_text(args, argc, 0));
  TypedArrayBuffer view = typed_array_view_buffer(arg_at(args, argc, 1));
  // A destination that is not a Uint8 view, or whose offset lies beyond its buffer, leaves `room`
  // null and `capacity` 0. The first character then fails the capacity test, so the null pointer
  // is not written through and both counts are 0.
  uint8_t* room = nullptr;
  uint64_t capacity = 0;
  if (view.kind == TypedArrayKind::Uint8 && view.buffer && view.byte_offset <= view.buffer->size()) {
    room = view.buffer->data() + view.byte_offset;
    // The view's recorded length is cut to what the buffer holds beyond the offset, so writes stay
    // inside the buffer.
    capacity = std::min<uint64_t>(view.length, view.buffer->size() - view.byte_offset);
  }
  uint64_t read = 0, written = 0;
  for (size_t i = 0; i < text.size();) {
    uint8_t lead = static_cast<uint8_t>(text[i]);
    size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    len = std::min(len, text.size() - i);
    // A character that does not fit ends the loop, even if a shorter one follows. With five bytes
    // of room, a two-byte character followed by a four-byte one stops at 2 + 4 > 5, giving read 1
    // and written 2.
    if (written + len > capacity) break;
    std::memcpy(room + written, text.data() + i, len);
    written += len;
    // A four-byte UTF-8 sequence is a surrogate pair in UTF-16, hence two units; shorter sequences
    // are one unit each.
    read += len == 4 ? 2 : 1;
    i += len;
  }
  return Completion::normal(Value::object_from_pairs(
      {{"read", Value::number(static_cast<double>(read))}, {"written", Value::number(static_cast<double>(written))}}));
}

Completion text_encoder_construct(const Value&, const Value*, size_t) {
  return Completion::normal(Value::object_from_plain_pairs({{"encoding", Value::from_str("utf-8")},
                                                            {"encode", shared_native(text_encoder_encode)},
                                                            {"encodeInto", shared_native(text_encoder_encode_into)}}));
}

// The carried state of a decoder object: its hidden "__decode_state__",
// pending bytes, their count and the started flag packed into one number.
DecodeState read_decode_state(const Value& decoder) {
  DecodeState state;
  double packed = get_member(decoder, "__decode_state__").to_number();
  // NaN fails this comparison too, so a missing or non-numeric property gives a fresh state.
  if (!(packed >= 0)) return state;
  uint64_t bits = static_cast<uint64_t>(packed);
  state.started = bits & 1;
  state.pending_count = static_cast<uint8_t>((bits >> 1) & 7);
  // Three bits can hold up to 7, but no codec leaves more than three bytes pending. A larger count
  // is dropped before the loop uses it as an index limit.
  if (state.pending_count > 3) state.pending_count = 0;
  for (int i = 0; i < state.pending_count; ++i) state.pending[i] = static_cast<uint8_t>(bits >> (8 + 8 * i));
  return state;
}

// With started set and E2 82 pending, the number is 1 | 2 << 1 | 0xE2 << 8 | 0x82 << 16 =
// 0x82E205. Three pending bytes end at bit 31, well within the integers a double holds exactly.
void write_decode_state(const Value& decoder, const DecodeState& state) {
  uint64_t bits = (state.started ? 1 : 0) | uint64_t{state.pending_count} << 1;
  for (int i = 0; i < state.pending_count; ++i) bits |= uint64_t{state.pending[i]} << (8 + 8 * i);
  set_property(decoder, "__decode_state__", Value::number(static_cast<double>(bits)));
}

Completion text_decoder_decode(const Value& self, const Value* args, size_t argc) {
  const Value& input = arg_at(args, argc, 0);
  const Value& options = arg_at(args, argc, 1);
  const bool stream = options.is_object() && get_member(options, "stream").to_boolean();
  const double codec_number = get_member(self, "__codec__").to_number();
  // The numbers are the TextCodec values that text_decoder_construct stores in "__codec__", so
  // reordering that enum would break this mapping. Any other number, NaN included, means UTF-8.
  const TextCodec codec = codec_number == 1 ? TextCodec::Utf16Le : codec_number == 2 ? TextCodec::Utf16Be : TextCodec::Utf8;
  const bool ignore_bom = get_member(self, "ignoreBOM").to_boolean();
  DecodeState state = read_decode_state(self);
  std::span<const uint8_t> bytes;
  // Undefined or a value that is no buffer source leaves `bytes` empty. Without "stream", such a
  // call still ends the stream: if E2 82 was pending, it yields one U+FFFD.
  if (!input.is_undefined())
    if (std::optional<std::span<const uint8_t>> view = buffer_source_view(input)) bytes = *view;
  std::string out;
  text_decode(codec, bytes, stream, ignore_bom, state, out);
  // Written back after every call on an object, since this property is all that links one streamed
  // chunk to the next.
  if (self.is_object()) write_decode_state(self, state);
  return Completion::normal(Value::from_string(std::move(out)));
}

Completion text_decoder_construct(const Value&, const Value* args, size_t argc) {
  const Value& label_arg = arg_at(args, argc, 0);
  // The string made by to_string() is a temporary that lives until the end of this statement, so
  // the view of it is valid only during the decoder_label call.
  DecoderLabel label = decoder_label(label_arg.is_undefined() ? std::string_view("utf-8") : label_arg.to_string());
  const Value& options = arg_at(args, argc, 1);
  const bool fatal = options.is_object() && get_member(options, "fatal").to_boolean();
  const bool ignore_bom = options.is_object() && get_member(options, "ignoreBOM").to_boolean();
  return Completion::normal(Value::object_from_plain_pairs(
      {{"encoding", Value::from_string(std::move(label.name))},
       {"fatal", Value::boolean(fatal)},
       {"ignoreBOM", Value::boolean(ignore_bom)},
       {"decode", shared_native(text_decoder_decode)},
       {"__codec__", Value::number(static_cast<double>(label.codec))},
       {"__decode_state__", Value::number(0)}}));
}

Value codec_constructor(NativeFn construct, std::string_view brand) {
  return Value::object_from_plain_pairs(
      {{"__construct__", Value::new_native(construct)}, {"__brand__", Value::from_str(brand)}});
}

}  // namespace

// Returns nullopt on success with the text in `out`, or the thrown completion with `out`
// untouched; callers must test the result before using the text. Only heap values other than
// strings go through coerce_to_string, and only when a VM is current; the rest use to_string
// directly.
std::optional<Completion> script_text(const Value& v, std::string& out) {
  Vm* vm = current_vm();
  if (!v.is_heap() || v.is_str() || !vm) {
    out = v.to_string();
    return std::nullopt;
  }
  Completion c = coerce_to_string(*vm, v);
  if (c.thrown) return c;
  out = c.value.to_string();
  return std::nullopt;
}

// Replaces surrogates held as three-byte sequences, ED followed by A0..BF, with U+FFFD. Valid
// characters led by ED have a second byte of at most 9F, so they are left alone. The replacement
// is also three bytes long, so the text keeps its size and the index can step straight over it.
std::string usv_text(std::string text) {
  for (size_t i = 0; i + 2 < text.size(); ++i)
    if (static_cast<uint8_t>(text[i]) == 0xED && static_cast<uint8_t>(text[i + 1]) >= 0xA0) {
      text.replace(i, 3, kReplacement);
      i += 2;
    }
  return text;
}

std::string base64_encode(std::span<const uint8_t> bytes) {
  std::string out;
  security::base64_append(out, security::ByteView(bytes.data(), bytes.size()));
  return out;
}

// Strips the tail, then gathers six bits per character and emits a byte whenever eight are ready.
// White space may stand anywhere, while any other character outside the alphabet makes the whole
// result nullopt. For "TQ==", "TQ" is left: 19 << 6 | 16 = 1232, and 1232 >> 4 = 77, the byte 'M';
// the four bits left over are dropped.
std::optional<std::vector<uint8_t>> base64_decode(std::string_view text) {
  const auto* begin = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* end = begin + text.size();
  // White space goes first, then every trailing "=": find where they start.
  for (;;) {
    if (end > begin && (end[-1] == '=' || kSextets[end[-1]] == kSpace)) {
      --end;
    } else if (size_t wide = wide_space_before(begin, end)) {
      end -= wide;
    } else {
      break;
    }
  }
  std::vector<uint8_t> out;
  // The decoding loops write through `o` without bounds checks, so this must cover the largest
  // output: three bytes per four characters, plus at most two from a remainder, which the extra 3
  // covers. Seven characters reserve 6 bytes and produce 5.
  out.resize(static_cast<size_t>(end - begin) / 4 * 3 + 3);
  uint8_t* o = out.data();
  const uint8_t* p = begin;
  uint32_t accumulator = 0;
  int pending = 0;
  while (p < end) {
    // Eight characters at a time while they are all in the alphabet.
    if (pending == 0)
      while (end - p >= 8) {
        // Runs only with no bits pending, as older bits would have to come out first. Eight
        // sextets make 48 bits, which leave as six bytes, highest first.
        uint64_t v = 0;
        uint8_t any = 0;
        for (int k = 0; k < 8; ++k) {
          uint8_t s = kSextets[p[k]];
          any |= s;
          v = v << 6 | (s & 63);
        }
        // Some character is a space or invalid. `p` has not moved and nothing was written for this
        // group, so the slower path below reads it again one character at a time.
        if (any & 0xC0) break;
        for (int k = 5; k >= 0; --k) *o++ = static_cast<uint8_t>(v >> (8 * k));
        p += 8;
      }
    if (p >= end) break;
    uint8_t s = kSextets[*p];
    if (s == kSpace) {
      ++p;
      continue;
    }
    if (s == kInvalid) {
      size_t wide = wide_space_length(p, static_cast<size_t>(end - p));
      if (!wide) return std::nullopt;
      p += wide;
      continue;
    }
    ++p;
    accumulator = accumulator << 6 | s;
    pending += 6;
    if (pending >= 8) {
      pending -= 8;
      *o++ = static_cast<uint8_t>(accumulator >> pending);
      // Keeps only the bits not yet emitted; with none pending the mask is 0 and clears the
      // accumulator.
      accumulator &= (1u << pending) - 1;
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

std::optional<DataUrl> decode_data_url(std::string_view text) {
  if (text.size() < 5 || !text.starts_with("data:")) return std::nullopt;
  std::string_view rest = text.substr(5);
  const size_t comma = rest.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  std::string_view header = rest.substr(0, comma);
  const std::string_view body = rest.substr(comma + 1);
  // Recorded before the loop strips the suffix, since `header` no longer shows it afterwards.
  // "data:;base64,TQ==" leaves an empty header, so it gets the default media type and the body
  // 'M'.
  const bool base64 = header.ends_with(";base64");
  while (header.ends_with(";base64")) header.remove_suffix(7);
  DataUrl out;
  out.media_type = header.empty() ? "text/plain;charset=US-ASCII" : std::string(header);
  if (base64) {
    std::optional<std::vector<uint8_t>> bytes = base64_decode(body);
    if (!bytes) return std::nullopt;
    out.body = std::move(*bytes);
    return out;
  }
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  out.body.reserve(body.size());
  for (size_t i = 0; i < body.size(); ++i) {
    // "%41" becomes 4 << 4 | 1 = 0x41. A '%' without two hex digits after it is kept as an
    // ordinary byte and does not fail the URL.
    if (body[i] == '%' && i + 2 < body.size() && hex(body[i + 1]) >= 0 && hex(body[i + 2]) >= 0) {
      out.body.push_back(static_cast<uint8_t>(hex(body[i + 1]) << 4 | hex(body[i + 2])));
      i += 2;
    } else {
      out.body.push_back(static_cast<uint8_t>(body[i]));
    }
  }
  return out;
}

DecoderLabel decoder_label(std::string_view label) {
  auto ascii_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
  while (!label.empty() && ascii_space(label.front())) label.remove_prefix(1);
  while (!label.empty() && ascii_space(label.back())) label.remove_suffix(1);
  std::string lower = base::to_ascii_lower(label);
  // Encoding §4.2, the labels of the three encodings decoded here.
  static constexpr std::string_view kUtf8[] = {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8",
                                               "utf8", "x-unicode20utf8"};
  static constexpr std::string_view kUtf16Le[] = {"csunicode", "iso-10646-ucs-2", "ucs-2", "unicode",
                                                  "unicodefeff", "utf-16", "utf-16le"};
  static constexpr std::string_view kUtf16Be[] = {"unicodefffe", "utf-16be"};
  auto among = [&](std::span<const std::string_view> names) {
    return std::find(names.begin(), names.end(), lower) != names.end();
  };
  // "undefined" is accepted as a label because a value converted to text may arrive in that form;
  // it and an empty label both select UTF-8.
  if (lower.empty() || lower == "undefined" || among(kUtf8)) return {TextCodec::Utf8, "utf-8"};
  if (among(kUtf16Le)) return {TextCodec::Utf16Le, "utf-16le"};
  if (among(kUtf16Be)) return {TextCodec::Utf16Be, "utf-16be"};
  return {TextCodec::Utf8, std::move(lower)};
}

void text_decode(TextCodec codec, std::span<const uint8_t> bytes, bool stream, bool ignore_bom, DecodeState& state,
                 std::string& out) {
  // Declared at function level because `bytes` may point into it until the end of the call.
  std::vector<uint8_t> joined;
  if (state.pending_count) {
    joined.assign(state.pending, state.pending + state.pending_count);
    joined.insert(joined.end(), bytes.begin(), bytes.end());
    bytes = joined;
    // Cleared once the old bytes are part of `joined`, so that only what this call leaves over is
    // counted at the end.
    state.pending_count = 0;
  }
  if (!state.started) {
    size_t bom = 0;
    if (bom_matches(codec, bytes, bom)) {
      if (!ignore_bom) bytes = bytes.subspan(bom);
      // A mark is looked for only until the stream has started, so a second one later is decoded
      // as an ordinary U+FEFF.
      state.started = true;
    } else if (stream && bytes.size() < bom) {
      // Perhaps the start of a byte-order mark: wait for the rest.
      std::memcpy(state.pending, bytes.data(), bytes.size());
      state.pending_count = static_cast<uint8_t>(bytes.size());
      // UTF-8 chunks EF and then BB BF: the first is held back here, the second is joined to it,
      // matches the mark and yields no text. An empty chunk also returns, leaving the stream not
      // started. Other bytes, such as a lone 'A', clear the count just set and are decoded at
      // once.
      if (bytes.empty() || bom_prefix(codec, bytes)) return;
      state.pending_count = 0;
      state.started = true;
    } else {
      state.started = !bytes.empty();
    }
  }
  size_t left = codec == TextCodec::Utf8 ? decode_utf8_run(bytes, stream, out)
                                        : decode_utf16_run(bytes, codec == TextCodec::Utf16Be, stream, out);
  if (left) {
    // At most three bytes are left for either codec, such as F0 90 80 in UTF-8 or a lead surrogate
    // plus an odd byte in UTF-16.
    std::memcpy(state.pending, bytes.data() + bytes.size() - left, left);
    state.pending_count = static_cast<uint8_t>(left);
  }
  // The last chunk resets everything, so the same decoder can begin a new text and look for a
  // byte-order mark again.
  if (!stream) state = DecodeState{};
}

// A name other than these two gives a default-constructed Value.
Value text_codec_constructor(std::string_view name) {
  if (name == "TextEncoder") return codec_constructor(text_encoder_construct, "TextEncoder");
  if (name == "TextDecoder") return codec_constructor(text_decoder_construct, "TextDecoder");
  return Value();
}

Completion atob(const Value&, const Value* args, size_t argc) {
  std::string text;
  if (std::optional<Completion> thrown = script_text(arg_at(args, argc, 0), text)) return *thrown;
  std::optional<std::vector<uint8_t>> bytes = base64_decode(text);
  if (!bytes) return Completion::thrown_value(new_dom_exception("InvalidCharacterError", "atob: invalid base64"));
  // Each decoded byte becomes the character with that code, so byte E9 is stored as the UTF-8
  // sequence C3 A9; btoa reverses this.
  return Completion::normal(Value::from_string(latin1_text(*bytes)));
}

Completion btoa(const Value&, const Value* args, size_t argc) {
  std::string text;
  if (std::optional<Completion> thrown = script_text(arg_at(args, argc, 0), text)) return *thrown;
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) {
      bytes.push_back(b);
    } else if ((b == 0xC2 || b == 0xC3) && i + 1 < text.size()) {
      // C2 and C3 lead exactly U+0080..U+00FF, the non-ASCII characters that fit in one byte. C3
      // A9 gives 3 << 6 | 0x29 = 0xE9. The ++i consumes the continuation byte, which would
      // otherwise be rejected on the next turn.
      bytes.push_back(static_cast<uint8_t>((b & 0x1F) << 6 | (static_cast<uint8_t>(text[++i]) & 0x3F)));
    } else {
      return Completion::thrown_value(
          new_dom_exception("InvalidCharacterError", "btoa: character out of latin1 range"));
    }
  }
  return Completion::normal(Value::from_string(base64_encode(bytes)));
}

void install_text_codecs(GlobalBindings& globals) {
  globals["TextEncoder"] = text_codec_constructor("TextEncoder");
  globals["TextDecoder"] = text_codec_constructor("TextDecoder");
  globals["btoa"] = Value::new_native(btoa);
  globals["atob"] = Value::new_native(atob);
}

}  // namespace js
