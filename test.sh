#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer (warnings
# are errors), and runs every test, then each fuzz target for a few seconds (scripts/run-fuzzers.sh)
# and clang-tidy on the sources the last commit changed (scripts/run-clang-tidy.sh). With --release it
# builds and runs the same tests in an optimised build without sanitizers instead, where faults
# the sanitizers hide (an address reused after a free) show.
# Exits non-zero on any failure; ctest's summary line comes last.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/ensure-deps.sh

if [ "${1:-}" = "--release" ]; then
    build=build-release-tests
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORVANE_SANITIZE=OFF -DSORVANE_TESTS=ON -DSORVANE_WERROR=ON >/dev/null
else
    build=build-asan
    # Line tables (-g1) are all the sanitizers' reports need for their files and lines; full debug
    # information would only lengthen the build.
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSORVANE_SANITIZE=ON -DSORVANE_TESTS=ON -DSORVANE_WERROR=ON \
        -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 >/dev/null
fi
cmake --build "$build"

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
jobs=$(nproc)
ctest_cmd=(ctest --test-dir "$build" --output-on-failure -j "$jobs")
set +e
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "${ctest_cmd[@]}" > "$build/ctest.log" 2>&1
else
    "${ctest_cmd[@]}" > "$build/ctest.log" 2>&1
fi
status=$?
fuzz_log=""
if [ "$build" = build-asan ]; then
    fuzz_log="$build/fuzz.log"
    ./scripts/run-fuzzers.sh > "$fuzz_log" 2>&1 || status=1
    BUILD="$build" ./scripts/run-clang-tidy.sh >> "$fuzz_log" 2>&1 || status=1
fi
set -e
# Failures in full, then the summary as the very last line.
grep -v -E '^[0-9]+% tests passed' "$build/ctest.log" || true
if [ -n "$fuzz_log" ]; then
    cat "$fuzz_log"
fi
grep -E '^[0-9]+% tests passed' "$build/ctest.log" || echo "ctest did not finish"
exit $status
