#!/bin/sh
# Runs a Windows program under Wine and returns its exit status.
#
#     wine-run.sh [--exec] [--prefix FOLDER] PROGRAM [ARGUMENT...]
#
# --exec hands this process over to Wine once the prefix is there, for a caller that measures
# or signals the program itself (the benchmark); its status and standard error are then Wine's
# own, unexplained.
#
# The Wine prefix is FOLDER (the build passes its own), else "wine-prefix" beside the program;
# PRAVELON_WINEPREFIX chooses another. The prefix is made on first use.
set -e
prefix=
hand_over=
while :; do
    case ${1-} in
    --prefix)
        prefix=$2
        shift 2
        ;;
    --exec)
        hand_over=yes
        shift
        ;;
    *) break ;;
    esac
done
if [ $# -eq 0 ]; then
    echo "usage: wine-run.sh [--exec] [--prefix FOLDER] PROGRAM [ARGUMENT...]" >&2
    exit 2
fi
WINEPREFIX=${PRAVELON_WINEPREFIX:-${prefix:-$(dirname "$1")/wine-prefix}}
case $WINEPREFIX in
/*) ;;
*) WINEPREFIX=$PWD/$WINEPREFIX ;; # Wine takes only an absolute one
esac
# Wine's own error messages stay on: when Wine itself fails, they are what says why.
WINEDEBUG=${WINEDEBUG:--all,err+all}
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
# Debian's Wine loader has no preloader: it sits at a fixed address just below the 2 GB that
# Windows programs are given, and the kernel may start its heap up to 1 GB after it. About one
# start in five thousand that heap lands on the top pages Wine maps for itself (0x7ffe0000),
# and Wine ends at once with status 1 ("failed to map the shared user data"; not a word when
# WINEDEBUG hides errors). Started without address randomisation, a Wine process, and every
# Wine process it starts, has its heap right after the loader.
fixed_heap="setarch $(uname -m) -R"

if [ ! -d "$WINEPREFIX" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    # One prefix maker at a time when tests start together. The prefix is made under another
    # name and renamed once its server has ended, so that a prefix that is there is complete.
    (
        flock 9
        if [ ! -d "$WINEPREFIX" ]; then
            making="$WINEPREFIX.making"
            rm -rf "$making"
            if ! WINEPREFIX=$making $fixed_heap wineboot -i >"$making.log" 2>&1 ||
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
if [ -n "$hand_over" ]; then
    exec $fixed_heap "$wine" "$@"
fi

# The program's standard output goes through as it comes; its standard error is kept, to be
# shown after it, with the status when the program failed, so that a rare failure of Wine
# itself (a status and not a word) can be understood from the log. Wine runs as a child that a
# signal to this script is passed on to: whoever stops this script stops the program.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
$fixed_heap "$wine" "$@" 2>"$scratch/errors" &
child=$!
trap 'kill -TERM "$child" 2>/dev/null' TERM INT HUP
while :; do
    status=0
    wait "$child" || status=$?
    # A signal handled above also ends the wait: wait on until the child has gone.
    kill -0 "$child" 2>/dev/null || break
done
if [ "$status" -ne 0 ]; then
    echo "wine-run.sh: $wine $* ended with status $status (prefix $WINEPREFIX);" \
        "its standard error:" >&2
    if [ -s "$scratch/errors" ]; then
        sed 's/^/    /' "$scratch/errors" >&2
    else
        echo "    (nothing)" >&2
    fi
    # What a failure of Wine itself, before the program ran, leaves to go by.
    echo "    the prefix: $(ls -a "$WINEPREFIX" 2>&1 | tr '\n' ' ')" >&2
else
    cat "$scratch/errors" >&2
fi
exit "$status"
