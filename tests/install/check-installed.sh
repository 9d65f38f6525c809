#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under /usr and checks the result as a desktop and a
# user would find it: every desktop entry's program and icon, the MIME type and its icon, the
# AppStream metadata, the manual pages, and a run of the installed sorvane-batch on an installed
# example with the installed engine.
# Usage: check-installed.sh BUILD_DIR SOURCE_DIR SCRATCH_DIR
set -uo pipefail
build=$1
source_dir=$2
scratch=$3

mkdir -p "$scratch"
root=$(mktemp -d "$scratch/destdir.XXXXXX")
trap 'rm -rf "$root"' EXIT
usr=$root/usr
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! DESTDIR=$root cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log"
    echo "FAIL: cmake --install"
    exit 1
fi

# Everything under /usr.
for top in "$root"/* "$root"/.[!.]*; do
    [ -e "$top" ] || continue
    [ "$top" = "$usr" ] || fail "installed outside /usr: ${top#"$root"}"
done

icon_sizes=(16 22 24 32 48 64 128 256)
# An icon of the hicolor theme: the scalable SVG and a PNG of each size, of that size.
check_icon() {
    local context=$1 name=$2
    local theme=$usr/share/icons/hicolor
    [ -f "$theme/scalable/$context/$name.svg" ] || fail "no scalable icon $context/$name.svg"
    for size in "${icon_sizes[@]}"; do
        local png=$theme/${size}x${size}/$context/$name.png
        if [ ! -f "$png" ]; then
            fail "no icon ${size}x${size}/$context/$name.png"
        elif ! file "$png" | grep -q "PNG image data, $size x $size,"; then
            fail "$png is not a $size px PNG: $(file -b "$png")"
        fi
    done
}

# The MIME types the package defines, and their icons.
mime_types=()
for package in "$usr"/share/mime/packages/*.xml; do
    [ -f "$package" ] || continue
    while read -r type; do
        mime_types+=("$type")
        icon=$(xmllint --xpath "string(//*[local-name()='mime-type'][@type='$type']/*[local-name()='icon']/@name)" "$package")
        check_icon mimetypes "${icon:-${type//\//-}}"
    done < <(xmllint --xpath "//*[local-name()='mime-type']/@type" "$package" |
             sed -n 's/.*type="\([^"]*\)".*/\1/p')
done
[ ${#mime_types[@]} -gt 0 ] || fail "no MIME type installed"
# update-mime-database reports a faulty definition without failing.
if ! XDG_DATA_HOME="$usr/share" XDG_DATA_DIRS="$usr/share" update-mime-database "$usr/share/mime" >"$scratch/mime.log" 2>&1 || [ -s "$scratch/mime.log" ]; then
    fail "update-mime-database: $(cat "$scratch/mime.log")"
fi
for type in "${mime_types[@]}"; do
    [ -f "$usr/share/mime/$type.xml" ] || fail "the MIME database does not know $type"
done

entries=("$usr"/share/applications/*.desktop)
[ -f "${entries[0]}" ] || fail "no desktop entry installed"
for entry in "${entries[@]}"; do
    [ -f "$entry" ] || continue
    name=$(basename "$entry")
    report=$(desktop-file-validate "$entry" 2>&1) || fail "$name does not validate"
    [ -z "$report" ] || fail "$name: $report"
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [ -x "$usr/bin/$program" ] || fail "$name: Exec program $program is not installed in /usr/bin"
    check_icon apps "$(sed -n 's/^Icon=//p' "$entry")"
    for type in $(sed -n 's/^MimeType=//p' "$entry" | tr ';' ' '); do
        printf '%s\n' "${mime_types[@]}" | grep -qxF "$type" || fail "$name: MIME type $type is not defined"
    done
done

# The AppStream metadata: valid, naming an installed desktop entry, programs and MIME types, and
# screenshots that are the repository's own pictures at their sizes.
metainfos=("$usr"/share/metainfo/*.metainfo.xml)
[ -f "${metainfos[0]}" ] || fail "no AppStream metainfo installed"
for metainfo in "${metainfos[@]}"; do
    [ -f "$metainfo" ] || continue
    name=$(basename "$metainfo")
    report=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) ||
        fail "$name does not validate: $report"
    id=$(xmllint --xpath 'string(/component/id)' "$metainfo")
    [ "$name" = "$id.metainfo.xml" ] || fail "$name: the id is $id"
    launchable=$(xmllint --xpath 'string(/component/launchable[@type="desktop-id"])' "$metainfo")
    [ -f "$usr/share/applications/$launchable" ] || fail "$name: no desktop entry $launchable"
    [ "$launchable" = "$id.desktop" ] || fail "$name: the desktop entry $launchable is not named by the id"
    for binary in $(xmllint --xpath '/component/provides/binary/text()' "$metainfo"); do
        [ -x "$usr/bin/$binary" ] || fail "$name: binary $binary is not installed"
    done
    for type in $(xmllint --xpath '/component/provides/mediatype/text()' "$metainfo"); do
        printf '%s\n' "${mime_types[@]}" | grep -qxF "$type" || fail "$name: MIME type $type is not defined"
    done
    count=$(xmllint --xpath 'count(//screenshot/image)' "$metainfo")
    [ "$count" -gt 0 ] || fail "$name: no screenshot"
    for ((i = 1; i <= count; i++)); do
        image="(//screenshot/image)[$i]"
        url=$(xmllint --xpath "string($image)" "$metainfo")
        size="$(xmllint --xpath "string($image/@width)" "$metainfo") x $(xmllint --xpath "string($image/@height)" "$metainfo")"
        picture=$source_dir/${url#*/main/}
        if [ ! -f "$picture" ]; then
            fail "$name: screenshot $url is not a picture of the repository"
        elif ! file "$picture" | grep -q "PNG image data, $size,"; then
            fail "$name: screenshot $url is not $size: $(file -b "$picture")"
        fi
    done
done

# A manual page for every program, the engine too, that man reads without a warning.
for program in "$usr"/bin/* "$usr"/libexec/sorvane/*; do
    page=$usr/share/man/man1/$(basename "$program").1.gz
    if [ ! -f "$page" ]; then
        fail "no manual page for $(basename "$program")"
        continue
    fi
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
    zgrep -q '^\.SH DESCRIPTION' "$page" || fail "$(basename "$page") has no description"
done
# Every option a program's --help names (and, for sorvane-batch, every command's) is in its page.
mkdir -m 0700 "$root/runtime"
help_of() {
    env -i PATH=/usr/bin:/bin HOME="$root/home" TMPDIR="$root" XDG_RUNTIME_DIR="$root/runtime" \
        QT_QPA_PLATFORM=offscreen \
        LC_ALL=C.UTF-8 ASAN_OPTIONS=detect_leaks=0 timeout -k 2 20 "$@" 2>&1
}
check_options() {
    local page=$1 help=$2 what=$3
    local text
    text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null | sed 's/\xe2\x80\x90/-/g')
    for option in $(grep -o -E '(^|[[:space:][(])--[a-z][a-z-]*' <<<"$help" | grep -o -E -- '--[a-z-]+' | sort -u); do
        grep -qF -- "$option" <<<"$text" || fail "$(basename "$page") lacks $what's $option"
    done
}
for program in "$usr"/bin/* "$usr"/libexec/sorvane/*; do
    name=$(basename "$program")
    page=$usr/share/man/man1/$name.1.gz
    [ -f "$page" ] || continue
    # The engine's one argument is a document: its help ends as a wrong command line does (2).
    help=$(help_of "$program" --help)
    status=$?
    if [ "$status" -ne 0 ] && ! { [ "$name" = Tarnel ] && [ "$status" -eq 2 ]; }; then
        fail "$name --help does not answer: $help"
        continue
    fi
    check_options "$page" "$help" "$name --help"
done
commands=$(help_of "$usr/bin/sorvane-batch" --help | sed -n '/^Commands:/,/^$/p' | awk '/^  [a-z]/ {print $1}')
[ -n "$commands" ] || fail "sorvane-batch --help lists no commands"
for command in $commands; do
    page=$usr/share/man/man1/sorvane-batch.1.gz
    zgrep -q "^\.SS \"$command\"" "$page" || fail "sorvane-batch(1) does not describe $command"
    help=$(help_of "$usr/bin/sorvane-batch" "$command" --help) || fail "sorvane-batch $command --help failed"
    check_options "$page" "$help" "sorvane-batch $command"
done

# The installed tool runs the installed example with the installed engine, from a folder and an
# environment that know nothing of the build.
work=$root/work
mkdir -p "$work/tmp"
batch=$usr/bin/sorvane-batch
example=$usr/share/sorvane/examples/pump.sorvane
run() {
    (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$work" TMPDIR="$work/tmp" \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "$batch" run "$example")
}
if output=$(run 2>&1); then
    grep -qF "Read $example and the model $usr/share/sorvane/examples/pump-model.xml" <<<"$output" ||
        fail "the run did not read the installed example: $output"
    grep -q '^Finished in .*: 90 rows, 2 outputs$' <<<"$output" || fail "the run did not finish: $output"
    grep -q '^nRowsOfData: 90$' <<<"$output" || fail "no summary: $output"
else
    fail "sorvane-batch run failed: $output"
fi
# Without the installed engine the run fails: no other engine (the build's) is found.
mv "$usr/libexec/sorvane/Tarnel" "$work/Tarnel.away"
if output=$(run 2>&1); then
    fail "sorvane-batch ran without the installed engine: $output"
fi
mv "$work/Tarnel.away" "$usr/libexec/sorvane/Tarnel"

if [ "$failures" -gt 0 ]; then
    echo "$failures problems in the installed layout"
    exit 1
fi
echo "The installed layout is complete"
