#!/usr/bin/env bash
# The real veltrane.exe under Wine at 120 and 144 dots per inch (the system's
# 125 % and 150 %), on a 1280x1024 X display with a window manager: the main
# window has its layout's size at that DPI, its frames are drawn whole, the
# results, add, category list and opcode map windows open on the screen, and
# the category list leaves the field it fills in sight.
# Screenshots of each window go to <build>/screenshots/dpi<N>-*.png.
#   tests/windows/dpi.sh <windows-build-dir> [work-dir with a prefix]
. "$(dirname "$0")/lib.sh"
begin_program_run "$@"
readonly SCREEN_W=1280 SCREEN_H=1024

# A window on the screen as X Y WIDTH HEIGHT: the main window's client area
# (the window manager frames it), a tool window whole (Wine draws its frame).
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}

# Its client area, of the given size in twips: the frame's sides and bottom
# are as wide as each other, the rest lies above.
client_area() { # client_area <window> <width twips> <height twips>
    local x y w h cw ch side
    read -r x y w h <<<"$(geometry "$1")"
    cw=$(px "$2") ch=$(px "$3") side=$(((w - cw) / 2))
    echo $((x + side)) $((y + h - side - ch)) "$cw" "$ch"
}

on_screen() { # on_screen <window> <name>
    local x y w h
    read -r x y w h <<<"$(geometry "$1")"
    ((x >= 0 && y >= 0 && x + w <= SCREEN_W && y + h <= SCREEN_H)) ||
        fail "at $dpi DPI the $2 ($w x $h at $x,$y) leaves the ${SCREEN_W}x$SCREEN_H screen"
}

# A pixel's grey level (0 to 255) in a screenshot.
grey() { # grey <png> <x> <y>
    convert "$1" -crop "1x1+$2+$3" +repage -colorspace Gray -format '%[fx:int(255*p{0,0})]' info:
}

# The edge at <x>,<y> is drawn: clearly darker than the background <dx>,<dy> beyond it.
edge_drawn() { # edge_drawn <png> <x> <y> <dx> <dy> <what>
    local edge outside
    edge=$(grey "$1" "$2" "$3")
    outside=$(grey "$1" $(($2 + $4)) $(($3 + $5)))
    ((edge + 24 < outside)) ||
        fail "at $dpi DPI the $6 is not drawn (grey $edge against $outside beside it); see $1"
}

# The window that a key to the main window opens lies on the screen; its
# screenshot is taken, and Esc closes it.
look_at() { # look_at <key> <caption regex> <window's name> <screenshot name>
    local window
    press "$main" "$1"
    window=$(wait_window "$2" 20) || fail "at $dpi DPI $1 on the main window showed no $3"
    sleep 1
    on_screen "$window" "$3"
    screenshot "$shots/dpi$dpi-$4.png"
    press "$window" Escape
    sleep 1
}

appdir="$WINEPREFIX/drive_c/users/Public/Veltrane-dpi"
for dpi in 120 144; do
    px() { echo $((($1 * dpi + 720) / 1440)); }
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    wineserver -w
    rm -rf "$appdir" && mkdir -p "$appdir"
    cp "$build/veltrane.exe" "$(ls "$build"/package-stage/veltrane-*/Main.mdb)" \
        "$build"/package-stage/veltrane-*/libmdb-*.dll "$appdir/"
    (cd "$appdir" && wine ./veltrane.exe >"$WORK/dpi$dpi.log" 2>&1; echo $? >"$WORK/dpi$dpi.rc") &

    main=$(wait_window '^Veltrane V1\.5$' 60) || fail "at $dpi DPI the main window never came"
    sleep 2
    read -r mx my mw mh <<<"$(geometry "$main")"
    [ "$mw x $mh" = "$(px 8460) x $(px 5220)" ] ||
        fail "at $dpi DPI the main window is $mw x $mh, not $(px 8460) x $(px 5220)"
    on_screen "$main" "main window"
    shot=$shots/dpi$dpi-main.png
    screenshot "$shot"
    # The exit button's bottom edge and the name box's right edge, which a
    # fractional scale used to lose.
    edge_drawn "$shot" $((mx + $(px 5910) + $(px 2235) / 2)) $((my + $(px 630) + $(px 465) - 1)) 0 3 \
        "exit button's bottom edge"
    edge_drawn "$shot" $((mx + $(px 1650) + $(px 6615) - 1)) $((my + $(px 2010) + $(px 345) / 2)) 3 0 \
        "name box's right edge"
    note "at $dpi DPI the main window is $mw x $mh with its frames whole"

    look_at alt+b '查到满足条件的指令共' "results window" results
    look_at F2 '^指令编码表' "opcode map" opcode-map

    press "$main" alt+a
    add=$(wait_window '^新增指令窗口' 20) || fail "at $dpi DPI the add window did not open"
    sleep 1
    on_screen "$add" "add window"
    # Tab from the format box to the category field opens the category list.
    xdotool key --window "$add" Tab
    list=$(wait_window '^提示$' 20) || fail "at $dpi DPI the category field opened no list"
    sleep 1
    on_screen "$list" "category list"
    screenshot "$shots/dpi$dpi-category-list.png"
    # The list's frame may reach into the field: Wine draws a tool window's
    # side borders outside the frame it reports to the program.
    read -r ax ay _ _ <<<"$(client_area "$add" 8460 5220)"
    read -r lx ly lw lh <<<"$(client_area "$list" 2640 2610)"
    fx=$((ax + $(px 7200))) fy=$((ay + $(px 150))) fw=$(px 1155) fh=$(px 345)
    ((lx >= fx + fw || lx + lw <= fx || ly >= fy + fh || ly + lh <= fy)) ||
        fail "at $dpi DPI the category list ($lw x $lh at $lx,$ly) covers its field ($fw x $fh at $fx,$fy)"
    note "at $dpi DPI the results, opcode map, add and category list windows open on the screen"

    # The next box getting the focus unloads the list; then Esc closes the add
    # window and the main window.
    press "$add" Tab
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name '^提示$' >/dev/null 2>&1 || break
        sleep 0.2
    done
    for window in "$add" "$add" "$main" "$main"; do
        [ -f "$WORK/dpi$dpi.rc" ] && break
        xwininfo -id "$window" 2>/dev/null | grep -q IsViewable || continue
        press "$window" Escape 2>/dev/null || true
        sleep 1
    done
    for _ in $(seq 100); do [ -f "$WORK/dpi$dpi.rc" ] && break; sleep 0.2; done
    [ "$(cat "$WORK/dpi$dpi.rc" 2>/dev/null)" = 0 ] || {
        screenshot "$shots/dpi$dpi-end-failed.png"
        fail "at $dpi DPI the program did not end cleanly"
    }
done
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
echo "The Windows program draws whole at 120 and 144 DPI."
