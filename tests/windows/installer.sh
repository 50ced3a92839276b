#!/usr/bin/env bash
# The Windows packages under Wine. The zip holds the program, libmdb's DLL, the
# database, the README and the licences in one folder. The installer installs
# silently for the current user, the very files of the zip; the installed
# program starts and finds its database; a second install
# keeps an edited Main.mdb; the uninstaller leaves no file but an edited
# Main.mdb, and an unedited install goes without a trace.
#   tests/windows/installer.sh <windows-build-dir> [work-dir with a prefix]
. "$(dirname "$0")/lib.sh"
build=$1
WORK=${2:-$(mktemp -d)}
trap 'stop_display; wineserver -k 2>/dev/null || true; [ -n "${2:-}" ] || rm -rf "$WORK"' EXIT
[ -d "$WORK/prefix" ] || make_prefix
export WINEPREFIX=$WORK/prefix WINEDEBUG=-all

zip=$(ls "$build"/packages/veltrane-*-windows-x64.zip)
setup=$(ls "$build"/packages/veltrane-*-setup.exe)
folder=$(basename "$zip" .zip)
listing=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
expected=""
for f in / /LICENSE.txt /Main.mdb /README.txt /THIRD-PARTY-NOTICES.txt /libmdb-3.dll /licenses/ \
    /licenses/libmdb-COPYING.LIB.txt /veltrane.exe; do
    expected+="$folder$f "
done
[ "$listing" = "$expected" ] || fail "the zip holds: $listing"
unzip -q "$zip" -d "$WORK/zip"
shipped=$WORK/zip/$folder
# The licence of the library that ships as a DLL of its own is its own text.
grep -q 'GNU LIBRARY GENERAL PUBLIC LICENSE' "$shipped/licenses/libmdb-COPYING.LIB.txt" ||
    fail "licenses/libmdb-COPYING.LIB.txt is not libmdb's licence"
note "the zip holds veltrane.exe, libmdb-3.dll, Main.mdb, README.txt and the licences in $folder/"

windows_path() { wine cmd /c echo "$1" 2>/dev/null | tr -d '\r'; }
appdir=$(winepath -u "$(windows_path '%LOCALAPPDATA%')\\Programs\\Veltrane" 2>/dev/null)
menu=$(winepath -u "$(windows_path '%APPDATA%')\\Microsoft\\Windows\\Start Menu\\Programs\\Veltrane.lnk" 2>/dev/null)
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Veltrane'
install() {
    wine "$(winepath -w "$setup")" /S
    wineserver -w
}
uninstall() {
    wine "$(winepath -w "$appdir/uninstall.exe")" /S
    wineserver -w
}

install
[ -f "$appdir/uninstall.exe" ] || fail "no uninstall.exe in $appdir"
diff -r --exclude=uninstall.exe "$shipped" "$appdir" >&2 ||
    fail "the installer did not install the zip's files as they are"
[ -f "$menu" ] || fail "no Start-menu entry at $menu"
wine reg query "$key" /v DisplayName 2>/dev/null | grep -q Veltrane || fail "no entry among the installed programs"
# The entry shows the publisher, the version and the installed size (KiB,
# within a tenth of what the folder holds).
reg_value() { wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v n="$1" '$1 == n { print $3 }'; }
[ "$(reg_value Publisher)" = Veltrane ] || fail "the uninstall entry names no publisher"
[ "$(reg_value DisplayVersion)" = "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" ] ||
    fail "the uninstall entry's version is $(reg_value DisplayVersion)"
size=$(($(reg_value EstimatedSize)))
actual=$(du -sk --apparent-size "$appdir" | cut -f1)
[ "$size" -gt $((actual * 9 / 10)) ] && [ "$size" -lt $((actual * 11 / 10)) ] ||
    fail "the uninstall entry's size is $size KiB, the folder holds $actual KiB"
# The texts open in Notepad as Chinese: UTF-8 with a byte-order mark, CRLF.
for f in README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt licenses/libmdb-COPYING.LIB.txt; do
    [ "$(head -c 3 "$appdir/$f" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$f has no UTF-8 byte-order mark"
    ! grep -q $'[^\r]$' "$appdir/$f" || fail "$f has lines without CRLF"
done
grep -q '%APPDATA%' "$appdir/README.txt" || fail "README.txt does not say where the user's own copy lives"
note "installed silently into $appdir, with a Start-menu entry and an uninstall entry"

# The installed program finds its database: browse all shows every record.
start_display
all=$(sql "$appdir/Main.mdb" 'SELECT count(*) FROM Main')
(cd / && wine "$appdir/veltrane.exe" >/dev/null 2>&1; echo $? >"$WORK/installed.rc") &
main=$(wait_window '^Veltrane V1\.5$' 60) || fail "the installed program showed no main window"
sleep 2
click_twips "$main" $((5910 + 1117)) $((1440 + 232))
wait_window "查到满足条件的指令共 $all 条$" 20 >/dev/null || fail "the installed program did not show its $all records"
# Esc closes the results window, the next one the main window.
for _ in 1 2; do
    xdotool key Escape
    sleep 1
done
for _ in $(seq 100); do [ -f "$WORK/installed.rc" ] && break; sleep 0.2; done
[ "$(cat "$WORK/installed.rc" 2>/dev/null)" = 0 ] || fail "the installed program did not end cleanly"
stop_display
note "the installed program starts and shows its $all records"

# An edited database survives a second install and the uninstaller.
marker="setup-edit-$$"
sql "$appdir/Main.mdb" "UPDATE Main SET NAME = NAME || '$marker' WHERE FORMAT = 'NOP'"
install
[ "$(sql "$appdir/Main.mdb" "SELECT count(*) FROM Main WHERE NAME LIKE '%$marker'")" = 1 ] ||
    fail "a second install overwrote the edited Main.mdb"
uninstall
[ "$(ls -A "$appdir")" = Main.mdb ] || fail "the uninstaller left: $(ls -A "$appdir" | tr '\n' ' ')"
[ "$(sql "$appdir/Main.mdb" "SELECT count(*) FROM Main WHERE NAME LIKE '%$marker'")" = 1 ] ||
    fail "the uninstaller changed the edited Main.mdb"
[ ! -e "$menu" ] || fail "the Start-menu entry stayed"
! wine reg query "$key" >/dev/null 2>&1 || fail "the uninstall entry stayed"
note "a second install and the uninstaller keep the edited Main.mdb, and only it"

# Without an edit, the uninstaller takes everything.
rm -r "$appdir"
install
uninstall
[ ! -e "$appdir" ] || fail "uninstalling an unedited install left: $(ls -A "$appdir" | tr '\n' ' ')"
note "an unedited install is removed without a trace"
