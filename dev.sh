#!/usr/bin/env bash
# Veltrane developer commands.
#   ./dev.sh run     install what building and running need, build, create build/Main.mdb if needed, start
#   ./dev.sh test    install that and what the tests need, build, run the whole test suite headless
#   ./dev.sh bench   build and run the benchmarks (never part of the test gate)
#   ./dev.sh package build the portable archive and the Debian package into build/packages/
#   ./dev.sh screenshots  build and remake the README's pictures in docs/ (Xvfb, openbox)
#   ./dev.sh fuzz [seconds]  fuzz the Like matcher under the sanitizers (default 600 s)
#   ./dev.sh sanitize-configure  configure that sanitizer build (.ci/run builds and tests it)
#   ./dev.sh windows       cross-build veltrane.exe and its two packages into build-windows/
#                          (the first run builds Qt for Windows, about an hour)
#   ./dev.sh windows-test  the Windows build's tests under Wine
#   ./dev.sh windows-bench start-up of the Windows build under Wine (never part of the test gate)
set -euo pipefail
cd "$(dirname "$0")"

# What building and running the program need.
RUN_PACKAGES=(
  cmake g++ make pkg-config
  qt6-base-dev libsqlite3-dev
  # libmdb, which reads the earlier program's Access Main.mdb to import it.
  mdbtools-dev
  # 楷体_GB2312 and 宋体 map onto these two Chinese faces, each with a Latin
  # face in front of it for the letters and digits (Liberation Serif for the
  # title, Inconsolata for the codes); the UI font is a CJK sans.
  fonts-arphic-gkai00mp fonts-arphic-uming fonts-inconsolata fonts-wqy-microhei
  # Metric-compatible stand-in for Times New Roman.
  fonts-liberation
  # Opens the about box's links with the desktop's default handlers.
  xdg-utils
)

# The Debian package's library dependencies (dpkg-shlibdeps, which reads the
# files' types with file): ./dev.sh package and the package tests need them.
PACKAGING_PACKAGES=(dpkg-dev file)

# What the tests need on top.
TEST_PACKAGES=(
  "${PACKAGING_PACKAGES[@]}"
  # A real 8051 assembler: the data tests check every encoding against it.
  as31
  # The 8051 simulator s51: the data tests run every instruction form and example on it.
  sdcc-ucsim
  # The install and package tests: the desktop entry's validator and a reader
  # for installed databases.
  desktop-file-utils sqlite3
  # The sanitizer build of .ci/run and the fuzz target: clang 14 with its
  # sanitizer and libFuzzer runtimes.
  clang libclang-rt-14-dev
)

# Only ./dev.sh bench needs these: an X server without a screen and a window
# manager to run the program as a user sees it, the X libraries the harness
# clicks and watches the screen with, and tools to look at the screen by hand.
BENCH_PACKAGES=(
  xvfb openbox x11-utils xdotool imagemagick
  libx11-dev libxext-dev libxtst-dev libxdamage-dev
)

# ./dev.sh screenshots: the program on a virtual display with a window
# manager, driven and photographed.
SCREENSHOT_PACKAGES=(xvfb openbox x11-utils xdotool imagemagick)

# Only ./dev.sh windows and windows-test need these: MinGW-w64 with POSIX
# threads, ninja, the installer compiler, zip, Wine; Qt's and SQLite's source
# packages are unpacked with dpkg-dev and SQLite's amalgamation is made with tcl.
WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix ninja-build nsis zip unzip
  dpkg-dev tcl wine wine64
  xvfb openbox x11-utils xdotool imagemagick sqlite3 fonts-wqy-microhei
)
WINDOWS_CACHE=${VELTRANE_CACHE:-$HOME/.cache/veltrane}

# apt-get source needs a deb-src entry; one for the release this machine runs
# is added when there is none.
ensure_deb_src() {
  apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Package:' && return 0
  local codename sudo=""
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Adding a deb-src entry for Debian $codename: /etc/apt/sources.list.d/veltrane-deb-src.sources"
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$codename" "$codename" | $sudo tee /etc/apt/sources.list.d/veltrane-deb-src.sources >/dev/null
  $sudo apt-get update -qq
}

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build build --parallel "$(nproc)"
}

# The sanitizer build, shared by .ci/run and the fuzz command:
# clang with AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz target.
SANITIZE_DIR=${VELTRANE_SANITIZE_DIR:-build-asan}
sanitize_configure() {
  # Light optimisation and line tables only: a quicker build, stack traces with lines.
  cmake -S . -B "$SANITIZE_DIR" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DVELTRANE_SANITIZE=ON -DVELTRANE_FUZZ=ON >/dev/null
}

case "${1:-}" in
  run)
    install_missing "${RUN_PACKAGES[@]}"
    build
    exec ./build/veltrane
    ;;
  test)
    install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build
    QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure --parallel "$(nproc)"
    ;;
  bench)
    install_missing "${RUN_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
    build -DVELTRANE_BENCH=ON
    cmake --build build --parallel "$(nproc)" --target bench_all
    ./build/bench/run_benchmarks
    # The same program on a real X display with a window manager, timed until
    # the screen stops changing.
    ./build/bench/run_x11_benchmarks
    ;;
  package)
    install_missing "${RUN_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}"
    build
    cpack --config build/CPackConfig.cmake -B build/packages -G "TGZ;DEB"
    ls -l build/packages/*.tar.gz build/packages/*.deb
    ;;
  screenshots)
    install_missing "${RUN_PACKAGES[@]}" "${SCREENSHOT_PACKAGES[@]}"
    build
    docs/screenshots.sh
    ;;
  fuzz)
    # New inputs collect in $SANITIZE_DIR/fuzz-corpus, failing ones in
    # $SANITIZE_DIR/fuzz-artifacts; fuzz/corpus holds the seeds.
    install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    sanitize_configure
    cmake --build "$SANITIZE_DIR" --parallel "$(nproc)" --target fuzz_jetlike
    mkdir -p "$SANITIZE_DIR/fuzz-corpus" "$SANITIZE_DIR/fuzz-artifacts"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "$SANITIZE_DIR/fuzz_jetlike" -max_total_time="${2:-600}" -timeout=10 -rss_limit_mb=4096 \
      -dict=fuzz/jetlike.dict -artifact_prefix="$SANITIZE_DIR/fuzz-artifacts/" \
      -print_final_stats=1 "$SANITIZE_DIR/fuzz-corpus" fuzz/corpus
    ;;
  sanitize-configure)
    sanitize_configure
    ;;
  windows)
    install_missing "${RUN_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
    # The native build makes the database the Windows packages carry.
    build
    mkdir -p "$WINDOWS_CACHE"
    # Source packages are fetched only for what the cache does not hold yet.
    { packaging/windows/build-qt.sh --cached "$WINDOWS_CACHE" &&
      packaging/windows/build-sqlite.sh --cached "$WINDOWS_CACHE"; } >/dev/null || ensure_deb_src
    qt=$(packaging/windows/build-qt.sh "$WINDOWS_CACHE")
    sqlite=$(packaging/windows/build-sqlite.sh "$WINDOWS_CACHE")
    # libmdb's DLL, from mdbtools' and win-iconv's source in the cache (the
    # script says where to get them when they are not there).
    mdb=$(packaging/windows/build-mdbtools.sh "$WINDOWS_CACHE")
    "$qt/bin/qt-cmake" -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DVELTRANE_SQLITE_AMALGAMATION="$sqlite" -DVELTRANE_MDB_PREFIX="$mdb" \
      -DVELTRANE_PREBUILT_DATABASE="$PWD/build/packaging/Main.mdb" \
      -DCMAKE_CROSSCOMPILING_EMULATOR=wine -DVELTRANE_BENCH=ON >/dev/null
    cmake --build build-windows --parallel "$(nproc)"
    # The one-label reference window of the Wine start-up benchmark.
    cmake --build build-windows --target bench_startup_text
    packaging/windows/package.sh build-windows build/packaging/Main.mdb
    ;;
  windows-test)
    [ -f build-windows/veltrane.exe ] || "$0" windows
    install_missing "${WINDOWS_PACKAGES[@]}"
    tests/windows/run_all.sh "$PWD/build-windows"
    ;;
  windows-bench)
    # Start-up of veltrane.exe under Wine against a one-label window built the same way.
    [ -f build-windows/veltrane.exe ] || "$0" windows
    install_missing "${RUN_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
    build -DVELTRANE_BENCH=ON
    cmake --build build --parallel "$(nproc)" --target run_x11_benchmarks
    ./build/bench/run_x11_benchmarks --wine build-windows
    ;;
  *)
    echo "usage: $0 run|test|bench|package|screenshots|fuzz [seconds]|windows|windows-test|windows-bench" >&2
    exit 2
    ;;
esac
