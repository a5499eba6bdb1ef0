// raise_check.cpp - RaiseInterrupt with every register: two handlers of our own
// on two vectors each change every register in their own way and flip flags;
// the program checks what came back and prints OK or the differences.
#include "tests/dos/check_output.h"

extern "C" const uint8_t AddingHandler[];
extern "C" const uint8_t SwappingHandler[];

// Interrupt handlers: the one adds 1 to 7 to AX..BP, swaps DS and ES and sets
// CF and OF in the flags it returns; the other swaps AX with DX, BX with CX and
// SI with DI, clears CF and OF and sets ZF.
asm(R"(
        .section .text.AddingHandler, "ax"
AddingHandler:
        addw    $1, %ax
        addw    $2, %bx
        addw    $3, %cx
        addw    $4, %dx
        addw    $5, %si
        addw    $6, %di
        addw    $7, %bp
        pushw   %ds
        pushw   %es
        popw    %ds
        popw    %es
        pushw   %bp
        movw    %sp, %bp
        orw     $0x0801, 6(%bp)
        popw    %bp
        iretw
SwappingHandler:
        xchgw   %ax, %dx
        xchgw   %bx, %cx
        xchgw   %si, %di
        pushw   %bp
        movw    %sp, %bp
        andw    $0xF7FE, 6(%bp)
        orw     $0x0040, 6(%bp)
        popw    %bp
        iretw
        .text
)");

namespace {

constexpr uint8_t FirstVector = 0x66;
constexpr uint8_t SecondVector = 0x67;

uint16_t CodeSegment() {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

int Failures = 0;

void Expect(const char* name, uint16_t got, uint16_t want) {
  if (got == want) return;
  ++Failures;
  check::Text(name);
  check::Text(" ");
  check::Hex(got, 4);
  check::Text(" want ");
  check::Hex(want, 4);
  check::LineEnd();
}

void ExpectRegisters(const char* handler, const Registers& got, const Registers& want) {
  const char* const names[] = {"AX", "BX", "CX", "DX", "SI", "DI", "BP", "DS", "ES"};
  const uint16_t gotWords[] = {got.ax, got.bx, got.cx, got.dx, got.si,
                               got.di, got.bp, got.ds, got.es};
  const uint16_t wantWords[] = {want.ax, want.bx, want.cx, want.dx, want.si,
                                want.di, want.bp, want.ds, want.es};
  for (int i = 0; i < 9; ++i) {
    if (gotWords[i] == wantWords[i]) continue;
    check::Text(handler);
    check::Text(" ");
    Expect(names[i], gotWords[i], wantWords[i]);
  }
}

Registers Start() {
  Registers r = {};
  r.ax = 0x1111;
  r.bx = 0x2222;
  r.cx = 0x3333;
  r.dx = 0x4444;
  r.si = 0x5555;
  r.di = 0x6666;
  r.bp = 0x7777;
  r.ds = 0xB800;
  r.es = 0x0040;
  return r;
}

} // namespace

int ZentroxMain() {
  FarPointer first = GetVector(FirstVector);
  FarPointer second = GetVector(SecondVector);
  uint16_t cs = CodeSegment();
  SetVector(FirstVector,
            FarPointer{static_cast<uint16_t>(reinterpret_cast<uintptr_t>(AddingHandler)), cs});
  SetVector(SecondVector,
            FarPointer{static_cast<uint16_t>(reinterpret_cast<uintptr_t>(SwappingHandler)), cs});

  Registers r = Start();
  RaiseInterrupt(FirstVector, r);
  ExpectRegisters(
      "adding", r,
      Registers{0x1112, 0x2224, 0x3336, 0x4448, 0x555A, 0x666C, 0x777E, 0x0040, 0xB800, 0});
  Expect("adding CF OF", static_cast<uint16_t>(r.flags & 0x0801), 0x0801);

  r = Start();
  RaiseInterrupt(SecondVector, r);
  ExpectRegisters(
      "swapping", r,
      Registers{0x4444, 0x3333, 0x2222, 0x1111, 0x6666, 0x5555, 0x7777, 0xB800, 0x0040, 0});
  Expect("swapping CF OF ZF", static_cast<uint16_t>(r.flags & 0x0841), ZeroFlag);

  SetVector(FirstVector, first);
  SetVector(SecondVector, second);
  FarPointer back = GetVector(FirstVector);
  Expect("vector", back.Offset, first.Offset);
  if (Failures == 0) check::Text("OK\r\n");
  return Failures;
}
