#!/bin/sh
# Builds the fuzzers with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build/fuzz and runs each for SECONDS (180 unless given) on a copy of its seeds
# (tests/fuzz/seeds/NAME), with JOBS workers (1 unless given). A crash leaves its input in
# build/fuzz and ends the script with a failure.
#
#     scripts/fuzz.sh [SECONDS] [JOBS]
set -eu
seconds=${1:-180}
jobs=${2:-1}
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/fuzz
"$here/scripts/install-packages.sh" "$here/scripts/build-packages.txt" "$here/scripts/fuzz-packages.txt"
cmake -S "$here" -B "$build" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPRAVELON_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "${jobs}" --target pravelon_xsettings_fuzzer pravelon_work_area_fuzzer
for name in xsettings work_area; do
    corpus=$build/corpus-$name
    mkdir -p "$corpus"
    cp "$here/tests/fuzz/seeds/$name/"* "$corpus/"
    echo "== $name: $seconds s"
    (cd "$build" && "./tests/fuzz/pravelon_${name}_fuzzer" -max_total_time="$seconds" \
        -jobs="$jobs" -workers="$jobs" -print_final_stats=1 "$corpus" 2>&1 | tail -n 12)
done
