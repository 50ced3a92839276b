#!/usr/bin/env bash
# The portable archive: one directory with the program and its database side by
# side, the README and the licence files, nothing else; unpacked anywhere, the
# program runs from there, and what is edited in it is saved in the Main.mdb
# beside it.
. "$(dirname "$0")/lib.sh"
make_work_dir
archive=$(ls "$PACKAGES_DIR"/veltrane-*.tar.gz)
top=$(basename "$archive" .tar.gz)

tar -tzf "$archive" | sort >"$WORK/list"
printf '%s\n' "$top/" "$top/Main.mdb" "$top/README.md" "$top/veltrane" \
    "$top/LICENSE" "$top/THIRD-PARTY-NOTICES.txt" | sort >"$WORK/expected"
# Directory entries are optional in a tar file.
grep -v '/$' "$WORK/list" >"$WORK/files" || true
grep -v '/$' "$WORK/expected" >"$WORK/expected-files"
diff -u "$WORK/expected-files" "$WORK/files" >&2 || fail "the archive holds other files than expected"

mkdir "$WORK/somewhere else"
tar -xzf "$archive" -C "$WORK/somewhere else"
dir="$WORK/somewhere else/$top"
check_no_build_paths "$dir/veltrane"
check_database "$dir/Main.mdb"
check_licence_files "$dir"

# Run as ./veltrane from its directory and by its full path from elsewhere.
(cd "$dir" && drive "$WORK/here.out" ./veltrane)
expect_clean_browse "$WORK/here.out" "$dir" "$dir/Main.mdb"
marker="portable-编辑-$$"
(cd / && VELTRANE_DRIVE_EDIT=$marker drive "$WORK/edit.out" "$dir/veltrane")
[ -z "$(driven "$WORK/edit.out" message)" ] || fail "the edit was refused: $(driven "$WORK/edit.out" message)"
[ "$(records_holding "$dir/Main.mdb" "$marker")" = 1 ] || fail "the edit was not saved beside the program"
note "unpacked archive runs in place and keeps its edits beside the program"
