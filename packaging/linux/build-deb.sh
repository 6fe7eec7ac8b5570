#!/bin/sh
# Makes the Debian package of a built Linux tree with the Debian tools alone, from the source
# package's own description: the tree installed with --strip under /usr, the control file
# written by dpkg-gencontrol from debian/control and debian/changelog with the shared-library
# dependencies dpkg-shlibdeps finds, then dpkg-deb. The same tree and time give the same bytes:
# every file's time is the given one, owners are root, modes are fixed and dpkg-deb sorts the
# members.
#
#   build-deb.sh BUILD-DIR SOURCE-DIR OUTPUT.deb SOURCE-DATE-EPOCH
set -eu

build=$1
source=$2
output=$3
epoch=$4

work=$(mktemp -d "${output}.work.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root

DESTDIR=$root cmake --install "$build" --prefix /usr --strip >/dev/null
# The launcher and the back ends' programs it starts.
programs=$(find "$root/usr/bin" "$root/usr/libexec/pravelon" -type f | LC_ALL=C sort)
# What strip leaves that no one needs: the compilers' names.
for program in $programs; do
    strip --remove-section=.comment --remove-section=.note "$program"
done

mkdir "$root/DEBIAN"
# Both tools read debian/ of the folder they run in.
cd "$source"
# shellcheck disable=SC2046 # one -e for each program
if ! dpkg-shlibdeps -T"$work/substvars" $(printf -- '-e%s ' $programs) 2>"$work/tools.log" ||
    ! dpkg-gencontrol -ppravelon -P"$root" -T"$work/substvars" -f"$work/files" \
        -Vmisc:Depends= 2>>"$work/tools.log"; then
    cat "$work/tools.log" >&2
    exit 1
fi
(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"

# The same modes whatever the umask.
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
for program in $programs; do
    chmod 0755 "$program"
done

find "$root" -exec touch -h -d "@$epoch" {} +
SOURCE_DATE_EPOCH=$epoch dpkg-deb --root-owner-group -Zxz -z9 --threads-max=1 --build "$root" \
    "$work/package.deb" >/dev/null
mv "$work/package.deb" "$output"
