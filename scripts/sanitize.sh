#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer (gcc) into build-sanitize/
# (or $CHITALKA_SANITIZE_DIR) and runs them: the first report ends the test that made it, so a
# fault in our code fails the run. The fuzz corpora run here too (ctest's fuzz_corpus_* tests).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CHITALKA_SANITIZE_DIR:-$root/build-sanitize}"
bash "$root/scripts/deps.sh"
# -O1: a third of the build time of -O2 and still readable stacks. No benchmarks: tests only.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCHITALKA_WERROR=ON -DCHITALKA_SANITIZE=ON \
    -DCHITALKA_BUILD_BENCH=OFF "$@"
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
# Leaks are looked for, but those that Qt, fontconfig and the other system libraries keep until
# exit are suppressed by library name (scripts/lsan.supp names only third-party libraries).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
