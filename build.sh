#!/usr/bin/env bash
# build.sh - builds Zentrox (host programs and the DOS programs) and runs it or its tests.
#   ./build.sh test   install what is missing, build everything, run every test
#   ./build.sh run    build and start the calculator in this terminal
#   ./build.sh        build only
set -euo pipefail
cd "$(dirname "$0")"

what=${1:-build}
jobs=$(nproc 2>/dev/null || echo 2)

if [ "$what" = test ] || [ ! -x "$(command -v cmake)" ] || [ ! -x "$(command -v dosbox)" ]; then
  bash scripts/install-deps.sh
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"

case "$what" in
  test)
    ctest --test-dir build --output-on-failure -j "$jobs"
    ;;
  run)
    if [ -x build/tools/zentrox-sim ]; then
      exec build/tools/zentrox-sim
    else
      exec build/tools/zentrox-eval
    fi
    ;;
  build) ;;
  *) echo "usage: ./build.sh [build|test|run]" >&2; exit 2 ;;
esac
