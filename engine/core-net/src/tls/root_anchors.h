#pragma once
// The built-in trust anchors: the web server roots of Debian's ca-certificates
// package as whole DER certificates, written at build time by gen/root_anchors.py.
#include <span>
#include <string_view>

namespace net {

struct RootAnchor {
  std::string_view name;  // the certificate's file name in the package, without ".crt"
  std::span<const unsigned char> der;
};

std::span<const RootAnchor> root_anchors();

}  // namespace net
