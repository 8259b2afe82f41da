#!/bin/sh
# Makes the demo disc's media, kept in content/demo/media (files played from the disk, beside
# interface.dat, never from the archive):
#   kemzha.ogg   the opening of the essay on the Kemzha read aloud (espeak-ng, Ogg Vorbis)
#   ledohod.webm a 10-second 320x240 slideshow of the disc's own pictures with a slow zoom and
#                cross-fades (VP8, no sound)
# Needs espeak-ng, ffmpeg (with libvorbis and libvpx) and python3.
# Run from anywhere:  sh content/tools/make_media.sh
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
demo=$root/content/demo
out=$root/content/demo/media
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# The essay's title, lead and first section as plain text: Windows-1251 HTML to UTF-8 words.
python3 - "$demo/essays/zemlya/kemzha.htm" "$work/kemzha.txt" <<'PY'
import html, re, sys
page = open(sys.argv[1], encoding="cp1251").read()
blocks = re.findall(r"<(h1|h2|p)\b([^>]*)>(.*?)</\1>", page, re.S)
text = []
sections = 0
for tag, attributes, inner in blocks:
    if 'class="path"' in attributes or 'class="toc"' in attributes or 'class="nav"' in attributes:
        continue
    if tag == "h2":
        sections += 1
        if sections > 1:
            break
    words = html.unescape(re.sub(r"<[^>]+>", "", inner))
    words = " ".join(words.split())
    # A heading is read as a sentence of its own.
    text.append(words if words.endswith((".", "!", "?")) else words + ".")
open(sys.argv[2], "w", encoding="utf-8").write("\n\n".join(text) + "\n")
PY
espeak-ng -v ru -s 150 -f "$work/kemzha.txt" -w "$work/kemzha.wav"
ffmpeg -v error -y -i "$work/kemzha.wav" -ac 1 -ar 16000 -c:a libvorbis -q:a 0 \
    -map_metadata -1 -fflags +bitexact "$out/kemzha.ogg"

# Four pictures, 3 s each, slowly zoomed, joined by 0.65 s cross-fades: 10 s in all.
set -- studenabig.jpg zimnikbig.jpg svetloebig.jpg kartabig.png
inputs=""
for picture in "$@"; do
    inputs="$inputs -loop 1 -framerate 25 -t 3 -i $demo/pictures/$picture"
done
zoom="scale=640:480:force_original_aspect_ratio=increase,crop=640:480,setsar=1,zoompan=z='1+0.0016*on':x='iw/2-(iw/zoom/2)':y='ih/2-(ih/zoom/2)':d=1:s=320x240:fps=25,format=yuv420p"
# shellcheck disable=SC2086
ffmpeg -v error -y $inputs -filter_complex "\
[0:v]$zoom[a];[1:v]$zoom[b];[2:v]$zoom[c];[3:v]$zoom[d];\
[a][b]xfade=transition=fade:duration=0.65:offset=2.35[ab];\
[ab][c]xfade=transition=fade:duration=0.65:offset=4.7[abc];\
[abc][d]xfade=transition=fade:duration=0.65:offset=7.05,trim=duration=10[v]" \
    -map "[v]" -an -c:v libvpx -b:v 200k -crf 12 -deadline good -cpu-used 2 -g 50 \
    -map_metadata -1 -fflags +bitexact "$out/ledohod.webm"

ls -l "$out"
