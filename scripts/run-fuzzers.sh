#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang in build-fuzz/ (the targets and what they
# link, nothing else) and runs each for a short, fixed time on seeds made from examples/. A crash,
# a sanitizer report or a broken promise fails the run; the input that caused it is kept in
# build-fuzz/findings/. Without clang's libFuzzer it fails: a run that fuzzed nothing must not pass.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${SORVANE_FUZZ_SECONDS:-8}

if ! command -v clang++ >/dev/null ||
    ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-*.a" >/dev/null; then
    echo "fuzz: clang with libFuzzer is not installed (scripts/ensure-deps.sh installs it); nothing was fuzzed"
    exit 1
fi

build=build-fuzz
# Line tables are all a finding's stack trace needs; full debug information only slows the build.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DSORVANE_FUZZ=ON -DSORVANE_TESTS=OFF \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" >/dev/null
cmake --build "$build" --target sorvane_fuzzers >"$build/fuzz-build.log" 2>&1 ||
    { cat "$build/fuzz-build.log"; exit 1; }

# Seeds, made afresh from the examples and the test fixtures.
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"/{simulation_document_fuzz,model_tree_fuzz,results_reader_fuzz,engine_fuzz}
cp examples/*.sorvane tests/document/fixtures/*.xml "$seeds/simulation_document_fuzz/"
cp examples/*-model.xml tests/document/fixtures/model/*.xml "$seeds/model_tree_fuzz/"
cp tests/fuzz/seeds/results/* "$seeds/results_reader_fuzz/"
for piece in d:insect.sorvane m:insect-model.xml w:insect-weather.txt; do
    { printf '%s' "${piece%%:*}"; cat "examples/${piece#*:}"; } >"$seeds/engine_fuzz/${piece#*:}"
done

mkdir -p "$build/findings" "$build/tmp"
status=0
pids=()
names=()
for target in simulation_document_fuzz model_tree_fuzz results_reader_fuzz engine_fuzz; do
    mkdir -p "$build/corpus/$target"
    TMPDIR="$PWD/$build/tmp" "$build/bin/$target" -max_total_time="$seconds" -timeout=30 \
        -rss_limit_mb=4096 -artifact_prefix="$build/findings/$target-" \
        "$build/corpus/$target" "$seeds/$target" >"$build/$target.log" 2>&1 &
    pids+=($!)
    names+=("$target")
done
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        echo "fuzz: ${names[$i]}: nothing found in ${seconds} s"
    else
        status=1
        echo "fuzz: ${names[$i]} FAILED; its input is kept in $build/findings/:"
        tail -n 40 "$build/${names[$i]}.log"
    fi
done
exit $status
