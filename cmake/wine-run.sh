#!/bin/sh
# Runs a Windows program under Wine and returns its exit status.
#
#     wine-run.sh [--prefix FOLDER] PROGRAM [ARGUMENT...]
#
# The Wine prefix is FOLDER (the build passes its own), else "wine-prefix" beside the program;
# PRAVELON_WINEPREFIX chooses another. The prefix is made on first use. When Wine fails without
# a word on standard output, its status and its standard error are said, so that a rare
# failure can be understood from the log.
set -e
prefix=
if [ "${1-}" = "--prefix" ]; then
    prefix=$2
    shift 2
fi
if [ $# -eq 0 ]; then
    echo "usage: wine-run.sh [--prefix FOLDER] PROGRAM [ARGUMENT...]" >&2
    exit 2
fi
WINEPREFIX=${PRAVELON_WINEPREFIX:-${prefix:-$(dirname "$1")/wine-prefix}}
case $WINEPREFIX in
/*) ;;
*) WINEPREFIX=$PWD/$WINEPREFIX ;; # Wine takes only an absolute one
esac
WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer dialogs when the prefix is made.
WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

wine=
for candidate in wine64 wine; do
    if command -v "$candidate" >/dev/null 2>&1; then
        wine=$candidate
        break
    fi
done
if [ -z "$wine" ]; then
    echo "wine-run.sh: wine is not installed" >&2
    exit 127
fi

if [ ! -d "$WINEPREFIX" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    # One prefix maker at a time when tests start together. The prefix is made under another
    # name and renamed once its server has ended, so that a prefix that is there is complete.
    (
        flock 9
        if [ ! -d "$WINEPREFIX" ]; then
            making="$WINEPREFIX.making"
            rm -rf "$making"
            if ! WINEPREFIX=$making wineboot -i >"$making.log" 2>&1 ||
                ! WINEPREFIX=$making wineserver -w; then
                echo "wine-run.sh: wineboot failed to make the prefix $WINEPREFIX:" >&2
                cat "$making.log" >&2
                exit 1
            fi
            mv "$making" "$WINEPREFIX"
            rm -f "$making.log"
        fi
    ) 9>"$WINEPREFIX.lock"
fi

# One Wine server for a whole test run: it stays up ten seconds after its last program, so
# that no program starts while the server of the one before is shutting down.
wineserver -p10 >/dev/null 2>&1 || true

# The program's standard output goes through as it comes; its standard error is kept, to be
# shown after it, with the status when nothing else explains a failure.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
{ "$wine" "$@" 2>"$scratch/errors" || echo $? >"$scratch/status"; } | tee "$scratch/printed"
status=$(cat "$scratch/status" 2>/dev/null || echo 0)
if [ "$status" -ne 0 ] && [ ! -s "$scratch/printed" ]; then
    echo "wine-run.sh: $wine $* ended with status $status and printed nothing" \
        "(prefix $WINEPREFIX); its standard error:" >&2
    if [ -s "$scratch/errors" ]; then
        sed 's/^/    /' "$scratch/errors" >&2
    else
        echo "    (nothing)" >&2
    fi
else
    cat "$scratch/errors" >&2
fi
exit "$status"
