#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the reader need, where they are
# missing, and any further packages named as arguments (scripts/fuzz.sh names the fuzzer's). Safe
# to run again; asks apt only when something is missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libjpeg-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev libxml2-dev
    qt6-multimedia-dev qt6-svg-dev qt6-tools-dev
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
    qt6-webengine-dev qt6-webchannel-dev python3
    xvfb xauth openbox x11-utils fonts-dejavu-core qt6-translations-l10n
    poppler-utils
    chromium
    desktop-file-utils appstream dpkg-dev file
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
# The Flash emulator is an npm package fetched by the build: npm comes with Node.js where the
# machine has it, from Debian otherwise.
command -v npm >/dev/null 2>&1 || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
