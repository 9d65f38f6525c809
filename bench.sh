#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all (the GL ones under xvfb-run when there is no
# display). Each prints its ratio against a baseline measured in the same run.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/ensure-deps.sh
build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORVANE_TESTS=OFF -DSORVANE_BENCH=ON >/dev/null
cmake --build "$build"
for b in "$build"/bin/*_bench "$build"/bin/*Bench; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    if [ -z "${DISPLAY:-}" ]; then
        xvfb-run -a "$b"
    else
        "$b"
    fi
done
