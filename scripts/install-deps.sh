#!/usr/bin/env bash
# Installs what the build needs on Debian 12. Quick when everything is there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config python3 ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev
  duktape mujs              # script interpreters, the speed references of the bytecode interpreter benchmark
  libssl-dev                # reference digests, HMAC and AES for the security tests and benchmark
  python3-cryptography      # OpenSSL's AES-GCM, the crypto command test's outside reference
  webext-ublock-origin-firefox  # ships EasyList and EasyPrivacy, the content-blocker benchmark lists
  libbrotli-dev             # its common library exports the RFC 7932 dictionary we check and embed
  libjpeg62-turbo-dev libwebp-dev
  zlib1g-dev                # deflate of the PNG files a user keeps; reference inflater for the media tests
  libdeflate-dev            # libdeflate, the inflate benchmark's second speed reference
  brotli                    # the brotli tool compresses the Brotli benchmark's corpora
  libspng-dev               # libspng, the PNG benchmark's second speed reference
  libpng-dev                # reference PNG decoder for the media tests and benchmarks
  libgif-dev                # reference GIF decoder for the media tests and benchmarks
  fonts-dejavu-core fonts-dejavu-extra  # real fonts for the web-font tests; system fonts of the engine
  fonts-liberation2         # the engine's default sans-serif and serif system fonts (DejaVu Sans Mono is its monospace)
  fonts-noto-cjk            # the engine's default CJK system font
  fonts-inter-variable      # a real variable font for the instancing tests and benchmark
  python3-fonttools         # WOFF 2.0 known-tag table at build time; WOFF/WOFF2 test fonts
  python3-brotli            # fontTools' WOFF2 writer for the test fonts
  python3-webcolors         # the CSS colour keyword values of the painter's named-colour table
  python3-webencodings      # the WHATWG encoding labels the page loader reads a document charset from
  libfreetype-dev           # the web-font tests compare glyph outlines through FreeType
  libharfbuzz-dev           # HarfBuzz shaping, the text measurer benchmark's speed reference
  clang-16 libclang-rt-16-dev  # libFuzzer targets (scripts/fuzz.sh)
  vpx-tools                 # vpxenc makes the VP8 benchmark's 720p stream
  libvpx-dev                # libvpx, the VP8 benchmark's speed reference
  ffmpeg                    # makes the WebM and MP4 test clips; ffprobe checks the demuxers; the video decode benchmark's peer
  sox                       # the Web Audio command test's outside reference for sine and gain renders
  flac                      # the FLAC decoder test's fixtures (flac -0 ... -8, --ogg) and its decode reference
  mkvtoolnix                # mkvmerge writes BlockGroups and laced blocks; mkvinfo checks the WebM reader
  libxxhash-dev             # XXH3: the digest kept with shared image pixels
  libjemalloc-dev           # jemalloc, the process allocator of every program (engine/core-base)
  libosmesa6-dev            # Mesa's off-screen GL on softpipe, the WebGL draw benchmark's speed reference
  libpixman-1-dev           # the raster kernels' speed reference (benchmarks and tests only)
  libcairo2-dev             # reference renders of shapes for the raster tests and benchmarks
  librsvg2-dev              # librsvg, the SVG renderer benchmark's speed reference
  librsvg2-bin              # rsvg-convert, reference renders of SVG files for comparison
  liblitehtml-dev           # litehtml, the page layout benchmark's speed reference
  pngcheck                  # checks the PNG writer's files in the command-line tests
  python3-hpack             # HPACK static table and Huffman code at build time; HPACK test decoding
  libnghttp2-dev            # libnghttp2's HPACK inflater, the HPACK benchmark's speed reference
  libpsl-dev publicsuffix   # public suffixes for cookie Domain attributes
  libunistring-dev          # libunistring's archive: libpsl and libidn2 linked into the command-line tool
  curl                      # decodes the response-reader test bodies served from loopback
  ca-certificates           # the network stack's built-in trust anchors, generated at build time
  openssl                   # makes the network tests' certificate authority and server certificates
  nginx nghttp2-server      # loopback HTTP/1.1 and HTTP/2 peers of the network tests
  python3-h2 python3-websockets python3-dnslib  # scripted loopback peers of the network tests
  libcurl4-openssl-dev      # libcurl, the connection pool benchmark's speed reference; the shell's HTTP client for its services
  libxml2-dev               # libxml2, the shell's feed parser (RSS, RDF, Atom)
  libsodium-dev             # Ed25519 and BLAKE2b: the updater's minisign signature check
  minisign                  # makes the updater tests' keys and signatures
  libxml2-utils             # xmllint, the feed parser benchmark's speed reference
  libspdlog-dev             # the shell's logging facade
  libboost1.74-dev          # Boost.Asio: the shell's command run time and its blocking pool; Boost.Beast: the DevTools server
  libsecret-1-dev           # the shell's credential store (Secret Service)
  gnome-keyring libsecret-tools  # a real Secret Service for the store's optional keyring test
  wabt                      # wast2json, wat2wasm and wasm-interp: the WebAssembly testsuite, kernels and speed reference
  bc                        # arithmetic of the WebAssembly speed comparison script
  sqlite3                   # the store's outside check: plain SQLite must not read browser.db
  libsqlite3-dev            # plain SQLite, the store benchmarks' peer
  libasmjit-dev             # asmjit's x86 Compiler: the machine-code generator behind the native JIT tier (static library)
  libpcre2-dev              # PCRE2's interpreter, the regular-expression benchmark's speed reference
  libgumbo-dev              # gumbo, the HTML parse-memory benchmark's reference
  tzdata                    # time zones of the history statistics tests
  libgtk-3-dev libwebkit2gtk-4.1-dev  # the browser window and its web views (shell/gtk)
  libayatana-appindicator3-dev  # the tray icon and its menu (shell/gtk)
  libkeybinder-3.0-dev      # the system-wide Escape key on X11 (shell/gtk)
  xvfb xauth dbus x11-apps  # a headless X server and session bus for the window tests
  imagemagick xdotool       # screenshots and key presses of the window tests
  iproute2                  # the window tests' own network, loopback only
  chromium                  # the chrome's browser specs in Chromium (through playwright-core)
  webkit2gtk-driver         # WebKitWebDriver: the same specs in WebKitGTK's MiniBrowser (through selenium-webdriver)
  libvulkan-dev             # the GPU compositor's device layer (Vulkan 1.1 loader and headers)
  mesa-vulkan-drivers       # lavapipe, the Vulkan driver the GPU tests run on where there is no GPU
  glslc                     # compiles the compositor's GLSL shaders to SPIR-V at build time
  glslang-tools             # glslangValidator, the reference judge of the WebGL GLSL corpus (glsl-parse test)
  vulkan-validationlayers   # the Khronos validation layer every GPU test runs under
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
        $sudo_cmd apt-get install -y -qq -o DPkg::Lock::Timeout=600 --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log"; rm -f "$log"; exit 1
  fi
  rm -f "$log"
fi

# npm packages pinned in package.json / package-lock.json (the SQLCipher
# amalgamation, the built-in font faces, the WebGL Web IDL; as dev dependencies the DOM libraries
# the script benchmarks compare with). The build checks the tarball and sources by sha256, so the
# registry's tarball is kept beside the unpacked package (not for dev dependencies, which the
# build does not read).
if ! command -v npm >/dev/null; then
  echo "install-deps.sh: npm is needed (Node.js 18 or later)" >&2; exit 1
fi
root=$(cd "$(dirname "$0")/.." && pwd)
tarballs=$root/node_modules/.tarballs
stamp=$tarballs/.package-lock.json
if [ ! -f "$stamp" ] || ! cmp -s "$root/package-lock.json" "$stamp"; then
  (cd "$root" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
  mkdir -p "$tarballs"
  (cd "$root" && node -e '
    const lock = require("./package-lock.json");
    for (const [path, p] of Object.entries(lock.packages))
      if (path.startsWith("node_modules/") && !p.dev) console.log(path.slice(13) + "@" + p.version);' |
    while read -r package; do
      npm pack "$package" --pack-destination "$tarballs" --loglevel=error >/dev/null
    done)
  cp "$root/package-lock.json" "$stamp"
fi

# The chrome front end (shell/ui) has its own package.json and lockfile: the
# build tool and the chrome's libraries. Its tarballs are kept the same way, for
# the packages installed on this platform.
ui=$root/shell/ui
ui_tarballs=$ui/node_modules/.tarballs
ui_stamp=$ui_tarballs/.package-lock.json
if [ ! -f "$ui_stamp" ] || ! cmp -s "$ui/package-lock.json" "$ui_stamp"; then
  (cd "$ui" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
  mkdir -p "$ui_tarballs"
  (cd "$ui" && node -e '
    const fs = require("fs");
    const lock = require("./package-lock.json");
    for (const [path, p] of Object.entries(lock.packages))
      if (path.startsWith("node_modules/") && p.version && fs.existsSync(path))
        console.log(path.replace(/^.*node_modules\//, "") + "@" + p.version);' | sort -u |
    xargs npm pack --pack-destination "$ui_tarballs" --loglevel=error >/dev/null)
  cp "$ui/package-lock.json" "$ui_stamp"
fi

# The library page corpus (engine/cli/tests/library_pages) has its own
# package.json and lockfile: the browser builds its pages inline. The pages are
# built from node_modules at test time; no tarballs are kept.
pages=$root/engine/cli/tests/library_pages
pages_stamp=$pages/node_modules/.package-lock.json.installed
if [ ! -f "$pages_stamp" ] || ! cmp -s "$pages/package-lock.json" "$pages_stamp"; then
  (cd "$pages" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
  cp "$pages/package-lock.json" "$pages_stamp"
fi
