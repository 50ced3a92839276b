#!/usr/bin/env bash
# Makes the two Windows packages from a Windows build folder:
#   <build>/packages/veltrane-<version>-windows-x64.zip    program, database, README in one folder
#   <build>/packages/veltrane-<version>-setup.exe          the per-user installer
#   packaging/windows/package.sh <build-dir> <Main.mdb a native build made from db/>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
database=$2
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=veltrane-$version-windows-x64
out=$build/packages
stage=$build/package-stage/$name
rm -rf "$build/package-stage" && mkdir -p "$stage" "$out"

x86_64-w64-mingw32-strip -o "$stage/veltrane.exe" "$build/veltrane.exe"
# The database as the native build made it from db/, never the build folder's
# own copy, which may hold a developer's edits.
cp "$database" "$stage/Main.mdb"
# The README for whoever double-clicks the program: UTF-8 with a byte-order
# mark and CRLF line ends, so that Notepad shows its Chinese.
{
  printf '\xef\xbb\xbf'
  sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$here/README.txt"
} >"$stage/README.txt"
cp "$source/res/veltrane.ico" "$build/package-stage/veltrane.ico"

rm -f "$out/$name.zip"
(cd "$build/package-stage" && zip -q -9 -r "$out/$name.zip" "$name")
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$out/veltrane-$version-setup.exe" \
    "$here/veltrane.nsi"
ls -l "$out"/*.zip "$out"/*.exe
