#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests natively, with AddressSanitizer and
# UndefinedBehaviorSanitizer, and under Wine; the real Linux program under Xvfb; the real
# Pravelon.exe under Wine and Xvfb. Installs what it needs on a Debian 12 machine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh scripts/build-packages.txt scripts/linux-packages.txt \
    scripts/windows-packages.txt

jobs=$(nproc)
failed=()
for preset in linux linux-asan windows; do
    echo "=== $preset ==="
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs" || failed+=("$preset")
done

# What failed, once more at the end, where a log's last lines show it: each failed test's
# output again, run alone.
for preset in "${failed[@]}"; do
    echo "=== failed in $preset: $(sed 's/^[0-9]*://' "build/$preset/Testing/Temporary/LastTestsFailed.log" 2>/dev/null | tr '\n' ' ')"
    ctest --preset "$preset" --rerun-failed --output-on-failure 2>&1 | tail -n 60 || true
done
[ ${#failed[@]} -eq 0 ]
