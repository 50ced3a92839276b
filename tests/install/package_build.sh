#!/usr/bin/env bash
# Builds both packages into <build>/install-tests/packages for the tests after it.
. "$(dirname "$0")/lib.sh"
rm -rf "$PACKAGES_DIR"
mkdir -p "$PACKAGES_DIR"
cpack --config "$BUILD/CPackConfig.cmake" -B "$PACKAGES_DIR" -G "TGZ;DEB" >"$PACKAGES_DIR/cpack.log" 2>&1 ||
    { cat "$PACKAGES_DIR/cpack.log" >&2; fail "cpack failed"; }
ls "$PACKAGES_DIR"/veltrane-*.tar.gz >/dev/null || fail "no archive"
ls "$PACKAGES_DIR"/veltrane_*.deb >/dev/null || fail "no Debian package"
note "built $(cd "$PACKAGES_DIR" && echo veltrane-*.tar.gz veltrane_*.deb)"
