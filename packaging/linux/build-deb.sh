#!/bin/sh
# Makes the Debian package of a built Linux tree with the Debian tools alone: the tree installed
# with --strip under /usr, its shared-library dependencies from dpkg-shlibdeps and the fonts the
# window is designed with, then dpkg-deb. The same tree and time give the same bytes: every
# file's time is the given one, owners are root, modes are fixed and dpkg-deb sorts the members.
#
#   build-deb.sh BUILD-DIR OUTPUT.deb VERSION SOURCE-DATE-EPOCH
set -eu

build=$1
output=$2
version=$3
epoch=$4

work=$(mktemp -d "${output}.work.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root

DESTDIR=$root cmake --install "$build" --prefix /usr --strip >/dev/null
# What strip leaves that no one needs: the compilers' names.
strip --remove-section=.comment --remove-section=.note "$root/usr/bin/pravelon"

mkdir "$work/debian"
printf 'Source: pravelon\n\nPackage: pravelon\nArchitecture: any\n' >"$work/debian/control"
shlibs=$(cd "$work" && dpkg-shlibdeps -O -e"$root/usr/bin/pravelon" 2>"$work/shlibdeps.log") || {
    cat "$work/shlibdeps.log" >&2
    exit 1
}
depends=${shlibs#shlibs:Depends=}
# The screen-reader bridge opens sd-bus only when an accessibility bus is there, so it is not a
# link-time dependency that dpkg-shlibdeps sees; without it the window is shown all the same.
# libdecor loads its frame plugin only where a Wayland compositor draws no frames.

mkdir "$root/DEBIAN"
(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"
size=$(find "$root/usr" -type f -printf '%s\n' | awk '{ kb += int(($1 + 1023) / 1024) } END { print kb }')

cat >"$root/DEBIAN/control" <<CONTROL
Package: pravelon
Version: $version
Architecture: $(dpkg --print-architecture)
Maintainer: Pravelon developers <supporto@kov.it>
Installed-Size: $size
Depends: $depends, fonts-liberation2, fonts-urw-base35
Recommends: libsystemd0, libdecor-0-plugin-1-cairo
Section: utils
Priority: optional
Homepage: https://kov.it/pravelon
Description: notes on installing the KOV Group software resources
 Pravelon shows one informational window, in Italian: the general notes on
 the installation of the software resources that the applications of the
 KOV Group need, the maker's logo, name and motto, the support contacts and
 a button that ends the program.
 .
 The program is a native Wayland client in a Wayland session and an X11
 program (Xlib and Xft) elsewhere, reads and writes no file, and ends with
 status 0 when its button is pressed.
CONTROL
# The same modes whatever the umask.
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/bin/pravelon"

find "$root" -exec touch -h -d "@$epoch" {} +
SOURCE_DATE_EPOCH=$epoch dpkg-deb --root-owner-group -Zxz -z9 --threads-max=1 --build "$root" \
    "$work/package.deb" >/dev/null
mv "$work/package.deb" "$output"
