#!/bin/sh
# Runs a Windows program under Wine in the build's own prefix and returns its exit status.
# The prefix is made on first use. PRAVELON_WINEPREFIX chooses another prefix.
set -e
WINEPREFIX=${PRAVELON_WINEPREFIX:-${WINEPREFIX:-/tmp/wine-pravelon}}
WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer dialogs when the prefix is made.
WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    # One prefix maker at a time when tests start together.
    (
        flock 9
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            wineboot -i >/dev/null 2>&1 || true
            wineserver -w || true
        fi
    ) 9>"$WINEPREFIX.lock"
fi

# One Wine server for a whole test run: it stays up ten seconds after its last program, so
# that no program starts while the server of the one before is shutting down.
wineserver -p10 >/dev/null 2>&1 || true

for wine in wine64 wine; do
    if command -v "$wine" >/dev/null 2>&1; then
        exec "$wine" "$@"
    fi
done
echo "wine-run.sh: wine is not installed" >&2
exit 127
