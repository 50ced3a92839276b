#!/usr/bin/env bash
# Makes the SQLite amalgamation (sqlite3.c, sqlite3.h) once from Debian's own
# sqlite3 source package, the version the Linux build links, and keeps it in
# the cache; prints the folder that holds it.
#   packaging/windows/build-sqlite.sh CACHE_DIR
#   packaging/windows/build-sqlite.sh --cached CACHE_DIR   prints the folder if it is made, else fails
set -euo pipefail
cached_only=0
if [ "${1:-}" = --cached ]; then
  cached_only=1
  shift
fi
cache=$1
version=$(dpkg-query -W -f='${Version}' libsqlite3-dev)
out=$cache/sqlite-amalgamation-$version
if [ -f "$out/sqlite3.c" ] && [ -f "$out/sqlite3.h" ]; then
  echo "$out"
  exit 0
fi
[ "$cached_only" = 0 ] || exit 1
work=$(mktemp -d "$cache/sqlite-build-XXXXXX")
trap 'rm -rf "$work"' EXIT
(
  cd "$work"
  apt-get source --download-only "sqlite3=$version"
  dpkg-source -x ./*.dsc src
  cd src
  ./configure >/dev/null
  make sqlite3.c >/dev/null
) >&2
mkdir -p "$out.new"
cp "$work/src/sqlite3.c" "$work/src/sqlite3.h" "$out.new/"
rm -rf "$out"
mv "$out.new" "$out"
echo "$out"
