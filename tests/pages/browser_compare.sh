#!/usr/bin/env bash
# The style cases of pages authored for browsers, shown by the built reader and, where Debian's
# headless Chromium is installed, by the browser, side by side in OUT (one PNG per page:
# browser left, reader right; the reference pictures in tests/pages/reference were made so).
# The reader must show every page without a missing file, and print the listing whole. Without Chromium the browser's side is
# skipped (exit 77 tells ctest the comparison was not made).
# Arguments: READER PAGES_DISC OUT
set -uo pipefail
reader="$1" disc="$2" out="$3"
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
browser="$(command -v chromium || true)"
failures=0
for view in "$disc"/view_*.txt; do
    page="$(basename "$view" .txt)"
    page="${page#view_}"
    if ! timeout 60 "$reader" --disc "$disc" --struct "view_$page.txt" --shot "$out/$page-reader.png" \
        2>"$work/$page.err"; then
        echo "FAIL: $page: the reader did not show it"
        failures=$((failures + 1))
    fi
    if grep -q 'Не найден\|вне диска\|Не удалось' "$work/$page.err"; then
        echo "FAIL: $page: $(cat "$work/$page.err")"
        failures=$((failures + 1))
    fi
    if [ -n "$browser" ]; then
        timeout 60 "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars \
            --window-size=640,420 --screenshot="$out/$page-browser.png" \
            "file://$(cd "$disc" && pwd)/$page.htm" >/dev/null 2>&1
        if command -v convert >/dev/null && [ -s "$out/$page-browser.png" ]; then
            convert "$out/$page-browser.png" "$out/$page-reader.png" +append "$out/$page.png"
        fi
    fi
done
# In print, the listing in its padded block keeps every word within the paper: each of its two
# long lines ends in "RGB)))))", which a listing laid out wider than the paper lost.
if timeout 60 "$reader" --disc "$disc" --print listing.htm --pdf "$work/listing.pdf" 2>/dev/null; then
    ends="$(pdftotext "$work/listing.pdf" - | grep -c 'RGB)))))')"
    [ "$ends" -eq 2 ] || { echo "FAIL: the printed listing lost words ($ends of 2 line ends)"; failures=$((failures + 1)); }
else
    echo "FAIL: the listing was not printed"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || exit 1
[ -n "$browser" ] || { echo "chromium is not installed: the browser's side was skipped"; exit 77; }
echo "pictures in $out"
