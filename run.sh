#!/usr/bin/env bash
# Installs what is missing, builds, and opens Sorvane on the bundled example (or on the documents
# given).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/ensure-deps.sh

build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVANE_TESTS=OFF >/dev/null
cmake --build "$build"

documents=("$@")
if [ ${#documents[@]} -eq 0 ] && [ -f examples/pump.sorvane ]; then
    documents=(examples/pump.sorvane)
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: Sorvane needs a graphical session (set DISPLAY, or run it under xvfb-run -a)."
    exit 1
fi
exec "$build/bin/sorvane" "${documents[@]}"
