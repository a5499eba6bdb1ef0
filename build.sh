#!/usr/bin/env bash
# build.sh - builds Zentrox (host programs and the DOS programs) and runs it or its tests.
#   ./build.sh test     install what is missing, build everything, run every test
#   ./build.sh run      build and start the calculator on the simulated PC in this terminal
#   ./build.sh dosbox   build and start ZENTROX.COM in DOSBox (needs a display)
#   ./build.sh          build only
set -euo pipefail
cd "$(dirname "$0")"

what=${1:-build}
jobs=$(nproc 2>/dev/null || echo 2)

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"

case "$what" in
  test)
    bash scripts/check-format.sh
    ctest --test-dir build --output-on-failure -j "$jobs"
    ;;
  run)
    exec build/tools/zentrox-sim
    ;;
  dosbox)
    # DOSBox's own prompt reads keys through INT 16h function 00h only on the
    # cga and hercules machine types, so the hot key opens the calculator there.
    conf=$(mktemp --suffix=.conf)
    cat >"$conf" <<CONF
[dosbox]
machine=cga
[cpu]
cycles=max
[autoexec]
mount c "$PWD/build/dos"
c:
ZENTROX
CONF
    exec dosbox -conf "$conf"
    ;;
  build) ;;
  *) echo "usage: ./build.sh [build|test|run|dosbox]" >&2; exit 2 ;;
esac
