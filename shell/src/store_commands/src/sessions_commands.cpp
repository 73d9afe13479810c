// session_save, session_delete, session_bootstrap, session_claim_orphan: window sessions.
#include "storage/sessions.h"
#include "command_groups.h"

namespace store_commands {

namespace {

base::Result<std::string> run_session_save(storage::Storage& db, const shell::CommandArgs& args) {
  auto label = args.string("winLabel");
  if (!label) return std::unexpected(label.error());
  auto data = args.string("data");
  if (!data) return std::unexpected(data.error());
  if (auto r = storage::session_save(db, *label, *data); !r) return std::unexpected(r.error());
  return std::string("null");
}

base::Result<std::string> run_session_delete(storage::Storage& db, const shell::CommandArgs& args) {
  auto label = args.string("winLabel");
  if (!label) return std::unexpected(label.error());
  if (auto r = storage::session_delete(db, *label); !r) return std::unexpected(r.error());
  return std::string("null");
}

base::Result<std::string> run_session_bootstrap(storage::Storage& db, const shell::CommandArgs&) {
  auto boot = storage::session_bootstrap(db);
  if (!boot) return std::unexpected(boot.error());
  return boot->to_json();
}

base::Result<std::string> run_session_claim_orphan(storage::Storage& db, const shell::CommandArgs& args) {
  auto label = args.string("winLabel");
  if (!label) return std::unexpected(label.error());
  auto claimed = storage::session_claim_orphan(db, *label);
  if (!claimed) return std::unexpected(claimed.error());
  return json_string_or_null(*claimed);
}

constexpr StoreCommand kCommands[] = {
    {"session_save", run_session_save},
    {"session_delete", run_session_delete},
    {"session_bootstrap", run_session_bootstrap},
    {"session_claim_orphan", run_session_claim_orphan},
};

}  // namespace

std::span<const StoreCommand> sessions_commands() { return kCommands; }

}  // namespace store_commands
