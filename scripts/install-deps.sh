#!/usr/bin/env bash
# Installs what the build needs on Debian 12. Quick when everything is there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config python3 ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev
  libssl-dev                # reference digests for the security tests and benchmark
  webext-ublock-origin-firefox  # ships EasyList and EasyPrivacy, the content-blocker benchmark lists
  libbrotli-dev             # its common library exports the RFC 7932 dictionary we check and embed
  libjpeg62-turbo-dev libwebp-dev
  zlib1g-dev                # reference inflater for the media tests and benchmarks
  libpng-dev                # reference PNG decoder for the media tests and benchmarks
  libgif-dev                # reference GIF decoder for the media tests and benchmarks
  fonts-dejavu-core         # real fonts for the web-font tests
  python3-fonttools         # WOFF 2.0 known-tag table at build time; WOFF/WOFF2 test fonts
  python3-brotli            # fontTools' WOFF2 writer for the test fonts
  libfreetype-dev           # the web-font tests compare glyph outlines through FreeType
  clang-16 libclang-rt-16-dev  # libFuzzer targets (scripts/fuzz.sh)
  vpx-tools                 # vpxenc makes the VP8 benchmark's 720p stream
  libvpx-dev                # libvpx, the VP8 benchmark's speed reference
  libxxhash-dev             # XXH3: the digest kept with shared image pixels
  libpixman-1-dev           # the raster kernels' speed reference (benchmarks and tests only)
  libcairo2-dev             # reference renders of shapes for the raster tests and benchmarks
  pngcheck                  # checks the PNG writer's files in the command-line tests
  python3-hpack             # HPACK static table and Huffman code at build time; HPACK test decoding
  libnghttp2-dev            # libnghttp2's HPACK inflater, the HPACK benchmark's speed reference
  libpsl-dev publicsuffix   # public suffixes for cookie Domain attributes
  curl                      # decodes the response-reader test bodies served from loopback
  ca-certificates           # the network stack's built-in trust anchors, generated at build time
  openssl                   # makes the network tests' certificate authority and server certificates
  nginx nghttp2-server      # loopback HTTP/1.1 and HTTP/2 peers of the network tests
  python3-h2 python3-websockets python3-dnslib  # scripted loopback peers of the network tests
  libcurl4-openssl-dev      # libcurl, the connection pool benchmark's speed reference
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -ne 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  log=$(mktemp)
  if ! { $sudo_cmd apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
        $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log"; rm -f "$log"; exit 1
  fi
  rm -f "$log"
fi
