/*
 * Sets up one local web server and the libcurl side of the comparison. The first call to nginx()
 * writes the files, picks three ports, starts the server and maps a.test to loopback for the pool;
 * callers must check ready before fetching. libcurl gets the same mapping through a resolve list,
 * and the test CA lets it verify the server's certificate. CurlClient ties one handle to the list
 * and body buffer that the handle points to.
 */
#pragma once
// The loopback nginx the network benchmarks fetch from, started once per run
// with a 100 MB file and a small one: plain HTTP/1.1, TLS with HTTP/1.1 only,
// and TLS with HTTP/2. libcurl clients of the same server are the reference.
#include <curl/curl.h>

#include <fstream>
#include <string>

#include "loopback.h"
#include "net/seams.h"

namespace nginx_bench {

// 100 MiB, which is 104,857,600 bytes.
inline constexpr size_t kBigBody = 100 << 20;

struct NginxPeer {
  // Declared before the peer so that it is destroyed after it.
  loopback::TempDir dir;
  loopback::Peer peer;
  uint16_t plain_port = 0;
  uint16_t tls_port = 0;
  uint16_t h2_port = 0;
  bool ready = false;

  NginxPeer() {
    const auto& pki = loopback::test_pki();
    // Opening an output file does not create its directory, so www has to exist first.
    std::filesystem::create_directories(dir.path() / "www");
    {
      // The inner scope closes this stream, so the whole file is written out before nginx starts.
      std::ofstream big(dir.file("www/big"), std::ios::binary);
      const std::string block(1 << 20, 'b');
      for (size_t i = 0; i < kBigBody / block.size(); ++i) big << block;
      std::ofstream(dir.file("www/small")) << "small body\n";
    }
    plain_port = loopback::free_port();
    tls_port = loopback::free_port();
    h2_port = loopback::free_port();
    const std::string d = dir.path().string();
    // This text also closes the server block, which is why the two TLS blocks below have no brace
    // of their own.
    const std::string certs =
        "    ssl_certificate " + pki.server_cert + "; ssl_certificate_key " + pki.server_key + "; }\n";
    ready = loopback::start_nginx(
        peer, dir,
        "  server { listen 127.0.0.1:" + std::to_string(plain_port) + "; root " + d + "/www; }\n" +
            "  server { listen 127.0.0.1:" + std::to_string(tls_port) + " ssl; root " + d + "/www;\n" + certs +
            "  server { listen 127.0.0.1:" + std::to_string(h2_port) + " ssl http2; root " + d + "/www;\n" + certs,
        plain_port);
    net::seams::map_host("a.test", "127.0.0.1");
  }
};

inline NginxPeer& nginx() {
  static NginxPeer peer;
  return peer;
}

// The body is kept in memory, as the pool keeps it.
inline size_t curl_collect(char* data, size_t size, size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  // Any other count would make libcurl abort the transfer with a write error.
  return size * count;
}

// libcurl keeps the list and body as plain pointers, so both must outlive the handle's transfers.
// The version is a long because the variadic setopt call reads one.
inline void curl_set_common(CURL* curl, curl_slist* resolve, std::string* body, long version) {
  curl_easy_setopt(curl, CURLOPT_RESOLVE, resolve);
  curl_easy_setopt(curl, CURLOPT_CAINFO, loopback::test_pki().ca.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, curl_collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, body);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, version);
}

inline curl_slist* curl_resolve(uint16_t port) {
  return curl_slist_append(nullptr, ("a.test:" + std::to_string(port) + ":127.0.0.1").c_str());
}

struct CurlClient {
  CURL* curl = curl_easy_init();
  curl_slist* resolve = nullptr;
  std::string body;
  explicit CurlClient(uint16_t port, long version = CURL_HTTP_VERSION_1_1) {
    resolve = curl_resolve(port);
    curl_set_common(curl, resolve, &body, version);
  }
  ~CurlClient() {
    curl_easy_cleanup(curl);
    curl_slist_free_all(resolve);
  }
  bool get(const std::string& url) {
    // curl_collect only appends, so the previous body has to be cleared first.
    body = std::string();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    return curl_easy_perform(curl) == CURLE_OK;
  }
};

}  // namespace nginx_bench
