// hpack-decode [FILE] and hpack-encode [FILE]: run the HPACK coder over one
// story of the hpack-test-case format ({"cases":[{"seqno", "header_table_size"?,
// "wire"?, "headers":[{name: value}, ...]}]}).
#include <cmath>
#include <optional>

#include "base/json.h"
#include "command.h"
#include "net/hpack.h"
#include "security/digest.h"

namespace {

// Turns hex text into bytes, two digits each, and gives nullopt for an odd length or a character
// that is not a hex digit. For "8A" the digits are 8 and 10, and 8 << 4 | 10 gives 0x8A. Empty
// text is valid and gives an empty block.
std::optional<net::hpack::Bytes> hpack_wire_bytes(std::string_view text) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    // Setting bit 0x20 folds upper case onto lower case: 'A' is 0x41 and becomes 0x61, 'a', so
    // both spellings give 10.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
    return -1;
  };
  if (text.size() % 2) return std::nullopt;
  net::hpack::Bytes out(text.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    const int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return out;
}

// The story's cases, or an error text.
base::Result<std::vector<base::JsonValue>> hpack_story_cases(cli::Args args) {
  // Shared by both commands: reads the story from the one FILE or, with no argument, from standard
  // input, and insists on an object with a "cases" array. The cases themselves are not checked
  // here; each command tests the fields it uses.
  if (args.size() > 1) return base::fail("expected at most one FILE");
  auto input = cli::read_input(args.empty() ? nullptr : &args[0]);
  if (!input) return base::fail(input.error());
  auto story = base::parse_json(*input);
  if (!story) return base::fail(story.error());
  const base::JsonValue* cases = story->is_object() ? story->find("cases") : nullptr;
  if (!cases || !cases->is_array()) return base::fail("story has no \"cases\" array");
  return std::move(cases->array);
}

// The name of a case in error messages: its seqno when that is a number, otherwise its position in
// the array, counted from 0.
std::string hpack_seqno(const base::JsonValue& c, size_t position) {
  const base::JsonValue* seqno = c.find("seqno");
  if (seqno && seqno->kind == base::JsonValue::Kind::Number) return std::to_string(static_cast<long long>(seqno->number));
  return std::to_string(position);
}

int run_hpack_decode(cli::Args args) {
  auto cases = hpack_story_cases(args);
  if (!cases) return cli::fail(cases.error());
  // One decoder serves the whole story. HPACK blocks may refer to table entries added by earlier
  // blocks, so the cases must be decoded in order, and a decoder made anew for each case would
  // fail on such references.
  net::hpack::HpackDecoder decoder;
  for (size_t i = 0; i < cases->size(); ++i) {
    const base::JsonValue& c = (*cases)[i];
    const std::string label = "case " + hpack_seqno(c, i) + ": ";
    // A null size is an absent one, as for every other field of a story.
    if (const base::JsonValue* size = c.find("header_table_size"); size && !size->is_null()) {
      // The size must be a whole number from 0 to 2^32 - 1, the range of an HTTP/2 setting.
      // Testing this first keeps the cast below defined.
      if (size->kind != base::JsonValue::Kind::Number || size->number < 0 || size->number > 4294967295.0 ||
          std::floor(size->number) != size->number) {
        return cli::fail(label + "bad header_table_size");
      }
      // The new size is applied before the block of the same case is decoded, and it stays in
      // force for later cases until another one replaces it.
      decoder.set_table_size(static_cast<uint64_t>(size->number));
    }
    const base::JsonValue* wire = c.find("wire");
    // A missing wire, one that is not a string and one with bad hex all end up as an empty
    // optional, and so share one message.
    auto block = wire && wire->is_string() ? hpack_wire_bytes(wire->string) : std::nullopt;
    if (!block) return cli::fail(label + "bad wire hex");
    auto headers = net::hpack::decode_block(decoder, *block);
    if (!headers) return cli::fail(label + headers.error());
    std::string line = "[";
    // Headers are printed as an array of pairs, such as [["a","1"],["a","2"]], because a JSON
    // object would lose their order and could not hold a repeated name cleanly.
    for (size_t h = 0; h < headers->size(); ++h) {
      if (h) line += ',';
      line += '[';
      base::append_json_string(line, (*headers)[h].first);
      line += ',';
      base::append_json_string(line, (*headers)[h].second);
      line += ']';
    }
    // Each case is written as soon as it is decoded, so the lines of earlier cases are already out
    // when a later one fails.
    cli::write_stdout(line + "]\n");
  }
  return 0;
}

// Uses only the headers of a case, and seqno for messages; wire and header_table_size are ignored.
// Unlike decoding, no coder object is carried from one case to the next.
int run_hpack_encode(cli::Args args) {
  auto cases = hpack_story_cases(args);
  if (!cases) return cli::fail(cases.error());
  for (size_t i = 0; i < cases->size(); ++i) {
    const base::JsonValue& c = (*cases)[i];
    const base::JsonValue* list = c.find("headers");
    if (!list || !list->is_array()) return cli::fail("case " + hpack_seqno(c, i) + ": no headers");
    net::HeaderList headers;
    for (const base::JsonValue& h : list->array) {
      if (!h.is_object()) return cli::fail("case " + hpack_seqno(c, i) + ": a header is not an object");
      // A header is usually an object with one member, but all members are taken, in stored order,
      // so {"a":"1","b":"2"} adds two headers.
      for (const base::JsonMember& m : h.object) {
        if (!m.second.is_string()) return cli::fail("case " + hpack_seqno(c, i) + ": a value is not a string");
        headers.emplace_back(m.first, m.second.string);
      }
    }
    const net::hpack::Bytes block = net::hpack::encode_block(headers);
    cli::write_stdout(security::hex_encode(security::ByteView(block.data(), block.size())) + "\n");
  }
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("hpack-decode", "hpack-decode [FILE]",
                   "decode the HPACK blocks of a test story, one JSON header list per case", run_hpack_decode);
OMBRIX_CLI_COMMAND("hpack-encode", "hpack-encode [FILE]",
                   "encode the header lists of a test story, one hex block per case", run_hpack_encode);
