#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests natively, with AddressSanitizer and
# UndefinedBehaviorSanitizer, and under Wine; the real Linux program under Xvfb; the real
# Pravelon.exe under Wine and Xvfb. Installs what it needs on a Debian 12 machine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh scripts/build-packages.txt scripts/linux-packages.txt \
    scripts/windows-packages.txt

jobs=$(nproc)
status=0
for preset in linux linux-asan windows; do
    echo "=== $preset ==="
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs" || status=1
done
exit $status
