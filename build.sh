#!/usr/bin/env bash
# build.sh - builds Zentrox (host programs and the DOS programs) and runs it or its tests.
#   ./build.sh test     install what is missing, build everything, run every test; then
#                       build every target again in Release and run the host tests there
#   ./build.sh run      build only the terminal version and start it in this terminal
#   ./build.sh dosbox   build ZENTROX.COM and start it in DOSBox (needs a display)
#   ./build.sh          build everything
# Warnings are errors here (ZENTROX_WERROR), unlike a plain cmake build.
set -euo pipefail
cd "$(dirname "$0")"

what=${1:-build}
jobs=$(nproc 2>/dev/null || echo 2)

case "$what" in
  build | test | run | dosbox) ;;
  *)
    echo "usage: ./build.sh [build|test|run|dosbox]" >&2
    exit 2
    ;;
esac

if [ "$what" = dosbox ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "build.sh dosbox: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)," \
    "and DOSBox needs one to show its window." >&2
  echo "  ./build.sh run starts the calculator in this terminal instead." >&2
  exit 1
fi

bash scripts/install-deps.sh
configure() { # folder, build type
  echo "== configure $1 ($2)"
  cmake -S . -B "$1" -DCMAKE_BUILD_TYPE="$2" -DZENTROX_WERROR=ON
}
configure build RelWithDebInfo

case "$what" in
  build)
    cmake --build build -j "$jobs"
    ;;
  test)
    cmake --build build -j "$jobs"
    bash scripts/check-format.sh
    ctest --test-dir build --output-on-failure -j "$jobs"
    # A user's ordinary build is a Release build: every target must build there
    # too, and the host tests pass with its optimisation. The DOS programs are
    # the same in both trees (their flags do not depend on the build type), so
    # their DOSBox and FreeDOS runs are not repeated.
    configure build/release Release
    cmake --build build/release -j "$jobs"
    ctest --test-dir build/release --output-on-failure -j "$jobs" -LE 'dosbox|freedos'
    ;;
  run)
    cmake --build build -j "$jobs" --target zentrox-sim
    exec build/tools/zentrox-sim
    ;;
  dosbox)
    cmake --build build -j "$jobs" --target dos_ZENTROX zentrox_manual
    conf=$(mktemp --suffix=.conf)
    trap 'rm -f "$conf"' EXIT
    cat >"$conf" <<CONF
[cpu]
cycles=max
[autoexec]
mount c "$PWD/build/dos"
c:
ZENTROX
CONF
    dosbox -conf "$conf"
    ;;
esac
