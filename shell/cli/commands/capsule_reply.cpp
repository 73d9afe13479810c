// capsule-reply capture|replay [FILE|-]: reads a JSON object with a capsule
// reply's fields by their keys and prints the reply's JSON text.
#include <charconv>
#include <cstdio>

#include "base/file.h"
#include "base/json.h"
#include "capsule_cmds/capsule_reply.h"
#include "shell/command_args.h"
#include "store_command.h"

namespace store_cli {

namespace {

// An unsigned 64-bit field read from its source text, so that every value up
// to 2^64 − 1 stays exact.
base::Result<uint64_t> capsule_u64(const shell::CommandArgs& args, std::string_view key) {
  const base::JsonValue* v = args.value(key);
  if (!v) return args.missing(key);
  const std::string& t = v->number_text;
  uint64_t out = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  // The whole text must parse: "-1" fails because an unsigned from_chars takes no minus sign,
  // "1e3" stops after the 1 with text left over, and 18446744073709551616 is out of range. The
  // kind is tested too, so the JSON string "5" is refused although its digits might parse.
  if (v->kind != base::JsonValue::Kind::Number || t.empty() || ec != std::errc() || ptr != t.data() + t.size())
    return args.refuse(key, shell::kind_mismatch("u64", *v));
  return out;
}

// Reads each field in turn, keeping the first error.
struct CapsuleFieldReader {
  // Held by reference, so the CommandArgs must outlive the reader.
  const shell::CommandArgs& args;
  std::optional<std::string> error;

  std::string text(std::string_view key) { return keep(args.string(key), std::string()); }
  uint32_t u32(std::string_view key) { return keep(args.u32(key), uint32_t{0}); }
  uint64_t u64(std::string_view key) { return keep(capsule_u64(args, key), uint64_t{0}); }
  bool boolean(std::string_view key) { return keep(args.boolean(key), false); }
  std::optional<bool> optional_boolean(std::string_view key) {
    return keep(args.optional_boolean(key), std::optional<bool>());
  }

 private:
  // On failure the fallback only lets the caller carry on with the next field. A caller must look
  // at error before it uses anything that was read.
  template <class T>
  T keep(base::Result<T> r, T fallback) {
    if (r) return std::move(*r);
    if (!error) error = r.error();
    return fallback;
  }
};

// Every kind other than "capture" is read as a replay, so the caller has to check the word first.
base::Result<std::string> capsule_reply_json(std::string_view kind, const shell::CommandArgs& args) {
  CapsuleFieldReader f{args, std::nullopt};
  base::Result<std::string> json;
  if (kind == "capture") {
    capsule_cmds::CapsuleCaptureReply r;
    // The order of the reads decides which error is reported: with both receiptId and width
    // missing, the message is about receiptId.
    r.receipt_id = f.text("receiptId");
    r.receipt_text = f.text("receiptText");
    r.capsule_b64 = f.text("capsuleB64");
    r.png_base64 = f.text("pngBase64");
    r.width = f.u32("width");
    r.height = f.u32("height");
    r.entry_url = f.text("entryUrl");
    r.resource_count = f.u64("resourceCount");
    r.byte_len = f.u64("byteLen");
    r.sealed_at = f.u64("sealedAt");
    r.seq = f.u64("seq");
    json = capsule_cmds::CapsuleCaptureReply::to_json(std::move(r));
  } else {
    capsule_cmds::CapsuleReplayReply r;
    r.verified = f.boolean("verified");
    r.receipt_ok = f.optional_boolean("receiptOk");
    r.receipt_id = f.text("receiptId");
    r.entry_url = f.text("entryUrl");
    r.width = f.u32("width");
    r.height = f.u32("height");
    r.png_base64 = f.text("pngBase64");
    r.resource_count = f.u64("resourceCount");
    r.sealed_at = f.u64("sealedAt");
    r.seq = f.u64("seq");
    json = capsule_cmds::CapsuleReplayReply::to_json(std::move(r));
  }
  // By now the JSON may have been built from fallback values, so the error is tested before that
  // text can be returned.
  if (f.error) return base::fail(*f.error);
  return json;
}

}  // namespace

int run_capsule_reply(const std::vector<std::string>& rest) {
  auto fail = [](std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    return 1;
  };
  // rest[0] is the subcommand itself, so the kind is rest[1] and an input file, if given, is
  // rest[2].
  if (rest.size() < 2 || (rest[1] != "capture" && rest[1] != "replay"))
    return fail("usage: ombrix-store capsule-reply capture|replay [FILE|-]");
  auto input = base::read_file(rest.size() > 2 ? rest[2] : std::string("-"));
  if (!input) return fail(input.error());
  auto object = base::parse_json(*input);
  if (!object) return fail(object.error());
  if (!object->is_object()) return fail("capsule reply fields must be a JSON object");
  // CommandArgs gets a pointer to the parsed object, which therefore has to stay alive until the
  // reply has been built.
  auto json = capsule_reply_json(rest[1], shell::CommandArgs(&*object, rest[1]));
  if (!json) return fail(json.error());
  std::fwrite(json->data(), 1, json->size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

}  // namespace store_cli
