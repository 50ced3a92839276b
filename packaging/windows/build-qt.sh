#!/usr/bin/env bash
# Builds a static Qt for Windows once from Debian's own qt6-base source package
# and installs it into the cache; prints the install prefix. A second run with
# the same version and options finds it there and only prints the prefix.
#   packaging/windows/build-qt.sh CACHE_DIR
#   packaging/windows/build-qt.sh --cached CACHE_DIR   prints the prefix if it is built, else fails
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cached_only=0
if [ "${1:-}" = --cached ]; then
  cached_only=1
  shift
fi
cache=$1

# Host tools (moc, rcc, uic) come from the host's Qt, which must be the same version.
version=$(dpkg-query -W -f='${source:Upstream-Version}' qt6-base-dev | sed 's/+dfsg.*//')

# Only what the program and its test suites use; OpenGL stays on because the
# windows platform plugin does not build without it (it is loaded dynamically).
# Tablet events need the Wintab header, which Debian's source leaves out.
options=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF
  -DFEATURE_zstd=OFF -DFEATURE_opengl_dynamic=ON -DFEATURE_tabletevent=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DINPUT_openssl=no
)
key=$(printf '%s\n' "$version" "${options[@]}" "$(cat "$here/mingw-toolchain.cmake")" | sha256sum | cut -c1-12)
prefix=$cache/qt-$version-mingw64-static-$key
if [ -x "$prefix/bin/qt-cmake" ]; then
  echo "$prefix"
  exit 0
fi
[ "$cached_only" = 0 ] || exit 1

work=$cache/qt-$version-build-$key
mkdir -p "$work"
cd "$work"
if [ ! -d src ]; then
  rm -rf source && mkdir source
  (cd source && apt-get source --download-only "qt6-base=$(dpkg-query -W -f='${Version}' qt6-base-dev)" >&2 &&
    dpkg-source -x --skip-debianization ./*.dsc ../src >&2)
fi
# The installed Qt chain-loads the toolchain file by its absolute path: keep a
# copy beside it, so that the checkout can move.
mkdir -p "$prefix"
cp "$here/mingw-toolchain.cmake" "$prefix/mingw-toolchain.cmake"
cmake -S src -B build -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-toolchain.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" >&2
cmake --build build --parallel "$(nproc)" >&2
cmake --install build >&2
rm -rf "$work"
echo "$prefix"
