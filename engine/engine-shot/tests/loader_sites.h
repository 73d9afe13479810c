#pragma once
// Fixture sites of the page loader's tests, served on loopback: a python3
// http.server script with scripted behaviours (slow bodies, 429/503 with
// Retry-After, redirects, an empty 404, chosen Content-Types) and nginx with a
// generated config for plain static files. Each logs the paths it was asked for.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "loopback.h"
#include "paint/png.h"

namespace loader_sites {

// One logged request: its path, when it began (ms since the server started)
// and how many requests were in flight then, itself included.
struct Request {
  std::string path;
  long begin_ms = 0;
  int in_flight = 0;
};

class Site {
 public:
  virtual ~Site() = default;
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  uint16_t port() const { return port_; }
  void write(const std::string& name, std::string_view bytes) const {
    const std::filesystem::path file = root() / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  // A PNG of one colour.
  void write_png(const std::string& name, uint32_t width, uint32_t height, std::array<uint8_t, 4> rgba) const {
    std::vector<uint8_t> pixels;
    for (uint32_t i = 0; i < width * height; ++i) pixels.insert(pixels.end(), rgba.begin(), rgba.end());
    auto png = paint::encode_png(width, height, pixels);
    write(name, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
  }
  std::filesystem::path root() const { return dir_.path() / "www"; }
  virtual std::vector<Request> requests() const = 0;
  // How many logged requests asked for exactly this path.
  int count(const std::string& path) const {
    int n = 0;
    for (const Request& r : requests()) n += r.path == path;
    return n;
  }
  bool started() const { return port_ != 0; }

 protected:
  loopback::TempDir dir_;
  loopback::Peer peer_;
  uint16_t port_ = 0;
};

class ScriptedSite : public Site {
 public:
  ScriptedSite() {
    std::filesystem::create_directories(root());
    for (int attempt = 0; attempt < 3 && port_ == 0; ++attempt) {
      const uint16_t port = loopback::free_port();
      if (peer_.start({OMBRIX_DEBIAN_PYTHON3, std::string(OMBRIX_SHOT_TEST_DIR) + "/loader_peer.py",
                       std::to_string(port), root().string(), dir_.file("requests.log")},
                      port, dir_.file("peer.log")))
        port_ = port;
    }
  }
  std::vector<Request> requests() const override {
    std::vector<Request> out;
    std::ifstream in(dir_.file("requests.log"));
    Request r;
    while (in >> r.path >> r.begin_ms >> r.in_flight) out.push_back(r);
    return out;
  }
};

// A test suite whose tests share one scripted site, started once for the suite.
class ScriptedSiteSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { site = new ScriptedSite(); }
  static void TearDownTestSuite() {
    delete site;
    site = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(site->started()) << "python3 http.server peer did not start"; }
  static inline ScriptedSite* site = nullptr;
};

class NginxSite : public Site {
 public:
  NginxSite() {
    std::filesystem::create_directories(root());
    for (int attempt = 0; attempt < 3 && port_ == 0; ++attempt) {
      const uint16_t port = loopback::free_port();
      const std::string server = "  server { listen 127.0.0.1:" + std::to_string(port) + "; root " + root().string() +
                                 "; access_log " + dir_.file("access.log") +
                                 " paths;\n    types { text/html html; text/css css; image/png png; font/ttf ttf; } }\n";
      if (loopback::start_nginx(peer_, dir_, "  log_format paths '$uri';\n" + server, port)) port_ = port;
    }
  }
  std::vector<Request> requests() const override {
    std::vector<Request> out;
    std::ifstream in(dir_.file("access.log"));
    std::string line;
    while (std::getline(in, line)) out.push_back(Request{line});
    return out;
  }
};

}  // namespace loader_sites
