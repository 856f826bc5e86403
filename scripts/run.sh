#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_BASEDIR=$PWD
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTUMPEX_TESTS=OFF >/dev/null
cmake --build build  # the program, stumpex-cli and the shipped catalogs
exec ./build/bin/Stumpex "$@"
