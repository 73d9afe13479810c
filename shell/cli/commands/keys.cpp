// db_key_is_fallback: whether the database key came from the key file.
#include "store_command.h"
#include "storage/key.h"

namespace store_cli {

namespace {

base::Result<std::string> run_db_key_is_fallback(storage::Storage&, const shell::CommandArgs&) {
  return std::string(storage::KEY_FILE_FALLBACK ? "true" : "false");
}

OMBRIX_STORE_COMMAND("db_key_is_fallback", run_db_key_is_fallback);

}  // namespace

}  // namespace store_cli
