#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under /usr as the package does, checks the layout,
# validates the desktop entry and the AppStream data, and runs the installed programs: the reader
# with --dump and no disc named must open the installed demo disc and show its first essay with
# no report, exactly as the build's reader does on the build's demo disc.
# Arguments: BUILD_DIR SOURCE_DIR APP_ID
set -uo pipefail
build="$1" source="$2" id="$3"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! DESTDIR="$root/dest" cmake --install "$build" --prefix /usr >"$root/install.log" 2>&1; then
    cat "$root/install.log"
    fail "cmake --install"
fi
usr="$root/dest/usr"

for file in bin/chitalka bin/chitalka-disc \
    share/chitalka/demo/interface.dat share/chitalka/demo/pictures/splash.jpg \
    share/chitalka/demo/numbers/lengths.txt share/chitalka/demo/media/kemzha.ogg \
    share/chitalka/demo/media/ledohod.webm share/chitalka/demo/movies/rivers.swf \
    "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
    "share/icons/hicolor/scalable/apps/$id.svg" "share/icons/hicolor/128x128/apps/$id.png" \
    share/man/man1/chitalka.1.gz share/man/man1/chitalka-disc.1.gz \
    share/chitalka/translations/qtbase_ru.qm \
    lib/chitalka/players/chitalka-flash.so share/chitalka/flash/player.html \
    share/chitalka/flash/ruffle.js share/chitalka/flash/host.swf share/doc/chitalka/copyright; do
    [ -s "$usr/$file" ] || fail "not installed: /usr/$file"
done
for program in bin/chitalka bin/chitalka-disc lib/chitalka/players/chitalka-flash.so; do
    [ "${program#bin/}" = "$program" ] || [ -x "$usr/$program" ] || fail "/usr/$program is not executable"
    if readelf -d "$usr/$program" | grep -Eq 'RPATH|RUNPATH'; then
        fail "/usr/$program carries a RUNPATH"
    fi
done
# No shared object where ldconfig looks (/usr/lib and its direct folders): the package would
# have to run ldconfig, and its scripts would stay behind after removal.
if [ -n "$(find "$usr/lib" -maxdepth 2 -name '*.so*' 2>/dev/null)" ]; then
    fail "shared objects where ldconfig looks: $(find "$usr/lib" -maxdepth 2 -name '*.so*')"
fi
# Nothing lands outside /usr.
if [ -n "$(find "$root/dest" -mindepth 1 -maxdepth 1 ! -name usr)" ]; then
    fail "installed outside /usr: $(ls "$root/dest")"
fi
# The copyright file: Debian's machine-readable format, readable by all, every licence it names
# spelt out, the Flash emulator's licence as its own package gives it.
copyright="$usr/share/doc/chitalka/copyright"
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
[ "$(stat -c %a "$copyright")" = 644 ] || fail "the copyright file's mode is $(stat -c %a "$copyright")"
python3 - "$copyright" <<'PYTHON' || fail "copyright file"
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
named = set()
for paragraph in text.split("\n\n"):
    match = re.search(r"^License: (.+)$", paragraph, re.M)
    if match and paragraph.startswith("Files:"):
        for part in re.split(r" or | and ", match.group(1)):
            named.add(part.strip())
given = set(re.findall(r"^License: (.+)\n ", text, re.M))
if named - given:
    sys.exit("licences named but not given: %s" % sorted(named - given))
if "License: MIT or Apache-2.0" not in text:
    sys.exit("the Flash emulator's licence is not MIT or Apache-2.0")
PYTHON
emulator="$build/src/flashweb/emulator/node_modules/@ruffle-rs/ruffle/package.json"
if [ -f "$emulator" ]; then
    licence="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["license"])' "$emulator")"
    [ "$licence" = "(MIT OR Apache-2.0)" ] ||
        fail "the Flash emulator's package now says its licence is $licence: update data/copyright"
fi

for page in chitalka chitalka-disc; do
    gzip -dc "$usr/share/man/man1/$page.1.gz" | head -n 1 | grep -q '^\.TH ' ||
        fail "$page.1.gz is not a manual page"
done
size="$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' \
    "$usr/share/icons/hicolor/128x128/apps/$id.png")"
[ "$size" = "128x128" ] || fail "the PNG icon is $size"

# The desktop entry and the AppStream data validate with nothing to say.
if ! out="$(desktop-file-validate "$usr/share/applications/$id.desktop" 2>&1)" || [ -n "$out" ]; then
    fail "desktop-file-validate: $out"
fi
grep -q '^Exec=chitalka %f$' "$usr/share/applications/$id.desktop" || fail "Exec is not 'chitalka %f'"
grep -q "^Icon=$id$" "$usr/share/applications/$id.desktop" || fail "Icon is not $id"
if ! out="$(appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" 2>&1)" ||
    grep -Eq '^[EW]:' <<<"$out"; then
    fail "appstreamcli validate: $out"
fi

# Each screenshot the AppStream data names is kept in the repository at the size it states.
python3 - "$source/data/$id.metainfo.xml" "$source/data/screenshots" <<'PYTHON' || fail "screenshots"
import os, re, struct, sys
text = open(sys.argv[1], encoding="utf-8").read()
images = re.findall(r'<image type="source" width="(\d+)" height="(\d+)">[^<]*/([^/<]+)</image>', text)
if not images:
    sys.exit("no screenshots")
for width, height, name in images:
    path = os.path.join(sys.argv[2], name)
    data = open(path, "rb").read(24) if os.path.exists(path) else b""
    if data[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", data[16:24]) != (int(width), int(height)):
        sys.exit("%s is not a %sx%s PNG" % (path, width, height))
PYTHON

# The installed reader, started with a fresh home and no disc named.
run_reader() {
    HOME="$root/home" XDG_CONFIG_HOME="$root/home/config" XDG_DATA_HOME="$root/home/data" \
        XDG_RUNTIME_DIR="$root/home" QT_QPA_PLATFORM=offscreen "$usr/bin/chitalka" "$@" \
        2>"$root/stderr.txt"
    echo "--- exit $?"
    echo "--- reports"
    grep -Ev '^(QStandardPaths:|qt\.|Fontconfig)' "$root/stderr.txt"
}
mkdir -p "$root/home" && chmod 700 "$root/home"
golden="$source/tests/goldens/demo_main_window.txt"
(cd "$root" && run_reader --dump) >"$root/dump.txt"
if ! diff -u "$golden" "$root/dump.txt"; then
    fail "the installed reader's --dump differs from $golden"
fi
grep -q $'^document\tessays\\\\kraj\\\\predislovie.htm$' "$root/dump.txt" ||
    fail "the first essay is not shown"
# The archive itself given as the file manager gives it: the same disc.
(cd "$root" && run_reader "$usr/share/chitalka/demo/interface.dat" --dump) >"$root/dump2.txt"
diff -q "$golden" "$root/dump2.txt" >/dev/null || fail "the reader on interface.dat differs"

# The installed movie module and its assets play the demo's movie: its frames are counted, and
# the module is not reported missing.
(cd "$root" && run_reader --struct struct_media.txt --dump) >"$root/media.txt"
grep -Eq $'^flash\tfl_rivers\t.*rivers\\.swf\t[1-9][0-9]*\t' "$root/media.txt" ||
    fail "the installed reader plays no movie: $(grep -E '^(flash|---)' "$root/media.txt")"
grep -q 'Flash' "$root/stderr.txt" && fail "movie player: $(grep Flash "$root/stderr.txt")"

# --help and --version with no display at all.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LANGUAGE -u LC_ALL -u LC_MESSAGES)
[ "$("${nodisplay[@]}" LANG=C.UTF-8 "$usr/bin/chitalka" --version)" = "chitalka $(
    sed -n 's/^project(Chitalka VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")" ] ||
    fail "chitalka --version"
"${nodisplay[@]}" LANG=ru_RU.UTF-8 "$usr/bin/chitalka" --help | grep -q '^Запуск: chitalka' ||
    fail "chitalka --help is not Russian under ru_RU"
"${nodisplay[@]}" LANG=C.UTF-8 "$usr/bin/chitalka-disc" --version | grep -q '^chitalka-disc ' ||
    fail "chitalka-disc --version"
"$usr/bin/chitalka-disc" verify "$usr/share/chitalka/demo/interface.dat" >/dev/null ||
    fail "chitalka-disc verify on the installed demo disc"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "installed layout, desktop entry, AppStream data and the installed reader: all good"
