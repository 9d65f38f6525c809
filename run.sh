#!/usr/bin/env bash
# Installs what is missing, builds, and opens Sorvane on the bundled example (or on the documents
# given). Without a display it runs them with sorvane-batch and writes their results and plots.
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
    # Without a window, the same documents are run from the command line instead.
    batch="$build/bin/sorvane-batch"
    out="$PWD/$build/example-output"
    mkdir -p "$out"
    echo "Running ${documents[*]} with sorvane-batch instead; results go to $out/."
    for document in "${documents[@]}"; do
        name="$(basename "${document%.*}")"
        "$batch" run "$document"
        "$batch" export "$document" --csv "$out/$name.csv"
        # The plot draws with OpenGL, which needs a display: a virtual one does.
        xvfb-run -a "$batch" plot "$document" --axis day --png "$out/$name.png"
    done
    echo "Done: the results of each document are in $out/ (NAME.csv, and its plot NAME.png)."
    exit 0
fi
exec "$build/bin/sorvane" "${documents[@]}"
