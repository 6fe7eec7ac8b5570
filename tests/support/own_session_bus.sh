#!/bin/sh
# Runs a command on a session bus of its own (dbus-run-session) with a runtime folder of its
# own: what the bus starts on request (at-spi2-core's bus launcher, which keeps its socket in
# the runtime folder) then belongs to this command alone, whatever runs beside it.
set -u
runtime=$(mktemp -d "${TMPDIR:-/tmp}/pravelon-session.XXXXXX") || exit 1
chmod 700 "$runtime"
XDG_RUNTIME_DIR=$runtime dbus-run-session -- "$@"
status=$?
rm -rf "$runtime"
exit $status
