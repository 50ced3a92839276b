#!/usr/bin/env bash
# Every test of the Windows build under Wine: every cross-built suite on the
# windows platform, the real program (at 96, 120 and 144 DPI), and the
# packages, all on an X display with a window manager.
#   tests/windows/run_all.sh <windows-build-dir>
# Exit code 77 (skipped) when there is no Windows build.
. "$(dirname "$0")/lib.sh"
build=$(cd "$1" 2>/dev/null && pwd) || { echo "SKIP: no Windows build at $1"; exit 77; }
[ -f "$build/veltrane.exe" ] || { echo "SKIP: no veltrane.exe in $build"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WORK"' EXIT
make_prefix
note "Wine prefix ready in $WORK/prefix"

trap 'stop_display; wineserver -k 2>/dev/null || true; rm -rf "$WORK"' EXIT
start_display
# One suite at a time: each takes the display's activation and pointer.
ctest --test-dir "$build" --output-on-failure --timeout 600 ||
    fail "the suites failed under Wine"
stop_display
"$here/program.sh" "$build" "$WORK"
"$here/dpi.sh" "$build" "$WORK"
"$here/installer.sh" "$build" "$WORK"
echo "All Windows tests passed."
