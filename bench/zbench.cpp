// zbench.cpp - ZBENCH.COM, the engine's instruction benchmark, and its host twin
// zentrox-bench. Both read a file of commands, one a line:
//
//   B FILE          each line of FILE evaluated as ENTER evaluates it (the batch
//                   evaluators' rules for "#mode", comments, long and blank
//                   lines); per line the result's bytes in hex, exponent byte
//                   first, or the error: the proof that a change kept every bit
//   S LINE          evaluates LINE once, unmeasured (to set registers)
//   E R             R empty measurements: what reading the clock costs
//   C R             R runs of a loop of 10,000 LOOP instructions (DOS)
//   L R LINE        R evaluations of LINE: preparation and reduction
//   F R WORD LINE   R calls of the function WORD on the value of LINE
//   O R A op B      R reductions of the group (A op B), A and B registers
//   D R LINE        R displays of the value of LINE: both number forms
//   P R NAME        R calls of a step of the fixed-point arithmetic at the
//                   first pass's precision: MUL, DIV, SQRT, SMALL (a division
//                   by a limb), SHIFT (by 17 bits), ADD, ROUND (the rounding
//                   test and the rounding)
//   W WORD N SEED LO HI
//                   WORD on N random arguments with exponent bytes LO..HI (a
//                   negative LO: either sign): the slowest and the second passes
//
// and write a line per measurement: the command, then the sum, the least and the
// greatest of the R clock counts, and how many of the calls took the second
// pass. The clock (DOS) is PIT channel 0 in mode 2 with the BIOS tick above it,
// 1,193,182 counts a second of the machine's time; bench/instruction_bench.py
// turns counts into instructions. On the host the clock reads 0.
#include <cstdint>

#include "engine/engine.h"
#include "engine/fault.h"
#include "engine/fixed_point.h"
#include "engine/language.h"
#include "engine/real_text.h"
#include "platform/decimal_text.h"
#include "platform/platform.h"

namespace {

// ---------------------------------------------------------------------------
// The clock

#if defined(ZENTROX_DOS)
constexpr uint16_t BiosDataSegment = 0x40;
constexpr uint16_t BiosTickOffset = 0x6C;

// Channel 0 counting down from 65536 by one a count, the BIOS tick's interrupt
// at each wrap (mode 2 in place of the BIOS's mode 3, which counts by two).
void StartClock() {
  asm volatile("movb $0x34, %%al\n\t"
               "outb %%al, $0x43\n\t"
               "xorb %%al, %%al\n\t"
               "outb %%al, $0x40\n\t"
               "outb %%al, $0x40"
               :
               :
               : "eax");
}

void StopClock() {
  asm volatile("movb $0x36, %%al\n\t"
               "outb %%al, $0x43\n\t"
               "xorb %%al, %%al\n\t"
               "outb %%al, $0x40\n\t"
               "outb %%al, $0x40"
               :
               :
               : "eax");
}

uint16_t CounterValue() {
  uint16_t count;
  asm volatile("xorb %%al, %%al\n\t"
               "outb %%al, $0x43\n\t"
               "inb $0x40, %%al\n\t"
               "movb %%al, %%ah\n\t"
               "inb $0x40, %%al\n\t"
               "xchgb %%al, %%ah"
               : "=a"(count));
  return count;
}

// Counts since the clock started, modulo 2^32. With interrupts enabled the tick
// is served the moment the counter wraps, so a tick that is the same before and
// after the counter was read belongs to it.
uint32_t ReadClock() {
  for (;;) {
    uint16_t before = ReadFarWord(BiosDataSegment, BiosTickOffset);
    uint16_t count = CounterValue();
    uint16_t after = ReadFarWord(BiosDataSegment, BiosTickOffset);
    if (before == after) return uint32_t(after) << 16 | uint16_t(0u - count);
  }
}

void CalibrationLoop() {
  asm volatile("movl $10000, %%ecx\n"
               "1:\n\t"
               "loopl 1b"
               :
               :
               : "ecx");
}
#else
void StartClock() {}
void StopClock() {}
uint32_t ReadClock() {
  return 0;
}
void CalibrationLoop() {}
#endif

// ---------------------------------------------------------------------------
// Output

void Write(const char* text, int length) {
  WriteStandardOutput(text, length);
}

void Write(const char* text) {
  int length = 0;
  while (text[length] != '\0')
    ++length;
  Write(text, length);
}

void WriteNumber(uint32_t value) {
  char digits[DecimalTextCapacity];
  // Above 2^31 as two parts: DecimalText takes a signed value.
  if (value >= 1000000000u) {
    WriteNumber(value / 1000000000u);
    value %= 1000000000u;
    int count = DecimalText(static_cast<int32_t>(value), digits);
    for (int i = count; i < 9; ++i)
      Write("0");
    Write(digits + DecimalTextCapacity - count, count);
    return;
  }
  int count = DecimalText(static_cast<int32_t>(value), digits);
  Write(digits + DecimalTextCapacity - count, count);
}

void WriteHex(const Real& x) {
  char text[12];
  for (int i = 0; i < 6; ++i) {
    uint8_t b = x.Bytes[i == 0 ? 0 : 6 - i];
    text[2 * i] = "0123456789ABCDEF"[b >> 4];
    text[2 * i + 1] = "0123456789ABCDEF"[b & 15];
  }
  Write(text, 12);
}

// ---------------------------------------------------------------------------
// Evaluation as ENTER does it, a run-time error caught

constexpr int LineRoom = 128;

// 0 and the result in Z (and the target register), or the error code; a run-time
// error as 1000 + its code. A blank line sets Z to 0.
uint16_t Evaluated(const char* line, int length) {
  uint16_t outcome = 0;
  RunTrapped(
      [&] {
        ErrorCode = 0;
        bool evaluated = EvaluateLine(line, length);
        outcome = ErrorCode;
        ErrorCode = 0;
        if (evaluated && outcome == 0) StoreResult();
      },
      [&] {
        outcome = static_cast<uint16_t>(1000 + RunErrorCode);
        RunErrorCode = 0;
      });
  return outcome;
}

// The value of a line: its result, or 0 when it has none.
Real ValueOf(const char* line, int length) {
  if (length > 0 && line[0] == '#') { // bytes in hex, as WriteHex writes them
    Real x = RealZero;
    for (int i = 0; i < 12 && i + 1 < length; ++i) {
      char c = line[i + 1];
      int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
      int byte = i / 2 == 0 ? 0 : 6 - i / 2;
      x.Bytes[byte] = static_cast<uint8_t>(x.Bytes[byte] << 4 | digit);
    }
    return x;
  }
  return Evaluated(line, length) == 0 ? RegisterOf('Z') : RealZero;
}

// ---------------------------------------------------------------------------
// Reading the command file

char Line[LineRoom];
int LineLength = 0;

bool SameText(const char* a, int length, const char* b) {
  for (int i = 0; i < length; ++i)
    if (b[i] == '\0' || ((a[i] | 0x20) != (b[i] | 0x20))) return false;
  return b[length] == '\0';
}

// The words of a command line: Next gives the next word, Rest the text after the
// words taken.
struct Words {
  int At = 0;
  const char* Next(int& length) {
    while (At < LineLength && Line[At] == ' ')
      ++At;
    int start = At;
    while (At < LineLength && Line[At] != ' ')
      ++At;
    length = At - start;
    return Line + start;
  }
  int32_t Number() {
    int length;
    const char* word = Next(length);
    bool negative = length > 0 && word[0] == '-';
    int32_t value = 0;
    for (int i = negative ? 1 : 0; i < length; ++i)
      value = value * 10 + (word[i] - '0');
    return negative ? -value : value;
  }
  const char* Rest(int& length) {
    while (At < LineLength && Line[At] == ' ')
      ++At;
    length = LineLength - At;
    return Line + At;
  }
};

// ---------------------------------------------------------------------------
// Measurements

struct Tally {
  uint32_t Sum = 0, Least = 0xFFFFFFFFu, Greatest = 0, SecondPasses = 0;
  void Add(uint32_t counts) {
    Sum += counts;
    if (counts < Least) Least = counts;
    if (counts > Greatest) Greatest = counts;
  }
};

void Report(const Tally& t) {
  Write(Line, LineLength);
  Write(" :");
  const uint32_t figures[] = {t.Sum, t.Least, t.Greatest, t.SecondPasses};
  for (uint32_t v : figures) {
    Write(" ");
    WriteNumber(v);
  }
  Write(LineEnd);
}

// FractionLimbs stays as the last evaluation of a function of Real left it.
bool TookSecondPass() {
  bool second = FractionLimbs == MaxFractionLimbs;
  FractionLimbs = FirstFractionLimbs;
  return second;
}

// The function word (its table entry), or null.
const FunctionWord* WordNamed(const char* name, int length) {
  for (const FunctionWord& word : FunctionTable)
    if (SameText(name, length, word.Word)) return &word;
  return nullptr;
}

// The counts of one function call through the function step, as the reducer
// makes it: the slot's code behind the word in WorkString.
uint32_t TimeFunction(const FunctionWord& word, const Real& x, bool& second) {
  ResetSlots();
  uint8_t code = NewSlotHolding(x);
  WorkString.Assign(word.Word, word.Length);
  WorkString.Append(static_cast<char>(code));
  FractionLimbs = FirstFractionLimbs;
  uint32_t counts = 0;
  RunTrapped(
      [&] {
        ErrorCode = 0;
        uint32_t start = ReadClock();
        ApplyFunctionWord(static_cast<uint16_t>(word.Length + 1));
        counts = ReadClock() - start;
      },
      [&] { RunErrorCode = 0; });
  ErrorCode = 0;
  second = TookSecondPass();
  return counts;
}

// The group (a op b) reduced from its coded form.
uint32_t TimeOperator(const Real& a, char op, const Real& b) {
  ResetSlots();
  WorkString.Clear();
  WorkString.Append('(');
  WorkString.Append(static_cast<char>(NewSlotHolding(a)));
  WorkString.Append(op);
  WorkString.Append(static_cast<char>(NewSlotHolding(b)));
  WorkString.Append(')');
  uint32_t counts = 0;
  RunTrapped(
      [&] {
        ErrorCode = 0;
        uint32_t start = ReadClock();
        ReduceExpression();
        counts = ReadClock() - start;
      },
      [&] { RunErrorCode = 0; });
  ErrorCode = 0;
  return counts;
}

// A step of the fixed-point arithmetic on numbers near 1/3 and 3/4.
uint32_t TimePrimitive(const char* name, int length) {
  FractionLimbs = FirstFractionLimbs;
  int n = FixedLimbs();
  for (int i = 0; i < n; ++i) {
    Argument[i] = Limb(0x5555 + i);
    Auxiliary[i] = Limb(0xC000 - 3 * i);
  }
  Argument[n - 1] = 0;
  Auxiliary[n - 1] = 0;
  ResultNegative = false;
  ResultScale = 0;
  CopyFixed(ResultValue, Argument);
  constexpr const char* Names[] = {"mul", "div", "sqrt", "small", "shift", "add", "round"};
  int step = 0;
  while (step < 7 && !SameText(name, length, Names[step]))
    ++step;
  uint32_t start = ReadClock();
  switch (step) {
  case 0:
    MultiplyFixed(Power, Argument, Auxiliary);
    break;
  case 1:
    DivideFixed(Power, Argument, Auxiliary);
    break;
  case 2:
    SquareRootFixed(Power, Auxiliary);
    break;
  case 3:
    DivideSmall(Argument, n, 42);
    break;
  case 4:
    ShiftFixed(Argument, 17);
    break;
  case 5:
    AddFixed(Argument, Auxiliary);
    break;
  case 6:
    if (ResultRoundsAlike()) RoundedResult();
    break;
  }
  return ReadClock() - start;
}

uint32_t TimeDisplay(const Real& x) {
  char fixed[MaxFixedWidth];
  char scientific[ScientificWidth];
  uint32_t start = ReadClock();
  int decimals = ResultDecimals(x);
  if (decimals < 0)
    FormatScientific(x, scientific);
  else
    FormatFixed(x, decimals, fixed);
  FormatScientific(x, scientific);
  return ReadClock() - start;
}

uint32_t State = 1;

// A linear congruential generator; its upper bits are the random ones.
uint32_t NextRandom() {
  State = State * 1664525u + 1013904223u;
  return State >> 8 ^ State << 24;
}

void Search(const FunctionWord& word, int32_t count, uint32_t seed, int32_t lowest,
            int32_t highest) {
  State = seed != 0 ? seed : 1;
  bool eitherSign = lowest < 0;
  if (lowest < 0) lowest = -lowest;
  Tally t;
  Real slowest = RealZero;
  for (int32_t i = 0; i < count; ++i) {
    Real x;
    uint32_t r = NextRandom();
    x.Bytes[0] = static_cast<uint8_t>(lowest + r % uint32_t(highest - lowest + 1));
    r = NextRandom();
    for (int b = 1; b <= 4; ++b)
      x.Bytes[b] = static_cast<uint8_t>(r >> (8 * (b - 1)));
    x.Bytes[5] = static_cast<uint8_t>(NextRandom());
    if (!eitherSign) x.Bytes[5] &= 0x7F;
    bool second;
    uint32_t counts = TimeFunction(word, x, second);
    if (counts > t.Greatest) slowest = x;
    t.Add(counts);
    if (second) {
      ++t.SecondPasses;
      Write("  second pass #");
      WriteHex(x);
      Write(LineEnd);
    }
  }
  Write("  slowest #");
  WriteHex(slowest);
  Write(LineEnd);
  Report(t);
}

// ---------------------------------------------------------------------------
// The proof of the bits: every line of a file as ENTER takes it

void WriteOutcome(uint16_t outcome) {
  if (outcome == 0) {
    WriteHex(RegisterOf('Z'));
  } else {
    Write("E");
    WriteNumber(outcome);
  }
  Write(LineEnd);
}

void TakeBitsLine(const char* line, int length) {
  if (length > 0 && line[length - 1] == '\r') --length;
  if (length > 0 && line[0] == '#') {
    if (length > 5 && SameText(line, 5, "#mode") && line[5] == ' ') {
      int start = 5;
      while (start < length && line[start] == ' ')
        ++start;
      int end = length;
      while (end > start && line[end - 1] == ' ')
        --end;
      for (const AngleMode& mode : AngleModes) {
        int n = 0;
        while (n < AngleModeNameLength && mode.Name[n] != ' ')
          ++n;
        char name[AngleModeNameLength + 1];
        for (int i = 0; i < n; ++i)
          name[i] = static_cast<char>(mode.Name[i] | 0x20);
        name[n] = '\0';
        if (end - start == n && SameText(line + start, n, name)) AngleFactor = mode.Factor;
      }
    }
    return;
  }
  if (length > TypedCapacity) { // the batch evaluators skip it
    Write("long");
    Write(LineEnd);
    return;
  }
  while (length > 0 && line[length - 1] == ' ')
    --length;
  if (length == 0) {
    RegisterOf('Z') = RealZero;
    Write("blank");
    Write(LineEnd);
    return;
  }
  WriteOutcome(Evaluated(line, length));
}

// Calls take(line, length) for every line of the file; false when it cannot be read.
template <typename Take> bool ForEachLine(const char* name, Take take) {
  int handle = OpenInputFile(name);
  if (handle < 0) return false;
  char Buffer[512];
  char line[LineRoom];
  int length = 0;
  for (;;) {
    int count = ReadInput(handle, Buffer, sizeof Buffer);
    if (count <= 0) break;
    for (int i = 0; i < count; ++i) {
      if (Buffer[i] == '\n') {
        take(line, length);
        length = 0;
      } else if (length < LineRoom) {
        line[length++] = Buffer[i];
      }
    }
  }
  if (length > 0) take(line, length);
  CloseInputFile(handle);
  return true;
}

void Bits(const char* name, int length) {
  char file[LineRoom + 1];
  for (int i = 0; i < length; ++i)
    file[i] = name[i];
  file[length] = '\0';
  ClearRegisters();
  AngleFactor = DegreesFactor;
  if (!ForEachLine(file, TakeBitsLine)) Write("cannot read the file");
  Write(LineEnd);
}

void TakeCommand() {
  Words w;
  int length;
  const char* command = w.Next(length);
  if (length != 1) return; // a comment, or nothing
  char c = static_cast<char>(command[0] | 0x20);
  if (c == 'b') {
    const char* name = w.Rest(length);
    Bits(name, length);
    return;
  }
  if (c == 's') {
    const char* text = w.Rest(length);
    Evaluated(text, length);
    return;
  }
  if (c == 'w') {
    const char* name = w.Next(length);
    const FunctionWord* word = WordNamed(name, length);
    int32_t count = w.Number();
    uint32_t seed = static_cast<uint32_t>(w.Number());
    int32_t lowest = w.Number();
    int32_t highest = w.Number();
    if (word != nullptr) Search(*word, count, seed, lowest, highest);
    return;
  }
  int32_t repeat = w.Number();
  Tally t;
  const FunctionWord* word = nullptr;
  char op = 0;
  Real a = RealZero, b = RealZero;
  if (c == 'f') {
    const char* name = w.Next(length);
    word = WordNamed(name, length);
    if (word == nullptr) return;
  }
  if (c == 'o') {
    a = RegisterOf(static_cast<char>(w.Next(length)[0] & ~0x20));
    op = w.Next(length)[0];
    b = RegisterOf(static_cast<char>(w.Next(length)[0] & ~0x20));
  }
  const char* text = w.Rest(length);
  Real x = RealZero;
  if (c == 'f' || c == 'd') x = ValueOf(text, length);
  if (c == 'p') {
    for (int32_t i = 0; i < repeat; ++i)
      t.Add(TimePrimitive(text, length));
    Report(t);
    return;
  }
  for (int32_t i = 0; i < repeat; ++i) {
    uint32_t start = 0;
    switch (c) {
    case 'e':
      start = ReadClock();
      t.Add(ReadClock() - start);
      break;
    case 'c':
      start = ReadClock();
      CalibrationLoop();
      t.Add(ReadClock() - start);
      break;
    case 'l': {
      start = ReadClock();
      Evaluated(text, length);
      t.Add(ReadClock() - start);
      TookSecondPass();
      break;
    }
    case 'f': {
      bool second;
      t.Add(TimeFunction(*word, x, second));
      if (second) ++t.SecondPasses;
      break;
    }
    case 'o':
      t.Add(TimeOperator(a, op, b));
      break;
    case 'd':
      t.Add(TimeDisplay(x));
      break;
    default:
      return;
    }
  }
  Report(t);
}

// The commands of the file name; false when it cannot be read.
bool RunCommands(const char* name) {
  ClearRegisters();
  ErrorCode = 0;
  RunErrorCode = 0;
  ComputeRangeLimit();
  AngleFactor = DegreesFactor;
  StartClock();
  bool read = ForEachLine(name, [](const char* line, int n) {
    LineLength = n > 0 && line[n - 1] == '\r' ? n - 1 : n;
    for (int i = 0; i < LineLength; ++i)
      Line[i] = line[i];
    TakeCommand();
  });
  StopClock();
  if (!read) {
    Write("usage: ZBENCH FILE, a file of commands (bench/zbench.cpp)");
    Write(LineEnd);
  }
  return read;
}

} // namespace

#if defined(ZENTROX_DOS)
int ZentroxMain() {
  char name[LineRoom];
  int length = ParameterText(1, name, LineRoom - 1);
  name[length] = '\0';
  return RunCommands(name) ? 0 : 1;
}
#else
int main(int argc, char** argv) {
  return RunCommands(argc > 1 ? argv[1] : "") ? 0 : 1;
}
#endif
