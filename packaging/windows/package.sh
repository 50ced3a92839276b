#!/usr/bin/env bash
# Makes the two Windows packages from a Windows build folder:
#   <build>/packages/veltrane-<version>-windows-x64.zip    program, libmdb's DLL, database, README
#                                                          and licences in one folder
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
# libmdb (LGPL) is a DLL of its own beside the program, where Windows finds it.
mdb=$(sed -n 's/^VELTRANE_MDB_PREFIX:PATH=//p' "$build/CMakeCache.txt")
mdb_dll=$(cd "$mdb/bin" && ls libmdb-*.dll)
cp "$mdb/bin/$mdb_dll" "$stage/"
# The database as the native build made it from db/, never the build folder's
# own copy, which may hold a developer's edits.
cp "$database" "$stage/Main.mdb"
# The texts for whoever double-clicks them: UTF-8 with a byte-order mark and
# CRLF line ends, so that Notepad shows their Chinese; .txt, so that a
# double-click opens them.
windows_text() {
  printf '\xef\xbb\xbf'
  sed -e 's/\r*$/\r/'
}
sed -e "s/@VERSION@/$version/g" "$here/README.txt" | windows_text >"$stage/README.txt"
# The program's licence, the notices of what it is made of, and the licence
# of the library that ships as a file of its own.
windows_text <"$source/LICENSE" >"$stage/LICENSE.txt"
windows_text <"$source/THIRD-PARTY-NOTICES.txt" >"$stage/THIRD-PARTY-NOTICES.txt"
mkdir -p "$stage/licenses"
windows_text <"$mdb/share/licenses/libmdb/COPYING.LIB" >"$stage/licenses/libmdb-COPYING.LIB.txt"
cp "$source/res/veltrane.ico" "$build/package-stage/veltrane.ico"

rm -f "$out/$name.zip"
(cd "$build/package-stage" && zip -q -9 -r "$out/$name.zip" "$name")
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DMDB_DLL="$mdb_dll" \
    -DOUTFILE="$out/veltrane-$version-setup.exe" \
    "$here/veltrane.nsi"
ls -l "$out"/*.zip "$out"/*.exe
