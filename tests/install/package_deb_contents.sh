#!/usr/bin/env bash
# The Debian package's files, dependencies and scripts, without installing it.
. "$(dirname "$0")/lib.sh"
make_work_dir
deb=$(ls "$PACKAGES_DIR"/veltrane_*.deb)

dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' >"$WORK/list"
while IFS= read -r entry; do
    path=${entry%% -> *}
    case $path in
    ./ | ./usr/ | ./usr/*) ;;
    *) fail "the package installs outside /usr: $entry" ;;
    esac
    case $entry in
    *"$BUILD"* | *"$SOURCE"* | *_CPack_* | *install-tests*) fail "a build path in the package: $entry" ;;
    esac
done <"$WORK/list"
for want in ./usr/lib/veltrane/veltrane "./usr/bin/veltrane -> ../lib/veltrane/veltrane" \
    ./usr/share/veltrane/Main.mdb ./usr/share/applications/veltrane.desktop \
    ./usr/share/icons/hicolor/48x48/apps/veltrane.png ./usr/share/icons/hicolor/scalable/apps/veltrane.svg \
    ./usr/share/doc/veltrane/copyright; do
    grep -qxF "$want" "$WORK/list" || fail "the package lacks $want"
done
# Main.mdb in the application directory is made by postinst, so that no
# upgrade overwrites it.
if grep -q '^./usr/lib/veltrane/Main.mdb' "$WORK/list"; then
    fail "the package ships /usr/lib/veltrane/Main.mdb itself"
fi

depends=$(dpkg-deb -f "$deb" Depends)
# libmdb3 reads the earlier program's Access file for its import.
for pkg in libqt6widgets6 libqt6gui6 libqt6core6 libsqlite3-0 libmdb3 qt6-qpa-plugins \
    fonts-arphic-gkai00mp fonts-arphic-uming fonts-inconsolata fonts-wqy-microhei fonts-liberation xdg-utils; do
    grep -Eq "(^|, )$pkg( |,|$)" <<<"$depends" || fail "Depends lacks $pkg: $depends"
done
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "wrong architecture"

dpkg-deb -e "$deb" "$WORK/control"
for script in postinst prerm postrm; do
    [ -x "$WORK/control/$script" ] || fail "$script missing or not executable"
    sh -n "$WORK/control/$script" || fail "$script is no valid shell script"
    if grep -q '@' "$WORK/control/$script"; then
        fail "$script holds an unreplaced placeholder"
    fi
done

dpkg-deb -x "$deb" "$WORK/root"
check_no_build_paths "$WORK/root/usr/lib/veltrane/veltrane"
check_database "$WORK/root/usr/share/veltrane/Main.mdb"
check_desktop_entry "$WORK/root/usr/share/applications/veltrane.desktop"
check_icons "$WORK/root/usr/share/icons/hicolor"

# Debian's machine-readable copyright file: the project's MIT licence word for
# word as LICENSE has it, and the libraries used from other packages named.
copyright=$WORK/root/usr/share/doc/veltrane/copyright
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "the copyright file is not in Debian's machine-readable format"
sed -n '/^License: Expat$/,/^$/p' "$copyright" | sed '1d; s/^ //; s/^\.$//' >"$WORK/mit"
sed -n '/^Permission/,$p' "$SOURCE/LICENSE" | diff -u - "$WORK/mit" >&2 ||
    fail "the copyright file's MIT text differs from LICENSE"
for pkg in libqt6core6 libsqlite3-0 libmdb3; do
    grep -q "$pkg" "$copyright" || fail "the copyright file does not name $pkg"
done
note "package contents, dependencies and scripts in order"
