#!/usr/bin/env bash
# Builds the tests and the fuzz targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs the tests, then each fuzzer for a short, bounded time
# on its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_BASEDIR=$PWD
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/fuzz/lsan.supp
CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DSTUMPEX_TESTS=ON -DSTUMPEX_SANITIZE=ON -DSTUMPEX_FUZZ=ON
cmake --build build-sanitize
ctest --test-dir build-sanitize --output-on-failure -j2

seconds=${FUZZ_SECONDS:-20}
for fuzzer in build-sanitize/bin/fuzz_*; do
  name=$(basename "$fuzzer")
  corpus=$(mktemp -d)
  cp -r "tests/fuzz/corpus/${name#fuzz_}/." "$corpus/" 2>/dev/null || true
  # Inputs up to 4 KiB, or as long as the longest seed, so that no seed is cut short.
  max_len=4096
  while IFS= read -r size; do
    if (( size > max_len )); then max_len=$size; fi
  done < <(find "$corpus" -type f -printf '%s\n')
  echo "== $name for ${seconds}s"
  # The count of runs is said whatever follows it (LeakSanitizer's table of suppressed leaks, say);
  # a failure shows the end of the fuzzer's output and stops the run.
  log=$(mktemp)
  status=0
  "$fuzzer" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=1024 -timeout=5 -print_final_stats=0 \
    "$corpus" > "$log" 2>&1 || status=$?
  if (( status != 0 )); then
    tail -n 60 "$log"
    rm -rf "$corpus" "$log"
    exit "$status"
  fi
  grep -E '^Done [0-9]+ runs' "$log" || tail -n 3 "$log"
  rm -rf "$corpus" "$log"
done
