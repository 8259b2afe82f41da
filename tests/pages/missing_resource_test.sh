#!/usr/bin/env bash
# Every command-line mode of the built reader on a one-page disc whose page links a style sheet
# the disc does not hold: each run ends by itself within its time limit (nothing waits for a
# click), printing writes its PDF, and standard error names the missing file on exactly one line.
# The window modes that run until closed are stopped with SIGTERM: a reader that waits in a box
# before its window is up dies of the signal instead of quitting cleanly.
# Arguments: READER FIXTURE_DISC
set -uo pipefail
reader="$1" fixture="$2"
limit=60
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$fixture" "$work/disc"
disc="$work/disc"
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# run NAME EXPECTED_STATUS TIMEOUT_OPTIONS... -- READER_ARGUMENTS...
run() {
    local name="$1" expected="$2"
    shift 2
    local options=()
    while [ "$1" != "--" ]; do
        options+=("$1")
        shift
    done
    shift
    local err="$work/$name.err"
    timeout "${options[@]}" "$reader" --disc "$disc" "$@" >"$work/$name.out" 2>"$err"
    local status=$?
    if [ "$status" -eq 124 ]; then
        fail "$name: still running after ${limit}s (waiting for a click?)"
    elif [ "$status" -ne "$expected" ]; then
        fail "$name: exit status $status, expected $expected"
        cat "$err"
    fi
    local lines
    lines="$(grep -c 'gone\.css' "$err")"
    if [ "$lines" -ne 1 ]; then
        fail "$name: $lines lines of standard error name gone.css, expected 1"
        cat "$err"
    fi
}

run dump 0 "$limit" -- --dump
run shot 0 "$limit" -- --shot "$work/main.png"
run struct-dump 0 "$limit" -- --struct struct_main.txt --dump
run struct-shot 0 "$limit" -- --struct struct_main.txt --shot "$work/struct.png"
run struct-html 0 "$limit" -- --struct struct_main.txt --html html
run print 0 "$limit" -- --print page.htm --pdf "$work/page.pdf"
run preview-dump 0 "$limit" -- --preview page.htm --dump
run preview-shot 0 "$limit" -- --preview page.htm --shot "$work/preview.png"
# The windows a reader reads in: up, then closed by the signal, cleanly.
run window 0 --preserve-status -s TERM 8 -- 
run preview-window 0 --preserve-status -s TERM 8 -- --preview page.htm

for picture in main.png struct.png preview.png; do
    [ -s "$work/$picture" ] || fail "no picture $picture"
done
if [ "$(head -c 5 "$work/page.pdf" 2>/dev/null)" != "%PDF-" ]; then
    fail "print wrote no PDF"
fi
grep -q 'Страница без стилей' "$work/struct-html.out" || fail "struct-html printed no page"

[ "$failures" -eq 0 ] && echo "all modes ended, each said the missing file once"
exit $((failures > 0))
