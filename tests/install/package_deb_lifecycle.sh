#!/usr/bin/env bash
# Installs the Debian package on this machine, runs the program as root and as
# an ordinary user, reinstalls, removes and purges it, and checks what each
# step leaves behind. Needs root; skipped (exit 77) without it, and when a
# veltrane package or an install in /usr is already there, which this test
# must not touch.
. "$(dirname "$0")/lib.sh"
make_work_dir
deb=$(ls "$PACKAGES_DIR"/veltrane_*.deb)
appdir=/usr/lib/veltrane
db=$appdir/Main.mdb
template=/usr/share/veltrane/Main.mdb
owned=(/usr/bin/veltrane "$appdir" /usr/share/veltrane /usr/share/applications/veltrane.desktop
    /usr/share/icons/hicolor/48x48/apps/veltrane.png /usr/share/icons/hicolor/scalable/apps/veltrane.svg
    /usr/share/doc/veltrane)

skip() {
    echo "SKIP: $*"
    exit 77
}

[ "$(id -u)" -eq 0 ] || skip "installing a Debian package needs root"

# One run at a time on this machine, whichever checkout it comes from.
lockdir=/run/lock
[ -d "$lockdir" ] || lockdir=/tmp
exec 9>"$lockdir/veltrane-package-test.lock"
flock -w 900 9 || fail "another run of this test holds the machine for too long"

installed() {
    dpkg-query -W -f='${db:Status-Status}' veltrane 2>/dev/null | grep -qv '^not-installed$'
}
installed && skip "a veltrane package is already on this machine; it is left alone"
for path in "${owned[@]}"; do
    [ ! -e "$path" ] || skip "$path already exists; it is left alone"
done

# dpkg waits for no one: a package manager run by someone else is waited for.
dpkg_run() {
    local tries=0
    until dpkg "$@" >"$WORK/dpkg.log" 2>&1; do
        if grep -q 'lock' "$WORK/dpkg.log" && [ $((tries += 1)) -lt 60 ]; then
            sleep 5
            continue
        fi
        cat "$WORK/dpkg.log" >&2
        fail "dpkg $* failed"
    done
}
trap 'installed && dpkg -P veltrane >/dev/null 2>&1; rm -rf "$WORK"' EXIT

nothing_left() {
    local path
    for path in "${owned[@]}"; do
        [ ! -e "$path" ] || fail "$1 left $path behind"
    done
}

# Install: the database is made from the template, readable by all, writable by root.
dpkg_run -i "$deb"
cmp -s "$db" "$template" || fail "postinst did not copy the template to $db"
[ "$(stat -c '%a %U' "$db")" = "644 root" ] || fail "$db has mode and owner $(stat -c '%a %U' "$db")"
drive "$WORK/root.out" /usr/bin/veltrane
expect_clean_browse "$WORK/root.out" "$appdir" "$db"
note "installed; the program shows all $(driven "$WORK/root.out" rows) records"

# An ordinary user, who cannot write the shipped file, gets a copy of their own
# in their data folder and is told so once, with its place: the records show,
# an edit lands in that copy, and the shipped file stays as it came.
plugins=$WORK/plugins
cp -r "$DRIVER_PLUGINS" "$plugins"
mkdir "$WORK/home"
chown nobody "$WORK/home"
chmod -R a+rX "$WORK"
marker_user="user-编辑-$$"
(cd / && DRIVER_PLUGINS=$plugins VELTRANE_DRIVE_EDIT=$marker_user \
    drive "$WORK/user.out" runuser -u nobody -- env HOME="$WORK/home" XDG_DATA_HOME= /usr/bin/veltrane)
[ "$(driven "$WORK/user.out" rows)" = "$(sql "$db" 'SELECT count(*) FROM Main')" ] ||
    fail "an ordinary user sees $(driven "$WORK/user.out" rows) records"
user_db=$WORK/home/.local/share/Veltrane/Main.mdb
[ "$(driven "$WORK/user.out" message | wc -l)" = 1 ] &&
    [[ "$(driven "$WORK/user.out" message)" == *"$user_db"* ]] ||
    fail "an ordinary user was not told once of their copy: $(driven "$WORK/user.out" message)"
[ -f "$user_db" ] || fail "no copy of the database in the user's data folder"
[ "$(stat -c %U "$user_db")" = nobody ] || fail "the user's copy belongs to $(stat -c %U "$user_db")"
[ "$(records_holding "$user_db" "$marker_user")" = 1 ] || fail "the user's edit did not reach $user_db"
cmp -s "$db" "$template" || fail "an ordinary user changed $db"
# The next start uses that copy and says nothing.
(cd / && DRIVER_PLUGINS=$plugins \
    drive "$WORK/user2.out" runuser -u nobody -- env HOME="$WORK/home" XDG_DATA_HOME= /usr/bin/veltrane)
[ -z "$(driven "$WORK/user2.out" message)" ] ||
    fail "an ordinary user's second start said: $(driven "$WORK/user2.out" message)"
[ "$(records_holding "$user_db" "$marker_user")" = 1 ] || fail "the second start lost the user's edit"
note "an ordinary user edits a copy of their own; the shipped file is unchanged"

# Root edits; reinstalling (the upgrade path of the scripts) keeps the edit.
marker="deb-编辑-$$"
VELTRANE_DRIVE_EDIT=$marker drive "$WORK/edit.out" /usr/bin/veltrane
[ -z "$(driven "$WORK/edit.out" message)" ] || fail "root's edit was refused: $(driven "$WORK/edit.out" message)"
[ "$(records_holding "$db" "$marker")" = 1 ] || fail "root's edit did not reach $db"
dpkg_run -i "$deb"
[ "$(records_holding "$db" "$marker")" = 1 ] || fail "reinstalling lost the edited record"
note "an edited Main.mdb survives a reinstall"

# Removing keeps only the edited database; purging takes it too.
dpkg_run -r veltrane
[ "$(records_holding "$db" "$marker")" = 1 ] || fail "removing the package deleted the edited database"
[ "$(ls -A "$appdir")" = Main.mdb ] || fail "removing left $(ls -A "$appdir" | tr '\n' ' ') in $appdir"
for path in "${owned[@]}"; do
    [ "$path" = "$appdir" ] || [ ! -e "$path" ] || fail "removing left $path behind"
done
dpkg_run -P veltrane
nothing_left "purging"
note "remove keeps the edited database, purge leaves nothing"

# Without an edit, removing alone leaves nothing.
dpkg_run -i "$deb"
dpkg_run -r veltrane
nothing_left "removing an unedited install"
dpkg_run -P veltrane
installed && fail "the package is still known to dpkg after the purge"
note "an unedited install is removed without a trace"
