#!/usr/bin/env bash
# install-deps.sh - installs the Debian packages the build and the tests need,
# once; does nothing when everything is already there.
set -euo pipefail

need=()
have() { command -v "$1" >/dev/null 2>&1; }
have g++ || need+=(g++)
have cmake || need+=(cmake)
have make || need+=(make)
have python3 || need+=(python3)
have dosbox || need+=(dosbox)
have nasm || need+=(nasm)
have tmux || need+=(tmux)
# FreeDOS under QEMU (tests/freedos): the PC with its BIOS, and the disk tools.
have qemu-system-i386 || need+=(qemu-system-x86)
have mcopy || need+=(mtools)
# The 32-bit C headers that g++ -m16 reads for the DOS build.
[ -f /usr/include/x86_64-linux-gnu/gnu/stubs-32.h ] || need+=(libc6-dev-i386)
have clang++ || need+=(clang)
have clang-format || need+=(clang-format)
have zip || need+=(zip)
have unzip || need+=(unzip)
# GNU MPFR: the oracle of the maths tests.
[ -f /usr/include/mpfr.h ] || need+=(libmpfr-dev)
# GNU MP: the exact decimal values of the number forms' fuzzer.
[ -n "$(ls /usr/include/gmp.h /usr/include/*/gmp.h 2>/dev/null)" ] || need+=(libgmp-dev)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/ncursesw/ncurses.h ] || [ -f /usr/include/ncurses.h ] || need+=(libncurses-dev)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
  need+=(libclang-rt-14-dev)

if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  echo "Installing: ${need[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi
