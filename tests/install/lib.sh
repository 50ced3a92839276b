# Shared by the install and package tests. Each test script is called as
#   <script> <build-dir> <driver-plugin-dir> <source-dir>
set -euo pipefail

BUILD=$1
DRIVER_PLUGINS=$2
SOURCE=$3
PACKAGES_DIR=$BUILD/install-tests/packages

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

note() {
    echo "-- $*"
}

# A scratch directory that goes away with the script.
make_work_dir() {
    WORK=$(mktemp -d)
    trap 'rm -rf "$WORK"' EXIT
}

sql() { # sql <db> <statement>
    sqlite3 -batch -noheader "$1" "$2"
}

# The database holds both tables, readable and whole: the six categories, the
# instruction forms of the standard set and more (the pseudo-operations), and a
# record whose values a reader can check by heart.
check_database() {
    local db=$1
    [ -f "$db" ] || fail "no database at $db"
    [ "$(sql "$db" 'PRAGMA integrity_check')" = ok ] || fail "$db is damaged"
    [ "$(sql "$db" 'SELECT count(*) FROM CommandType')" = 6 ] ||
        fail "$db: CommandType does not hold the six categories"
    local rows
    rows=$(sql "$db" 'SELECT count(*) FROM Main')
    [ "$rows" -gt 111 ] || fail "$db: Main holds $rows records, fewer than the standard set"
    [ "$(sql "$db" "SELECT BYTE_NUMBER || '/' || MACHINE_CYCLE FROM Main WHERE FORMAT = 'MOV A,Rn'")" = 1/1 ] ||
        fail "$db: no one-byte, one-cycle record for MOV A,Rn"
}

# Every text field of Main that holds <text>.
records_holding() { # records_holding <db> <text>
    sql "$1" "SELECT count(*) FROM Main WHERE instr(
        coalesce(FORMAT,'') || '|' || coalesce(CMD_TYPE,'') || '|' || coalesce(NAME,'') || '|' ||
        coalesce(FUNCTION,'') || '|' || coalesce(OPERATOR_CONTENT,'') || '|' ||
        coalesce(USE_DIRECTION,''), '$2') > 0"
}

# Runs a program with the driver plugin (tests/install/drive_style.cpp) loaded
# into it: drive <output-file> <command>... ; extra settings go in the
# environment (VELTRANE_DRIVE_EDIT). The program's own messages go to
# <output-file>.log.
drive() {
    local out=$1
    shift
    local rc=0
    timeout 120 env QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$DRIVER_PLUGINS" \
        QT_STYLE_OVERRIDE=veltrane-drive "$@" >"$out" 2>"$out.log" || rc=$?
    if [ "$rc" -ne 0 ]; then
        cat "$out" "$out.log" >&2
        fail "$* ended with exit code $rc"
    fi
}

# A field of the driver's output: driven <output-file> <key>
driven() {
    awk -F'\t' -v key="$2" '$1 == key { sub(/^[^\t]*\t/, ""); print }' "$1"
}

# The driven program showed the database's records and no message.
expect_clean_browse() { # expect_clean_browse <output-file> <app-dir> <db>
    local out=$1 appdir=$2 db=$3
    [ "$(driven "$out" appdir)" = "$(readlink -f "$appdir")" ] ||
        fail "the program took $(driven "$out" appdir) as its directory, not $appdir"
    if [ -n "$(driven "$out" message)" ]; then
        fail "the program said: $(driven "$out" message)"
    fi
    [ "$(driven "$out" rows)" = "$(sql "$db" 'SELECT count(*) FROM Main')" ] ||
        fail "the results window showed $(driven "$out" rows) rows, $db holds $(sql "$db" 'SELECT count(*) FROM Main')"
}

# The project's licence and the third-party notices, as the source has them.
check_licence_files() { # check_licence_files <dir>
    local name
    for name in LICENSE THIRD-PARTY-NOTICES.txt; do
        cmp -s "$SOURCE/$name" "$1/$name" || fail "$1/$name is missing or differs from the source's"
    done
}

# Desktop entries and icons the freedesktop way.
check_desktop_entry() {
    local entry=$1 report
    [ -f "$entry" ] || fail "no desktop entry at $entry"
    report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
    if grep -Eq 'error|warning' <<<"$report"; then
        fail "desktop-file-validate: $report"
    fi
    grep -q '^Name\[zh_CN\]=' "$entry" || fail "$entry has no Chinese name"
    grep -q '^Comment\[zh_CN\]=' "$entry" || fail "$entry has no Chinese comment"
}

check_icons() { # check_icons <share/icons/hicolor>
    local hicolor=$1 size
    for size in 16 32 48 64 128 256; do
        local png=$hicolor/${size}x${size}/apps/veltrane.png
        [ -f "$png" ] || fail "no icon $png"
        file -b "$png" | grep -q "^PNG image data, $size x $size," ||
            fail "$png is not a $size x $size PNG: $(file -b "$png")"
    done
    grep -q '<svg' "$hicolor/scalable/apps/veltrane.svg" || fail "no scalable icon"
}

# Neither the program nor the link into bin/ points back into the build.
check_no_build_paths() { # check_no_build_paths <executable>
    local paths
    paths=$(readelf -d "$1" | grep -E 'RPATH|RUNPATH' || true)
    [ -z "$paths" ] || fail "$1 still searches $paths"
}
