#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all (the GL ones under xvfb-run when there is no
# display). Each prints its ratio against a baseline measured in the same run and its goal, one
# line a goal. `./bench.sh --quick` runs a short version of each for a developer's loop (smaller
# sweeps, fewer repetitions, no billion-value file); its figures are rougher.
set -euo pipefail
cd "$(dirname "$0")"
case "${1:-}" in
--quick) export SORVANE_BENCH_QUICK=1 ;;
"") export SORVANE_BENCH_QUICK=0 ;;
*)
    echo "usage: $0 [--quick]" >&2
    exit 2
    ;;
esac
./scripts/ensure-deps.sh
build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORVANE_TESTS=OFF -DSORVANE_BENCH=ON >/dev/null
cmake --build "$build"
for b in "$build"/bin/*_bench "$build"/bin/*Bench; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    if [ -z "${DISPLAY:-}" ]; then
        xvfb-run -a "$b" --benchmark_color=false
    else
        "$b" --benchmark_color=false
    fi
done
