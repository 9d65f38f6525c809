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
# The build's precompiled headers are GCC's, which clang cannot read: clang-tidy gets the compile
# commands without them, and so parses every header a file includes, as a build without them would.
database="$build/tidy-database"
mkdir -p "$database"
sed -E -e 's/ -Winvalid-pch//g' -e 's/ -include [^ "]*cmake_pch\.hxx//g' \
    "$build/compile_commands.json" >"$database/compile_commands.json"
printf '%s\n' "${files[@]}" |
    xargs -P "$(nproc)" -n 1 clang-tidy --quiet -p "$database" 2>/dev/null | grep -v -E '^[0-9]+ warnings? (generated|treated)' |
    tee "$build/tidy.log" || true
# A file clang-tidy could not read at all reports a bare "error:" line.
if grep -q -E '(^|: )(error|warning):' "$build/tidy.log"; then
    echo "tidy: findings above" >&2
    exit 1
fi
echo "tidy: nothing found"
