#!/usr/bin/env bash
# Installs the Debian packages named in the given lists (one package a line, '#' comments)
# that are not installed yet. Runs apt-get as root, or through sudo when it is there.
set -euo pipefail

missing=()
for list in "$@"; do
    [ -f "$list" ] || continue
    while read -r package _; do
        case "$package" in ""|"#"*) continue ;; esac
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done <"$list"
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "pravelon: these Debian packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
