// `digest sha256|sha384|sha512 [FILE]`: the hexadecimal digest of a file or
// standard input, read in pieces so that any size hashes in fixed memory.
#include "base/file.h"
#include "command.h"
#include "security/hasher.h"

namespace {

int run_digest(cli::Args args) {
  if (args.empty() || args.size() > 2) return cli::fail("usage: digest sha256|sha384|sha512 [FILE]");
  security::HashAlgorithm algorithm;
  if (args[0] == "sha256") algorithm = security::HashAlgorithm::Sha256;
  else if (args[0] == "sha384") algorithm = security::HashAlgorithm::Sha384;
  else if (args[0] == "sha512") algorithm = security::HashAlgorithm::Sha512;
  else return cli::fail("digest: unknown algorithm " + args[0]);
  security::Hasher hasher(algorithm);
  auto read = base::read_file_pieces(args.size() == 2 ? args[1] : std::string("-"),
                                     [&](std::string_view piece) { hasher.update(piece); });
  if (!read) return cli::fail(read.error());
  const security::Bytes d = hasher.finish();
  cli::write_stdout(security::hex_encode(security::ByteView(d.data(), d.size())) + "\n");
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("digest", "digest sha256|sha384|sha512 [FILE]", "print the SHA-2 digest of a file in hex",
                   run_digest);
