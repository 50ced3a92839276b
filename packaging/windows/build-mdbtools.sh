#!/usr/bin/env bash
# Builds libmdb, the library of mdbtools 1.0.1, once as a DLL for 64-bit
# Windows and installs it into the cache; prints the install prefix:
#   bin/libmdb-3.dll, lib/libmdb.dll.a, include/ (mdbtools.h and the headers it
#   includes), share/licenses/ (libmdb's COPYING.LIB, win-iconv's statement).
#   packaging/windows/build-mdbtools.sh CACHE_DIR
#   packaging/windows/build-mdbtools.sh --cached CACHE_DIR   prints the prefix if it is built, else fails
# The sources are the folders mdbtools-1.0.1-src/ and win-iconv-0.0.9-70a279d-src/
# of CACHE_DIR. libmdb converts every text through iconv, without which a Jet 4
# file's Chinese would come out as '?': on Windows win-iconv (over the system's
# code pages) provides it, linked into the DLL. libmdb stays a DLL of its own
# (LGPL); win-iconv is public domain. GLib is replaced by libmdb's own small
# stand-in (fakeglib.c), so the DLL needs nothing but the system's DLLs.
set -euo pipefail
cached_only=0
if [ "${1:-}" = --cached ]; then
  cached_only=1
  shift
fi
cache=$1
mdb_src=$cache/mdbtools-1.0.1-src
iconv_src=$cache/win-iconv-0.0.9-70a279d-src
cc=x86_64-w64-mingw32-gcc-posix
# libtool's name for libmdb's version-info 4:1:1 (current minus age), kept so
# that the DLL is the one a MinGW build of mdbtools would make.
dll=libmdb-3.dll

# A changed script or compiler makes another prefix, never a mix of two builds.
key=$( { cat "$0"; "$cc" -dumpfullversion 2>/dev/null || true; } | sha256sum | cut -c1-12)
prefix=$cache/libmdb-1.0.1-mingw64-$key
if [ -f "$prefix/bin/$dll" ] && [ -f "$prefix/lib/libmdb.dll.a" ] && [ -f "$prefix/include/mdbtools.h" ]; then
  echo "$prefix"
  exit 0
fi
[ "$cached_only" = 0 ] || exit 1

missing() {
  echo "build-mdbtools.sh: $1 is missing." >&2
  echo "  Unpack $2 into $cache, as the folder $(basename "$1")/." >&2
  exit 1
}
grep -qs 'AC_INIT(\[mdbtools\],\[1\.0\.1\]' "$mdb_src/configure.ac" ||
  missing "$mdb_src" "the source of mdbtools release 1.0.1 (the mdbtools project's published source, github.com/mdbtools/mdbtools, tag v1.0.1)"
[ -f "$iconv_src/win_iconv.c" ] && [ -f "$iconv_src/iconv.h" ] ||
  missing "$iconv_src" "the source of win-iconv (github.com/win-iconv/win-iconv, commit 70a279d)"

work=$(mktemp -d "$cache/libmdb-build-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/include" "$work/obj"

# What configure would find for MinGW-w64 with iconv and without GLib. Windows
# has no locale_t: its _locale_t is what libmdb's Windows code uses, and the
# handle holds one only when it is built without iconv.
sed -e 's/@HAVE_ICONV_H@/1/' -e 's/@HAVE_XLOCALE_H@/0/' -e 's/@GLIB_INCLUDE_HEADER@/mdbfakeglib.h/' \
  -e 's/@LOCALE_T@/_locale_t/' "$mdb_src/include/mdbtools.h.in" >"$work/include/mdbtools.h"
sed -e 's/@PACKAGE@/mdbtools/' -e 's/@VERSION@/1.0.1/' "$mdb_src/include/mdbver.h.in" >"$work/include/mdbver.h"
if grep -q '@[A-Z_]*@' "$work/include/mdbtools.h" "$work/include/mdbver.h"; then
  echo "build-mdbtools.sh: a configure value is left in the headers" >&2
  exit 1
fi
cp "$mdb_src/include/mdbfakeglib.h" "$mdb_src/include/mdbprivate.h" "$iconv_src/iconv.h" "$work/include/"

# win-iconv uses only the system's code pages (not a libiconv DLL found at run
# time), so that a conversion is the same on every machine.
"$cc" -O2 -c "$iconv_src/win_iconv.c" -o "$work/obj/win_iconv.o" >&2
x86_64-w64-mingw32-ar rcs "$work/libwiniconv.a" "$work/obj/win_iconv.o"

defines=(
  -D_GNU_SOURCE=1 -D_FILE_OFFSET_BITS=64
  -DHAVE_ICONV=1 -DICONV_CONST=const -DTLS=_Thread_local -DHAVE_VASPRINTF=1
)
sources=(catalog file table data dump backend money sargs index like write stats map props
  worktable options iconv version rc4 fakeglib)
for s in "${sources[@]}"; do
  "$cc" -O2 -Wall -Wsign-compare "${defines[@]}" -I"$work/include" \
    -c "$mdb_src/src/libmdb/$s.c" -o "$work/obj/$s.o" >&2
done
# A libmdb built without iconv would still build and run, and lose every
# Chinese character.
x86_64-w64-mingw32-nm -u "$work/obj/iconv.o" | grep -qw iconv_open ||
  { echo "build-mdbtools.sh: libmdb's iconv.c was built without iconv" >&2; exit 1; }

# The DLL exports what mdbtools' own build exports (its -export-symbols-regex
# with the stand-in GLib), never win-iconv's functions.
{
  echo EXPORTS
  x86_64-w64-mingw32-nm -g --defined-only "$work"/obj/*.o |
    awk '$3 ~ /^(g_|mdb_)|^_mdb_put_int(16|32)$/ { print $3 ($2 == "T" ? "" : " DATA") }' | sort -u
} >"$work/libmdb.def"
# Static libgcc and winpthread (thread-local storage needs it), so that the
# DLL imports only what every Windows has.
"$cc" -shared -s -static -o "$work/$dll" "$work"/obj/*.o "$work/libmdb.def" "$work/libwiniconv.a" \
  -Wl,--no-undefined -Wl,--out-implib,"$work/libmdb.dll.a" >&2
imports=$(x86_64-w64-mingw32-objdump -p "$work/$dll" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')
for i in $imports; do
  case ${i,,} in
    kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | api-ms-win-*) ;;
    *) echo "build-mdbtools.sh: $dll needs $i, which Windows does not have" >&2; exit 1 ;;
  esac
done

rm -rf "$prefix.new"
mkdir -p "$prefix.new/bin" "$prefix.new/lib" "$prefix.new/include" \
  "$prefix.new/share/licenses/libmdb" "$prefix.new/share/licenses/win-iconv"
cp "$work/$dll" "$prefix.new/bin/"
cp "$work/libmdb.dll.a" "$prefix.new/lib/"
cp "$work/include/mdbtools.h" "$work/include/mdbfakeglib.h" "$work/include/iconv.h" "$prefix.new/include/"
cp "$mdb_src/COPYING.LIB" "$mdb_src/AUTHORS" "$prefix.new/share/licenses/libmdb/"
cp "$iconv_src/readme.txt" "$prefix.new/share/licenses/win-iconv/"
rm -rf "$prefix"
mv "$prefix.new" "$prefix"
echo "$prefix"
