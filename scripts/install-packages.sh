#!/usr/bin/env bash
# Installs the Debian packages named in the given lists (one package a line, '#' comments)
# that are not installed yet. Runs apt-get as root, or through sudo when it is there.
#
# While another package manager holds dpkg's or apt's locks (a desktop's unattended upgrades
# right after boot, say), it says so and waits, up to PRAVELON_LOCK_WAIT seconds (600 by
# default), then goes on: apt-get itself then says what still holds them. For the tests,
# PRAVELON_PACKAGE_LOCKS names other lock files and PRAVELON_APT_GET another apt-get, run as
# it is.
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

if [ -n "${PRAVELON_APT_GET:-}" ] || [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "pravelon: these Debian packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi
read -r -a apt_get <<<"${PRAVELON_APT_GET:-apt-get}"
read -r -a locks <<<"${PRAVELON_PACKAGE_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}"
wait_limit=${PRAVELON_LOCK_WAIT:-600}

# "process PID (COMMAND)" of the process that holds a lock on the file, as the kernel lists
# it in /proc/locks (readable without root, whoever holds it); nothing when none does.
lock_holder() {
    local device major minor id number kind pid where
    device=$(stat -L -c %d "$1" 2>/dev/null) || return 0
    major=$(((device >> 8) & 0xfff | ((device >> 32) & ~0xfff)))
    minor=$(((device & 0xff) | ((device >> 12) & ~0xff)))
    id=$(printf '%02x:%02x:%s' "$major" "$minor" "$(stat -L -c %i "$1")")
    while read -r number kind _ _ pid where _; do
        [ "$kind" = "->" ] && continue # a request waiting for the lock, not its holder
        if [ "$where" = "$id" ]; then
            if [ "$pid" -gt 0 ] 2>/dev/null; then
                echo "process $pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo "gone"))"
            else
                echo "a process"
            fi
            return 0
        fi
    done </proc/locks
}

held_lock() {
    local lock holder
    for lock in "${locks[@]}"; do
        holder=$(lock_holder "$lock")
        if [ -n "$holder" ]; then
            echo "$lock is held by $holder"
            return 0
        fi
    done
}

# Waits while a lock is held, until the limit (counted from the first wait); says the seconds
# left of it, for apt-get's own wait on dpkg's lock.
deadline=$(($(date +%s) + wait_limit))
wait_for_locks() {
    local said held
    said=
    while held=$(held_lock) && [ -n "$held" ]; do
        if [ "$(date +%s)" -ge "$deadline" ]; then
            echo "pravelon: $held still after ${wait_limit} s; going on" >&2
            break
        fi
        if [ "$held" != "$said" ]; then
            echo "pravelon: another package manager is at work ($held): waiting up to ${wait_limit} s for it to end" >&2
            said=$held
        fi
        sleep 1
    done
    local left=$((deadline - $(date +%s)))
    echo $((left > 0 ? left : 0))
}

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
left=$(wait_for_locks)
"${as_root[@]}" "${apt_get[@]}" -o "DPkg::Lock::Timeout=$left" update -qq
left=$(wait_for_locks)
"${as_root[@]}" "${apt_get[@]}" -o "DPkg::Lock::Timeout=$left" install -y -qq --no-install-recommends "${missing[@]}"
