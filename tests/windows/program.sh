#!/usr/bin/env bash
# The real veltrane.exe under Wine, on an X display with a window manager, run
# from a folder whose path holds Chinese characters and blanks: it starts and
# shows the main window, a category click shows the results window with that
# category's count in its caption, browse all shows every record, an edit made
# in the edit mode lands in Main.mdb, a second copy started while the first
# holds the file shows its window and says why it refuses, and the program
# ends cleanly.
# Screenshots of each window go to <build>/screenshots/.
#   tests/windows/program.sh <windows-build-dir> [work-dir with a prefix]
. "$(dirname "$0")/lib.sh"
begin_program_run "$@"

appdir="$WINEPREFIX/drive_c/users/Public/我的 程序/Veltrane"
mkdir -p "$appdir"
# The database the packages carry, made from db/: the build folder's own copy
# is made only once and may hold older data or a developer's edits. libmdb's
# DLL goes beside the program, as in the packages.
cp "$build/veltrane.exe" "$(ls "$build"/package-stage/veltrane-*/Main.mdb)" \
    "$build"/package-stage/veltrane-*/libmdb-*.dll "$appdir/"
db=$appdir/Main.mdb
all=$(sql "$db" 'SELECT count(*) FROM Main')
transfer=$(sql "$db" "SELECT count(*) FROM Main WHERE CMD_TYPE='数据传送类指令'")

(cd "$appdir" && wine ./veltrane.exe >"$WORK/program.log" 2>&1; echo $? >"$WORK/program.rc") &
main=$(wait_window '^Veltrane V1\.5$' 60) || fail "the main window never came"
sleep 2
screenshot "$shots/main.png"
note "the main window is shown"

# Browse all (Command1(2)) loads the results window on the whole table.
click_twips "$main" $((5910 + 1117)) $((1440 + 232))
seek=$(wait_window "查到满足条件的指令共 $all 条$" 20) || {
    screenshot "$shots/browse-all-failed.png"
    fail "browse all did not show all $all records"
}
sleep 1
screenshot "$shots/results-all.png"
note "browse all shows all $all records"

# The results window stays on top: dragged aside, as a user would, it frees the
# category buttons; optCmdType(0), the first category, runs into the same window.
xdotool windowmove "$seek" 900 80
sleep 0.5
click_twips "$main" $((210 + 180 + 890)) $((2550 + 270 + 140))
seek=$(wait_window "查到满足条件的指令共 $transfer 条$" 20) ||
    fail "no results window captioned with $transfer records: $(xdotool search --name . getwindowname %@ 2>/dev/null | sort -u | tr '\n' '|')"
sleep 1
screenshot "$shots/results-category.png"
note "a category click shows $transfer records"

# The edit mode: a double-click on the window's background unlocks the boxes;
# text typed at the end of the name box (txtOperator(2)) is written back when
# the Return button (Command1) closes the window (the box the click gives the
# focus to, under Wine the first one).
marker="wine-edit-$$"
click_twips "$seek" 600 1100 2
sleep 1
click_twips "$seek" $((1230 + 3500)) $((432 + 172))
xdotool key --window "$seek" End
xdotool type --delay 40 "$marker"
sleep 0.5
screenshot "$shots/results-edit.png"
# Esc answers the Return button; Wine places clicks by where it last put the
# window, which a drag by the window manager leaves behind.
xdotool key Escape
for _ in $(seq 50); do
    [ "$(sql "$db" "SELECT count(*) FROM Main WHERE FORMAT || NAME LIKE '%$marker%'")" = 1 ] && break
    sleep 0.2
done
[ "$(sql "$db" "SELECT count(*) FROM Main WHERE FORMAT || NAME LIKE '%$marker%'")" = 1 ] ||
    fail "the edit did not reach Main.mdb"
note "an edit made in the edit mode lands in Main.mdb"

# Two copies at once: the first holds the file while its add window is open;
# a second copy shows its main window, and a category click there brings a
# message and no results window.
xdotool windowactivate --sync "$main" 2>/dev/null || true
click_twips "$main" $((5910 + 1117)) $((90 + 232))
wait_window '新增' 20 >/dev/null || {
    screenshot "$shots/add-window-failed.png"
    fail "the add window did not open"
}
(cd "$appdir" && wine ./veltrane.exe >"$WORK/second.log" 2>&1; echo $? >"$WORK/second.rc") &
second=""
for _ in $(seq 150); do
    second=$(xdotool search --onlyvisible --name '^Veltrane V1\.5$' 2>/dev/null | grep -vx "$main" | head -n1 || true)
    [ -n "$second" ] && break
    sleep 0.2
done
[ -n "$second" ] || fail "a second copy showed no main window while the first holds the file"
# The first copy's add window stays above every main window: it is moved
# aside, and the second copy's main window, over the first's, brought forward.
xdotool windowmove "$(wait_window '新增' 5)" 700 600
sleep 1
xdotool windowactivate --sync "$second" 2>/dev/null || true
sleep 1
click_twips "$second" $((210 + 180 + 890)) $((2550 + 270 + 140))
sleep 3
screenshot "$shots/second-copy-refused.png"
! xdotool search --onlyvisible --name '查到满足条件的指令共' >/dev/null 2>&1 ||
    fail "a results window opened for a query that could not run"
box=$(wait_window '^Veltrane$' 10) || fail "the second copy's refused category click said nothing"
xdotool key --window "$box" Return
sleep 1
press "$second" Escape
for _ in $(seq 100); do [ -f "$WORK/second.rc" ] && break; sleep 0.2; done
[ "$(cat "$WORK/second.rc" 2>/dev/null)" = 0 ] || fail "the second copy did not end cleanly"
note "a second copy starts beside the first, which holds the file, and its refused action says why"
add=$(wait_window '新增' 5) && xdotool windowactivate --sync "$add" key Escape 2>/dev/null
sleep 1

# Esc answers the main window's exit button.
press "$main" Escape
for _ in $(seq 100); do [ -f "$WORK/program.rc" ] && break; sleep 0.2; done
[ -f "$WORK/program.rc" ] || fail "the program did not end on Esc"
[ "$(cat "$WORK/program.rc")" = 0 ] || fail "the program ended with code $(cat "$WORK/program.rc")"
[ "$(sql "$db" 'PRAGMA integrity_check')" = ok ] || fail "Main.mdb is damaged"
note "the program ends cleanly; screenshots in $shots"
