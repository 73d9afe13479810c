// `crypto digest|hmac|aes-cbc|aes-ctr|aes-gcm ...`: the security module's
// digests, HMAC and AES modes over a file or standard input, printed as
// lower-case hex. GCM prints the ciphertext followed by its tag, and its
// decryption reads them the same way. A refused input prints the refusal.
#include <charconv>
#include <optional>

#include "command.h"
#include "security/aes.h"
#include "security/hmac.h"

namespace {

// Checks the command line of one hash, HMAC or AES operation, reads the data from a file or
// standard input, and prints the result as one line of hex. The first argument picks the operation
// and the next positional names the hash or the direction, with an optional file after it. Helpers
// turn the options into bytes or numbers and return error texts, which the entry function prints.
constexpr const char* kCryptoUsage =
    "usage: crypto digest sha1|sha256|sha384|sha512 [FILE]\n"
    "       crypto hmac HASH --key HEX [FILE]\n"
    "       crypto aes-cbc|aes-ctr|aes-gcm encrypt|decrypt --key HEX --iv HEX [--length BITS] [--aad HEX]"
    " [--tag-bits N] [FILE]";

// "sha256" and "SHA-256" alike: upper-cased, then looked up by its name.
std::optional<security::DigestFn> crypto_digest_named(std::string name) {
  // Only a to z change, by the ASCII distance of 32 ('a' is 97, 'A' is 65); digits and hyphens
  // stay as they are.
  for (char& c : name) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return security::digest_for_name(name);
}

// An absent optional value comes back as empty bytes, which is how a missing --aad becomes empty
// additional data. An absent required value is an error.
base::Result<security::Bytes> crypto_hex_option(const cli::ParsedArgs& parsed, std::string_view name, bool required) {
  const std::string* text = parsed.option(name);
  if (!text) {
    if (required) return base::fail("crypto: --" + std::string(name) + " is required");
    return security::Bytes{};
  }
  auto bytes = security::hex_decode(*text);
  if (!bytes) return base::fail("crypto: --" + std::string(name) + " is not hex");
  return *bytes;
}

base::Result<uint64_t> crypto_number_option(const cli::ParsedArgs& parsed, std::string_view name, uint64_t fallback) {
  const std::string* text = parsed.option(name);
  if (!text) return fallback;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  // The whole text must be consumed: "12x" stops at the x and is refused, as are a sign, an empty
  // text and a value too large for 64 bits.
  if (error != std::errc() || end != text->data() + text->size() || text->empty())
    return base::fail("crypto: --" + std::string(name) + " is not a number");
  return value;
}

int crypto_print(const security::Bytes& bytes) {
  cli::write_stdout(security::hex_encode(security::ByteView(bytes.data(), bytes.size())) + "\n");
  return 0;
}

// The count of leading positionals that are not the file is passed as fixed. With fixed 1, "sha256
// a.txt" reads a.txt, "sha256" alone reads standard input, and a third positional gives the usage
// text.
base::Result<std::string> crypto_input(const cli::ParsedArgs& parsed, size_t fixed) {
  if (parsed.positional.size() > fixed + 1) return base::fail(kCryptoUsage);
  return cli::read_input(parsed.positional.size() == fixed + 1 ? &parsed.positional[fixed] : nullptr);
}

base::Result<security::Bytes> crypto_aes(const std::string& mode, const cli::ParsedArgs& parsed,
                                         security::ByteView data) {
  // The caller must have made sure that there is at least one positional.
  const std::string& direction = parsed.positional[0];
  if (direction != "encrypt" && direction != "decrypt") return base::fail(kCryptoUsage);
  const bool encrypt = direction == "encrypt";
  // Options that belong to another mode are refused rather than silently ignored.
  if (mode != "aes-ctr" && parsed.option("length")) return base::fail("crypto: --length is only for aes-ctr");
  if (mode != "aes-gcm" && (parsed.option("aad") || parsed.option("tag-bits")))
    return base::fail("crypto: --aad and --tag-bits are only for aes-gcm");
  auto key = crypto_hex_option(parsed, "key", true);
  if (!key) return std::unexpected(key.error());
  auto iv = crypto_hex_option(parsed, "iv", true);
  if (!iv) return std::unexpected(iv.error());
  // These views point into key and iv, which therefore have to stay in scope until the cipher call
  // returns.
  const security::ByteView k(key->data(), key->size()), v(iv->data(), iv->size());
  if (mode == "aes-cbc") return encrypt ? security::aes_cbc_encrypt(k, v, data) : security::aes_cbc_decrypt(k, v, data);
  if (mode == "aes-ctr") {
    auto bits = crypto_number_option(parsed, "length", 64);
    if (!bits) return std::unexpected(bits.error());
    return security::aes_ctr_apply(k, v, *bits, data);
  }
  auto aad = crypto_hex_option(parsed, "aad", false);
  if (!aad) return std::unexpected(aad.error());
  auto tag_bits = crypto_number_option(parsed, "tag-bits", 128);
  if (!tag_bits) return std::unexpected(tag_bits.error());
  const security::ByteView a(aad->data(), aad->size());
  // Tested before the value is narrowed to unsigned or divided by 8, so both steps work on one of
  // the permitted lengths.
  if (!security::gcm_tag_bits_allowed(*tag_bits))
    return base::fail("aes-gcm tag length must be 32, 64, 96, 104, 112, 120 or 128 bits");
  if (encrypt) {
    auto sealed = security::aes_gcm_encrypt(k, v, data, a, static_cast<unsigned>(*tag_bits));
    if (!sealed) return std::unexpected(sealed.error());
    sealed->ciphertext.insert(sealed->ciphertext.end(), sealed->tag.begin(), sealed->tag.end());
    // The ciphertext is a member of sealed, not a local variable, so without the explicit move it
    // would be copied.
    return std::move(sealed->ciphertext);
  }
  const size_t tag_size = *tag_bits / 8;
  // Without this check the subtraction below would wrap around for short input, since sizes are
  // unsigned.
  if (data.size() < tag_size) return base::fail("aes-gcm data is shorter than its tag");
  // The tag is the tail of the data: with 128 tag bits, 20 bytes of input split into 4 bytes of
  // ciphertext and 16 of tag.
  return security::aes_gcm_decrypt(k, v, data.substr(0, data.size() - tag_size), a, data.substr(data.size() - tag_size));
}

int run_crypto(cli::Args args) {
  if (args.empty()) return cli::fail(kCryptoUsage);
  const std::string& what = args[0];
  auto parsed = cli::parse_args(args.subspan(1), {"key", "iv", "length", "aad", "tag-bits"});
  if (!parsed) return cli::fail(parsed.error());
  if (what == "digest" || what == "hmac") {
    if (parsed->positional.empty()) return cli::fail(kCryptoUsage);
    const auto hash = crypto_digest_named(parsed->positional[0]);
    // The digest form takes only names without a hyphen, such as sha256; the hmac form also takes
    // SHA-256.
    if (!hash || (what == "digest" && parsed->positional[0].find('-') != std::string::npos))
      return cli::fail("crypto: unknown hash " + parsed->positional[0]);
    if (what == "digest" && !parsed->options.empty()) return cli::fail(kCryptoUsage);
    // Exactly one option is allowed and it must be the key, so a stray --iv gives the usage text.
    if (what == "hmac" && (parsed->options.size() != 1 || !parsed->option("key"))) return cli::fail(kCryptoUsage);
    auto input = crypto_input(*parsed, 1);
    if (!input) return cli::fail(input.error());
    const security::ByteView data = security::as_bytes(*input);
    if (what == "digest") return crypto_print(hash->digest(data));
    auto key = crypto_hex_option(*parsed, "key", true);
    if (!key) return cli::fail(key.error());
    return crypto_print(security::hmac(*hash, security::ByteView(key->data(), key->size()), data));
  }
  if (what != "aes-cbc" && what != "aes-ctr" && what != "aes-gcm") return cli::fail(kCryptoUsage);
  if (parsed->positional.empty()) return cli::fail(kCryptoUsage);
  auto input = crypto_input(*parsed, 1);
  if (!input) return cli::fail(input.error());
  auto out = crypto_aes(what, *parsed, security::as_bytes(*input));
  if (!out) return cli::fail(out.error());
  return crypto_print(*out);
}

}  // namespace

OMBRIX_CLI_COMMAND("crypto",
                   "crypto digest|hmac|aes-cbc|aes-ctr|aes-gcm ... (see `crypto` alone for the forms)",
                   "SHA digests, HMAC and AES-CBC/CTR/GCM over a file, printed in hex", run_crypto);
