#!/usr/bin/env bash
# Builds one fuzz target with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer (clang)
# into build-fuzz/ and runs it: bash scripts/fuzz.sh TARGET [libFuzzer options...]. TARGET is a
# name of fuzz/CMakeLists.txt (archive, ini, command, ...). New inputs go to
# build-fuzz/work/TARGET; the committed corpus fuzz/corpus/TARGET is read, never written. Fold
# the new inputs in with: bash scripts/fuzz.sh TARGET -merge=1 fuzz/corpus/TARGET
#   (the merge adds to fuzz/corpus/TARGET only the inputs that reach new code).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CHITALKA_FUZZ_DIR:-$root/build-fuzz}"
target="${1:?usage: fuzz.sh TARGET [libFuzzer options...]}"
shift
bash "$root/scripts/deps.sh" clang libclang-rt-14-dev
if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCHITALKA_FUZZ=ON -DCHITALKA_BUILD_TESTS=OFF \
        -DCHITALKA_BUILD_BENCH=OFF # gcc is the warnings gate; clang only fuzzes
fi
cmake --build "$build" -j"$(nproc)" --target "fuzz_$target"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Limits: 1 GB of memory and 5 s an input; one process on a shared machine.
limits=(-rss_limit_mb=1024 -timeout=5)
for option in "$@"; do
    if [ "$option" = "-merge=1" ]; then
        exec "$build/fuzz/fuzz_$target" "${limits[@]}" "$@" "$build/work/$target"
    fi
done
mkdir -p "$build/work/$target"
exec "$build/fuzz/fuzz_$target" "${limits[@]}" "$@" "$build/work/$target" \
    "$root/fuzz/corpus/$target"
