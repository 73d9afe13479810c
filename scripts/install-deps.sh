#!/usr/bin/env bash
# Installs what the build needs on Debian 12. Quick when everything is there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config python3 ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev
  libbrotli-dev             # its common library exports the RFC 7932 dictionary we check and embed
  libjpeg62-turbo-dev libwebp-dev
  fonts-dejavu-core         # real fonts for the web-font tests
  clang                     # libFuzzer targets
  vpx-tools                 # vpxenc makes the VP8 benchmark's 720p stream
  libvpx-dev                # libvpx, the VP8 benchmark's speed reference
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
