/*
 * Runs a Python server over a temporary "www" folder, which tests fill with write() and inspect
 * with read(). The constructor does not report failure itself, so a test checks started() before
 * it uses base() or url().
 */
#pragma once
// The shell's service tests' loopback server (service_peer.py), started by
// the test on a free port and stopped with it.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "loopback.h"

namespace service_peer {

class Peer {
 public:
  Peer() {
    std::filesystem::create_directories(root());
    // Another process may take the free port before the server binds it, hence up to three tries.
    for (int attempt = 0; attempt < 3 && port_ == 0; ++attempt) {
      const uint16_t port = loopback::free_port();
      if (peer_.start({"python3", std::string(OMBRIX_SERVICE_PEER), std::to_string(port), root().string()}, port,
                      dir_.file("peer.log")))
        port_ = port;
    }
  }
  bool started() const { return port_ != 0; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url(std::string_view path) const { return base() + std::string(path); }
  std::filesystem::path root() const { return dir_.path() / "www"; }
  void write(const std::string& name, std::string_view bytes) const {
    // The temporary stream closes with this statement, so the bytes are in the file on return.
    std::ofstream(root() / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(root() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  // Declared before peer_, so the folder outlives the server.
  loopback::TempDir dir_;
  loopback::Peer peer_;
  uint16_t port_ = 0;
};

}  // namespace service_peer
