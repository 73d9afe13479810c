/*
 * Settles whether this launch becomes the instance for its profile or is forwarded to one already
 * running. The profile key goes into the request for the socket path, and claiming that path
 * decides the outcome.
 */
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/app.h"
#include "shell/app_id.h"

namespace app {

namespace {

std::string working_directory() {
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  return ec ? std::string() : cwd.string();
}

// Two launches with the same data directory, however written, are one profile.
std::string profile_key(const LaunchOptions& launch) {
  if (!launch.data_dir) return {};
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(*launch.data_dir, ec);
  if (ec) return *launch.data_dir;
  // "/a/./b" and "/a/c/../b" both give "/a/b", and the directory need not exist yet.
  return p.lexically_normal().string();
}

}  // namespace

base::Result<bool> hand_launch_to_running_instance(const LaunchOptions& launch, const std::vector<std::string>& args,
                                                   std::unique_ptr<host::SingleInstance>& instance) {
  auto path = host::single_instance_socket_path(shell::kAppId, profile_key(launch));
  if (!path) return std::unexpected(path.error());
  host::SecondLaunch self;
  self.args.emplace_back("ombrix");
  self.args.insert(self.args.end(), args.begin(), args.end());
  self.cwd = working_directory();
  auto claim = host::claim_single_instance(*path, self);
  if (!claim) return std::unexpected(claim.error());
  // True means the launch was forwarded and instance is left untouched; false means the caller now
  // owns instance.
  if (std::holds_alternative<host::Forwarded>(*claim)) return true;
  instance = std::move(std::get<host::Primary>(*claim).instance);
  return false;
}

}  // namespace app
