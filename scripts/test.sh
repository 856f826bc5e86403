#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, with no display needed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_BASEDIR=$PWD
export QT_QPA_PLATFORM=offscreen
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSTUMPEX_TESTS=ON -DSTUMPEX_BENCHMARKS=ON
cmake --build build-tests
ctest --test-dir build-tests --output-on-failure -j2
