# Shared by the Windows tests: a Wine prefix of the test's own, an X display
# with a window manager, and helpers to drive a program on it.
set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

note() {
    echo "-- $*"
}

# A fresh Wine prefix in $WORK/prefix, with a CJK face: Wine has none of the
# Windows faces, and it draws the captions of tool windows itself, in its own
# interface face, which is replaced by the CJK one.
make_prefix() {
    export WINEPREFIX=$WORK/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wineboot --init >/dev/null 2>&1 || fail "wineboot failed"
    wineserver -w
    local font
    font=$(fc-match -f '%{file}' 'WenQuanYi Micro Hei')
    [ -f "$font" ] || fail "no WenQuanYi Micro Hei (fonts-wqy-microhei) on this machine"
    cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
    local face
    for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" SimSun; do
        wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "WenQuanYi Micro Hei" /f \
            >/dev/null 2>&1
    done
    wineserver -w
}

# Xvfb on a free display with openbox, both stopped when the script ends.
start_display() {
    # The program draws on this display, whatever the caller runs its own tests on.
    unset QT_QPA_PLATFORM
    local n
    for n in $(seq 71 99); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
    done
    export DISPLAY=:$n
    Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    openbox >/dev/null 2>&1 &
    OPENBOX_PID=$!
    sleep 1
}

stop_display() {
    kill "${OPENBOX_PID:-}" "${XVFB_PID:-}" 2>/dev/null || true
}

# The start of a run of the real program: <build> [work-dir with a prefix].
# Sets build, WORK (the given one, or a temporary one removed at the end) and
# shots, makes the Wine prefix if the folder has none, and starts the display.
begin_program_run() {
    build=$1
    WORK=${2:-$(mktemp -d)}
    KEEP_WORK=${2:+yes}
    shots=$build/screenshots
    mkdir -p "$shots"
    trap 'stop_display; wineserver -k 2>/dev/null || true; [ -n "$KEEP_WORK" ] || rm -rf "$WORK"' EXIT
    [ -d "$WORK/prefix" ] || make_prefix
    export WINEPREFIX=$WORK/prefix WINEDEBUG=-all
    start_display
}

# Brings the window forward and gives it the key; where Wine will not hand it
# the activation, the key is sent to the window directly.
press() { # press <window> <key>
    xdotool windowactivate --sync "$1" key "$2" 2>/dev/null || xdotool key --window "$1" "$2"
}

# The window whose caption matches, waited for up to <seconds>: prints its id.
wait_window() { # wait_window <caption regex> [seconds]
    local tries=$((${2:-30} * 5)) id
    for _ in $(seq "$tries"); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}

# Clicks at a point given in twips within a window's client area (15 twips a
# pixel at 96 dots per inch).
click_twips() { # click_twips <window> <x twips> <y twips> [clicks]
    xdotool mousemove --window "$1" $(($2 / 15)) $(($3 / 15)) click --repeat "${4:-1}" --delay 120 1
}

screenshot() { # screenshot <file>
    import -display "$DISPLAY" -window root "$1"
}

sql() { # sql <db> <statement>
    sqlite3 -batch -noheader "$1" "$2"
}
