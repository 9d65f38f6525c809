#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy (bug-finding checks, every finding an error) on
# the C++ sources changed since BASE (default HEAD~1: what the last commit changed), using the
# compile commands of BUILD (default build-asan, which ./test.sh configures). Checking every file
# takes over an hour of processor time, so CI checks what changed; `scripts/run-clang-tidy.sh
# main` checks a branch before it is merged, and `--all` checks everything.
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-HEAD~1}
build=${BUILD:-build-asan}
if [ ! -f "$build/compile_commands.json" ]; then
    echo "tidy: $build/compile_commands.json is missing; configure $build first" >&2
    exit 1
fi
if [ "$base" = "--all" ]; then
    mapfile -t files < <(git ls-files 'src/*.cpp')
elif ! git rev-parse --verify -q "$base^{commit}" >/dev/null; then
    echo "tidy: $base is not a commit here; nothing to compare with" >&2
    exit 0
else
    mapfile -t files < <(git diff --name-only --diff-filter=d "$base" -- 'src/*.cpp')
fi
if [ ${#files[@]} -eq 0 ]; then
    echo "tidy: no C++ source changed since $base"
    exit 0
fi
echo "tidy: checking ${#files[@]} changed source files"
printf '%s\n' "${files[@]}" |
    xargs -P "$(nproc)" -n 1 clang-tidy --quiet -p "$build" 2>/dev/null | grep -v -E '^[0-9]+ warnings? (generated|treated)' |
    tee "$build/tidy.log" || true
if grep -q -E ': (error|warning):' "$build/tidy.log"; then
    echo "tidy: findings above" >&2
    exit 1
fi
echo "tidy: nothing found"
