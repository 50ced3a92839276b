#!/usr/bin/env bash
# cmake --install into a scratch prefix: the layout, the database, the installed
# program run through bin/ against that database, an edit made in the program
# that a second install keeps, and DESTDIR.
. "$(dirname "$0")/lib.sh"
make_work_dir
prefix=$WORK/prefix
app=$prefix/lib/veltrane

cmake --install "$BUILD" --prefix "$prefix" >"$WORK/install1.log"

[ -x "$app/veltrane" ] || fail "no program at $app/veltrane"
[ -L "$prefix/bin/veltrane" ] || fail "bin/veltrane is not a link"
case $(readlink "$prefix/bin/veltrane") in
/*) fail "bin/veltrane points at an absolute path, the prefix could not be moved" ;;
esac
[ "$(readlink -f "$prefix/bin/veltrane")" = "$(readlink -f "$app/veltrane")" ] ||
    fail "bin/veltrane does not lead to $app/veltrane"
check_no_build_paths "$app/veltrane"
check_database "$app/Main.mdb"
check_desktop_entry "$prefix/share/applications/veltrane.desktop"
check_icons "$prefix/share/icons/hicolor"
check_licence_files "$prefix/share/doc/veltrane"
[ ! -e "$prefix/share/pixmaps" ] || fail "an old-style pixmap was installed"
if grep -q 'Main.mdb' "$BUILD/install_manifest.txt"; then
    fail "Main.mdb is in install_manifest.txt: removing the listed files would take the user's records"
fi

# Started through the link, the program finds the installed database.
drive "$WORK/browse.out" "$prefix/bin/veltrane"
expect_clean_browse "$WORK/browse.out" "$app" "$app/Main.mdb"
note "installed program shows all $(driven "$WORK/browse.out" rows) records"

# An edit made in the program's own window lands in the installed file ...
marker="install-编辑-$$"
VELTRANE_DRIVE_EDIT=$marker drive "$WORK/edit.out" "$prefix/bin/veltrane"
[ -z "$(driven "$WORK/edit.out" message)" ] || fail "the edit was refused: $(driven "$WORK/edit.out" message)"
[ "$(records_holding "$app/Main.mdb" "$marker")" = 1 ] || fail "the edit did not reach $app/Main.mdb"

# ... and a second install keeps it.
cmake --install "$BUILD" --prefix "$prefix" >"$WORK/install2.log"
grep -q "Keeping: .*Main.mdb" "$WORK/install2.log" || fail "the second install did not report keeping Main.mdb"
[ "$(records_holding "$app/Main.mdb" "$marker")" = 1 ] || fail "the second install lost the edited record"
drive "$WORK/again.out" "$prefix/bin/veltrane"
grep -q "$marker" "$WORK/again.out" || fail "the program no longer shows the edited record"
note "an edited Main.mdb survives a second install"

# DESTDIR stages the same tree below itself.
DESTDIR=$WORK/stage cmake --install "$BUILD" --prefix /opt/veltrane-staged >"$WORK/install3.log"
[ -x "$WORK/stage/opt/veltrane-staged/lib/veltrane/veltrane" ] || fail "DESTDIR: no program"
check_database "$WORK/stage/opt/veltrane-staged/lib/veltrane/Main.mdb"
[ ! -e /opt/veltrane-staged ] || fail "DESTDIR: files went to /opt/veltrane-staged"
note "DESTDIR honoured"
