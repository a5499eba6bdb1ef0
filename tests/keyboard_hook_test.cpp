// keyboard_hook_test.cpp - the resident calculator on the simulated PC: installed by
// start-up, opened by the hot key that a program reads through INT 16h, and gone
// again with the program's screen and cursor given back; the read then goes on
// and hands the program the next key instead of the hot key, or the keys of the
// result that Alt-P typed.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/pc/simulated_pc.h"
#include "popup/popup.h"
#include "resident/resident.h"

namespace {

using namespace SimPc;

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ')
    s.pop_back();
  return s;
}

// A program's screen: text in rows, a cursor somewhere, a hidden cursor shape.
void DrawProgramScreen() {
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row)
    rows.push_back("Editor line " + std::to_string(row) +
                   std::string(60, static_cast<char>('a' + row % 26)));
  FillScreen(rows, 0x1E);
  Registers r{};
  r.ax = 0x0200; // cursor to column 11, row 6
  r.dx = 0x050A;
  RaiseInterrupt(0x10, r);
  r = {};
  r.ax = 0x0100;
  r.cx = 0x2020;
  RaiseInterrupt(0x10, r);
}

struct KeyRead {
  Registers Before;
  Registers After;
};

constexpr uint16_t SomeFlags = InterruptFlag | CarryFlag;
constexpr uint16_t OtherFlags = InterruptFlag | ZeroFlag | 0x0C94; // OF DF SF AF PF

// Reads one key through INT 16h with distinctive values in every register.
KeyRead ReadKey(uint8_t function, uint16_t flags = SomeFlags) {
  KeyRead read;
  read.Before = {static_cast<uint16_t>(function << 8),
                 0x1111,
                 0x2222,
                 0x3333,
                 0x4444,
                 0x5555,
                 0x6666,
                 0x7777,
                 0x8888,
                 flags};
  read.After = read.Before;
  RaiseInterrupt(KeyboardInterrupt, read.After);
  return read;
}

void ExpectOnlyAxChanged(const KeyRead& read) {
  EXPECT_EQ(read.After.bx, read.Before.bx);
  EXPECT_EQ(read.After.cx, read.Before.cx);
  EXPECT_EQ(read.After.dx, read.Before.dx);
  EXPECT_EQ(read.After.si, read.Before.si);
  EXPECT_EQ(read.After.di, read.Before.di);
  EXPECT_EQ(read.After.bp, read.Before.bp);
  EXPECT_EQ(read.After.ds, read.Before.ds);
  EXPECT_EQ(read.After.es, read.Before.es);
  EXPECT_EQ(read.After.flags, read.Before.flags);
}

std::vector<uint16_t> Typed(const std::string& text) {
  std::vector<uint16_t> keys;
  for (char c : text)
    keys.push_back(KeyOf(c));
  return keys;
}

// The machine as a read that found no key waiting saw it.
struct Moment {
  std::vector<uint16_t> Screen;
  ScreenPosition Cursor;
  uint16_t Shape;
  bool Open;
};

// Keys typed one group at a time: each time a read finds no key waiting, the
// next group, and the machine at that moment is recorded. (A key pushed at once
// would wait in the buffer, and the calculator throws away whatever waits when
// it closes.)
std::shared_ptr<std::vector<Moment>> TypeInTurn(std::vector<std::vector<uint16_t>> groups) {
  auto moments = std::make_shared<std::vector<Moment>>();
  OnKeyboardStarved([groups, moments] {
    if (moments->size() == groups.size()) return;
    moments->push_back({ScreenWords(), CursorPosition(), CursorShapeWord(), PopupActive});
    for (uint16_t key : groups[moments->size() - 1])
      PushKey(key);
  });
  return moments;
}

// A fresh machine, the calculator installed with the command tail, a program's
// screen drawn; returns that screen.
std::vector<uint16_t> InstallUnderAProgram(const char* tail) {
  ResetMachine();
  EXPECT_TRUE(RunProgram(tail, ZentroxMain).Resident);
  DrawProgramScreen();
  return ScreenWords();
}

class ResidentTest : public ::testing::Test {
protected:
  void SetUp() override { before = InstallUnderAProgram(" ns"); }
  std::vector<uint16_t> before;
};

// A read through 00h or 10h: the calculator opens on the hot key, and after ESC
// the same read, through the caller's own function, gets the next key typed.
TEST_F(ResidentTest, HotKeyOpensTheCalculatorAndTheReadGetsTheNextKey) {
  struct Case {
    uint8_t Function;
    uint16_t Flags;
  };
  const Case cases[] = {
      {0x00, SomeFlags}, {0x10, SomeFlags}, {0x00, OtherFlags}, {0x10, OtherFlags}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "function " << int(c.Function) << " flags " << c.Flags);
    before = InstallUnderAProgram(" ns");
    PushKeys({kbAltC});
    PushText("2+3\r");
    PushKeys({kbEsc, KeyOf('x')});
    auto moments = TypeInTurn({{KeyOf('y')}});
    KeyRead hot;
    RunProgram("", [&] {
      hot = ReadKey(c.Function, c.Flags);
      return 0;
    });
    EXPECT_EQ(hot.After.ax, KeyOf('y'));
    ExpectOnlyAxChanged(hot);
    // The line was evaluated inside; the key typed behind ESC was thrown away.
    Real five = RealFromInteger(5);
    EXPECT_TRUE(RegisterOf('Z') == five);
    EXPECT_EQ(KeysInBuffer() + KeysQueued(), 0);
    // Screen, cursor and shape were put back before the next key was read.
    ASSERT_EQ(moments->size(), 1u);
    const Moment& next = moments->front();
    EXPECT_EQ(next.Screen, before);
    EXPECT_EQ(next.Cursor.Column, 11);
    EXPECT_EQ(next.Cursor.Row, 6);
    EXPECT_EQ(next.Shape, 0x0607);
    EXPECT_FALSE(next.Open);
    EXPECT_EQ(ScreenWords(), before);
    // The first read and the one after the close; the calculator's own reads
    // use function 00h.
    if (c.Function == 0x10) {
      EXPECT_EQ(InterruptCount(0x60, 0x10), 2);
    }
  }
}

TEST_F(ResidentTest, TheCalculatorIsOnTheScreenWhileItReadsKeys) {
  PushKeys({kbAltC});
  PushText("2+3\r");
  std::vector<std::string> seen;
  OnKeyboardStarved([&] {
    if (seen.empty()) {
      for (int row = 1; row <= 16; ++row)
        seen.push_back(Trimmed(ScreenRow(row)).substr(37));
      PushKey(kbEsc);
    } else {
      PushKey(KeyOf('y'));
    }
  });
  RunProgram("", [&] {
    ReadKey(0x00);
    return 0;
  });
  ASSERT_EQ(seen.size(), 16u);
  EXPECT_EQ(seen[1].substr(1, 41), " ZENTROX Memory resident calculator V2.4 ");
  EXPECT_EQ(Trimmed(seen[3].substr(1, 41)), "> 2+3");
  EXPECT_EQ(Trimmed(seen[4].substr(1, 41)), " 5" + std::string(21, ' ') + "5.0000000000E+00");
  EXPECT_EQ(seen[14].substr(9, 8), "DEGREES ");
  EXPECT_EQ(ScreenWords(), before);
}

TEST_F(ResidentTest, CursorParkedBelowTheScreenGoesBackThere) {
  Registers park{};
  park.ax = 0x0200;
  park.dx = 0x1900; // row 26: the way many programs hide the cursor
  RaiseInterrupt(0x10, park);
  PushKeys({kbAltC});
  PushText("1\r");
  PushKeys({kbEsc});
  TypeInTurn({{KeyOf('y')}});
  RunProgram("", [&] {
    ReadKey(0x00);
    return 0;
  });
  EXPECT_EQ(CursorPosition().Column, 1);
  EXPECT_EQ(CursorPosition().Row, 26);
  EXPECT_EQ(ScreenWords(), before);
}

// Reads through 00h and 10h open the calculator, the key tests 01h and 11h never
// do; /E is taken and changes nothing.
TEST(ReadFunctions, ReadsOpenTheCalculatorAndKeyTestsNever) {
  struct Case {
    const char* Tail;
    uint8_t Function;
    bool Opens;
  };
  const Case cases[] = {
      {" ns", 0x00, true},     {" ns", 0x10, true},     {" ns", 0x01, false},
      {" ns", 0x11, false},    {" ns /e", 0x10, true},  {" /E ns", 0x00, true},
      {" ns /E", 0x01, false}, {" ns /E", 0x11, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Tail << " function " << int(c.Function));
    const std::vector<uint16_t> screen = InstallUnderAProgram(c.Tail);
    PushKeys({kbAltC, kbEsc});
    auto moments = TypeInTurn({{KeyOf('y')}});
    KeyRead read;
    RunProgram("", [&] {
      read = ReadKey(c.Function);
      return 0;
    });
    EXPECT_EQ(ScreenWords(), screen);
    if (c.Opens) {
      // The calculator read ESC, the read went on with the next key.
      EXPECT_EQ(read.After.ax, KeyOf('y'));
      ExpectOnlyAxChanged(read);
      EXPECT_EQ(moments->size(), 1u);
      EXPECT_EQ(KeysInBuffer() + KeysQueued(), 0);
    } else {
      // The waiting hot key reported, and both keys left waiting.
      EXPECT_EQ(read.After.ax, kbAltC);
      EXPECT_EQ(read.After.flags & ZeroFlag, 0);
      EXPECT_EQ(moments->size(), 0u);
      EXPECT_EQ(KeysInBuffer() + KeysQueued(), 2);
    }
  }
}

// A previous handler that hands back other values in every register but AX, and
// other flags, from a read: the reading program gets its own back, and the read
// after the close goes to that handler with the caller's registers again.
TEST(PreviousHandler, ReaderGetsItsOwnRegistersWhateverThePreviousHandlerReturns) {
  for (uint8_t function : {ReadKeyFunction, ExtendedReadKeyFunction}) {
    SCOPED_TRACE(::testing::Message() << "function " << int(function));
    ResetMachine();
    FarPointer bios = VectorOf(KeyboardInterrupt);
    FarPointer untidy{0x0100, 0x7000};
    auto fromReader = std::make_shared<std::vector<Registers>>();
    BindHandler(untidy, {0x9C, 0x2E, 0xFF, 0x1E}, [bios, fromReader](Registers& r) {
      if (r.bx == 0x1111) fromReader->push_back(r);
      bool read = (r.ax >> 8) == ReadKeyFunction || (r.ax >> 8) == ExtendedReadKeyFunction;
      CallHandlerAt(bios, r);
      if (read)
        r = {r.ax,   0xA1A1, 0xA2A2, 0xA3A3, 0xA4A4,
             0xA5A5, 0xA6A6, 0xA7A7, 0xA8A8, static_cast<uint16_t>(r.flags ^ (CarryFlag | 0x0894))};
    });
    SetVectorOf(KeyboardInterrupt, untidy);
    ASSERT_TRUE(RunProgram(" ns", ZentroxMain).Resident);
    DrawProgramScreen();
    const std::vector<uint16_t> screen = ScreenWords();
    PushKeys({kbAltC, kbEsc});
    TypeInTurn({{KeyOf('y')}});
    KeyRead read;
    RunProgram("", [&] {
      read = ReadKey(function);
      return 0;
    });
    EXPECT_EQ(read.After.ax, KeyOf('y'));
    ExpectOnlyAxChanged(read);
    EXPECT_EQ(ScreenWords(), screen);
    ASSERT_EQ(fromReader->size(), 2u); // the read, and its next key after the close
    for (const Registers& r : *fromReader) {
      EXPECT_EQ(r.ax >> 8, function);
      EXPECT_EQ(r.flags & ~InterruptFlag, read.Before.flags & ~InterruptFlag); // IF: the hook's
    }
  }
}

TEST_F(ResidentTest, KeyTestSeesTheWaitingKeyAndLeavesItThere) {
  PushKeys({kbAltC});
  KeyRead test;
  RunProgram("", [&] {
    test = ReadKey(0x01);
    return 0;
  });
  EXPECT_EQ(test.After.ax, kbAltC);
  EXPECT_EQ(test.After.flags & ZeroFlag, 0);
  EXPECT_EQ(test.After.flags & InterruptFlag, InterruptFlag); // the caller's own
  EXPECT_EQ(KeysInBuffer(), 1);
  EXPECT_EQ(ScreenWords(), before);

  ClearKeys();
  RunProgram("", [&] {
    test = ReadKey(0x01);
    return 0;
  });
  EXPECT_EQ(test.After.flags & ZeroFlag, ZeroFlag);
}

TEST_F(ResidentTest, ShiftStateAndOtherFunctionsComeFromThePreviousHandler) {
  SetShiftFlags(0x08);
  KeyRead shift;
  RunProgram("", [&] {
    shift = ReadKey(0x02);
    return 0;
  });
  EXPECT_EQ(shift.After.ax & 0xFF, 0x08);
  EXPECT_EQ(InterruptCount(0x60, 0x02), 1);
}

TEST_F(ResidentTest, OrdinaryKeysPassWithoutAPopup) {
  PushText("ab");
  std::vector<uint16_t> keys;
  RunProgram("", [&] {
    keys.push_back(ReadKey(0x00).After.ax);
    keys.push_back(ReadKey(0x00).After.ax);
    return 0;
  });
  EXPECT_EQ(keys, (std::vector<uint16_t>{KeyOf('a'), KeyOf('b')}));
}

TEST_F(ResidentTest, HotKeyInsideTheCalculatorOpensNoSecondOne) {
  PushKeys({kbAltC, kbAltC});
  PushText("7\r");
  PushKeys({kbEsc});
  TypeInTurn({{KeyOf('y')}});
  KeyRead hot;
  RunProgram("", [&] {
    hot = ReadKey(0x00);
    return 0;
  });
  EXPECT_EQ(hot.After.ax, KeyOf('y'));
  EXPECT_TRUE(RegisterOf('Z') == RealFromInteger(7));
  EXPECT_EQ(ScreenWords(), before);
}

// The hot key again as the first key after ESC opens the calculator again in the
// same read; registers carry over, the angle mode starts afresh.
TEST_F(ResidentTest, HotKeyTwiceInARowOpensTwiceAndTheReadGetsTheKeyAfter) {
  PushKeys({kbAltC});
  PushText("a=5\r");
  PushKeys({kbAltM, kbEsc});
  std::vector<uint16_t> second = Typed("a+1\r");
  second.insert(second.begin(), kbAltC);
  second.push_back(kbEsc);
  auto moments = TypeInTurn({second, {KeyOf('y')}});
  KeyRead read;
  RunProgram("", [&] {
    read = ReadKey(0x00);
    return 0;
  });
  EXPECT_EQ(read.After.ax, KeyOf('y'));
  ExpectOnlyAxChanged(read);
  EXPECT_TRUE(RegisterOf('A') == RealFromInteger(5));
  EXPECT_TRUE(RegisterOf('Z') == RealFromInteger(6));
  EXPECT_TRUE(SameBits(AngleFactor, DegreesFactor));
  // Each close put the screen back before the next read.
  ASSERT_EQ(moments->size(), 2u);
  for (const Moment& moment : *moments) {
    EXPECT_EQ(moment.Screen, before);
    EXPECT_FALSE(moment.Open);
  }
  EXPECT_EQ(ScreenWords(), before);
}

TEST_F(ResidentTest, UserHotKeyF1) {
  before = InstallUnderAProgram(" 59 ns");
  PushKeys({kbAltC, kbF1});
  PushText("1+1\r");
  PushKeys({kbEsc});
  TypeInTurn({{KeyOf('y')}});
  std::vector<uint16_t> keys;
  RunProgram("", [&] {
    keys.push_back(ReadKey(0x00).After.ax);
    keys.push_back(ReadKey(0x00).After.ax);
    return 0;
  });
  EXPECT_EQ(keys, (std::vector<uint16_t>{kbAltC, KeyOf('y')}));
  EXPECT_TRUE(RegisterOf('Z') == RealFromInteger(2));
}

TEST_F(ResidentTest, OverflowInsideThePopupShowsScrewedAndTheProgramGoesOn) {
  // 6 followed by 34 zeros lies beyond the guards' limit; sums of it overflow.
  PushKeys({kbAltC});
  PushText("b=6" + std::string(34, '0') + "\r");
  PushText("-b\r");
  // Z doubles with every line; the twelfth sum leaves the range of Real.
  for (int i = 0; i < 12; ++i)
    PushText("z+z\r");
  std::vector<std::string> seen;
  OnKeyboardStarved([&] {
    if (seen.empty()) {
      for (int row = 4; row <= 13; ++row)
        seen.push_back(Trimmed(ScreenRow(row).substr(38, 41)));
      PushKey(kbEsc);
    } else {
      PushKey(KeyOf('y'));
    }
  });
  KeyRead hot;
  RunProgram("", [&] {
    hot = ReadKey(0x00);
    return 0;
  });
  ASSERT_EQ(seen.size(), 10u);
  EXPECT_EQ(seen[5], "> z+z");
  EXPECT_EQ(seen[6], "SCREWED!");
  EXPECT_EQ(seen[7], "ERROR #13");
  EXPECT_EQ(seen[8], "  FLOATING POINT OVERFLOW");
  EXPECT_EQ(seen[9], ">");
  // The last good sum stays in Z.
  EXPECT_TRUE(RegisterOf('Z') < RealZero);
  // The pop-up re-entered after the fault ends as any other: the next key.
  EXPECT_EQ(hot.After.ax, KeyOf('y'));
  ExpectOnlyAxChanged(hot);
  EXPECT_EQ(ScreenWords(), before);
  EXPECT_FALSE(PopupActive);
}

// ---------------------------------------------------------------------------
// Alt-P: the result typed into the program

// What a program got from one call: AX, and for a key test whether a key
// waits (AX 0 when none does).
struct Got {
  uint8_t Function;
  uint16_t Ax;
  bool Waiting;
};

bool IsKeyTest(uint8_t function) {
  return function == 0x01 || function == 0x11;
}

// The keys of text on a US keyboard, as reads through function get them.
std::vector<Got> ReadsOf(const std::string& text, uint8_t function) {
  std::vector<Got> reads;
  for (char c : text)
    reads.push_back({function, KeyOf(c), false});
  return reads;
}

// Opens the calculator with the first call of a program, which then makes the
// calls of functions one after the other. The calculator gets the keys typed and
// closeKey (Alt-P or ESC); y is typed when the program asks for a key that
// neither the queue nor the buffer has. No call may change a register but AX
// and, for a key test, the zero flag.
std::vector<Got> RunReader(const std::string& typed, uint16_t closeKey,
                           const std::vector<uint8_t>& functions) {
  PushKeys({kbAltC});
  PushText(typed);
  PushKey(closeKey);
  TypeInTurn({{KeyOf('y')}});
  std::vector<Got> got;
  RunProgram("", [&] {
    for (uint8_t function : functions) {
      KeyRead read = ReadKey(function);
      bool waiting = IsKeyTest(function) && (read.After.flags & ZeroFlag) == 0;
      got.push_back(
          {function, IsKeyTest(function) && !waiting ? uint16_t{0} : read.After.ax, waiting});
      if (IsKeyTest(function))
        read.After.flags =
            static_cast<uint16_t>((read.After.flags & ~ZeroFlag) | (read.Before.flags & ZeroFlag));
      ExpectOnlyAxChanged(read);
    }
    return 0;
  });
  return got;
}

bool operator==(const Got& a, const Got& b) {
  return a.Function == b.Function && a.Ax == b.Ax && a.Waiting == b.Waiting;
}

std::ostream& operator<<(std::ostream& out, const Got& g) {
  return out << "{" << std::hex << int(g.Function) << "h " << g.Ax << (g.Waiting ? " waiting" : "")
             << "}";
}

// The result row's first form without its blanks, read key by key through 00h
// or 10h, then the key typed after it.
TEST_F(ResidentTest, AltPTypesTheResultIntoTheReadingProgram) {
  struct Case {
    const char* Line;
    const char* Keys;
  };
  const Case cases[] = {
      {"2^10", "1024"},
      {"-12", "-12"},
      {"3*sqrt(2)", "4.2426406871"},
      {"1/8", "0.125"},
      {"-1.23/10^14", "-0.00000000000"},
      {"10^15", "1.0000000000E+15"},
      {"-10^15", "-1.0000000000E+15"},
      {"1/10^20", "1.0000000000E-20"},
      {"b=2*3", "6"},
  };
  for (const Case& c : cases) {
    for (uint8_t function : {ReadKeyFunction, ExtendedReadKeyFunction}) {
      SCOPED_TRACE(::testing::Message() << c.Line << " function " << int(function));
      before = InstallUnderAProgram(" ns");
      std::string keys = c.Keys;
      std::vector<uint8_t> functions(keys.size() + 1, function);
      std::vector<Got> want = ReadsOf(keys + "y", function);
      EXPECT_EQ(RunReader(std::string(c.Line) + "\r", kbAltP, functions), want);
      EXPECT_EQ(ScreenWords(), before);
      EXPECT_FALSE(PopupActive);
      // The previous handler gave the hot key and y, nothing in between.
      if (function == ExtendedReadKeyFunction) {
        EXPECT_EQ(InterruptCount(0x60, function), 2);
      }
    }
  }
}

// The scan codes are those of a US keyboard's main keys.
TEST_F(ResidentTest, AltPKeysHaveTheScanCodesOfAUsKeyboard) {
  std::vector<uint16_t> ax;
  for (const Got& g : RunReader("-10^15\r", kbAltP, std::vector<uint8_t>(17, 0x00)))
    ax.push_back(g.Ax);
  EXPECT_EQ(ax, (std::vector<uint16_t>{0x0C2D, 0x0231, 0x342E, 0x0B30, 0x0B30, 0x0B30, 0x0B30,
                                       0x0B30, 0x0B30, 0x0B30, 0x0B30, 0x0B30, 0x0B30, 0x1245,
                                       0x0D2B, 0x0231, 0x0635}));
}

// Key tests between the reads see the next queued key waiting and leave it
// there, without asking the previous handler; once the queue is empty they are
// the previous handler's again.
TEST_F(ResidentTest, KeyTestsBetweenTheReadsSeeTheNextQueuedKey) {
  const std::vector<uint8_t> functions = {0x00, 0x01, 0x11, 0x10, 0x11, 0x01, 0x00, 0x11, 0x10};
  std::vector<Got> got = RunReader("-12\r", kbAltP, functions);
  const std::vector<Got> want = {
      {0x00, KeyOf('-'), false},
      {0x01, KeyOf('1'), true},
      {0x11, KeyOf('1'), true},
      {0x10, KeyOf('1'), false},
      {0x11, KeyOf('2'), true},
      {0x01, KeyOf('2'), true},
      {0x00, KeyOf('2'), false},
      // The queue is empty, and so is the buffer; the read gets y.
      {0x11, 0, false},
      {0x10, KeyOf('y'), false},
  };
  EXPECT_EQ(got, want);
  EXPECT_EQ(InterruptCount(0x60, 0x11), 1);
  EXPECT_EQ(ScreenWords(), before);
}

// Alt-P closes the calculator as ESC does: screen, cursor and shape are back and
// the keys waiting behind it are thrown away before the program gets the first
// key. Keys typed while the result is handed over wait in the buffer until its
// last key; other functions go to the previous handler meanwhile.
TEST_F(ResidentTest, AltPClosesAsEscAndKeysTypedMeanwhileComeAfterTheResult) {
  PushKeys({kbAltC});
  PushText("-3/4\r");
  PushKeys({kbAltP, KeyOf('x'), kbEsc});
  TypeInTurn({{KeyOf('y')}});
  SetShiftFlags(0x04);
  std::vector<uint16_t> keys;
  RunProgram("", [&] {
    keys.push_back(ReadKey(0x00).After.ax);
    EXPECT_EQ(ScreenWords(), before);
    EXPECT_EQ(CursorPosition().Column, 11);
    EXPECT_EQ(CursorPosition().Row, 6);
    EXPECT_EQ(CursorShapeWord(), 0x0607);
    EXPECT_EQ(KeysInBuffer() + KeysQueued(), 0);
    PushKey(KeyOf('q'));
    KeyRead test = ReadKey(0x11);
    EXPECT_EQ(test.After.ax, KeyOf('0'));
    EXPECT_EQ(test.After.flags & ZeroFlag, 0);
    EXPECT_EQ(ReadKey(0x02).After.ax & 0xFF, 0x04);
    for (int i = 0; i < 5; ++i)
      keys.push_back(ReadKey(0x10).After.ax);
    EXPECT_EQ(KeysInBuffer(), 0);
    keys.push_back(ReadKey(0x00).After.ax);
    return 0;
  });
  EXPECT_EQ(keys, Typed("-0.75qy"));
  EXPECT_EQ(InterruptCount(0x60, 0x02), 1);
}

// Only a result shown in this pop-up goes to the program: none in a fresh
// pop-up, none once a blank line cleared Z; an error, a line left unfinished and
// a fault leave the last result. Without one, Alt-P is ESC.
TEST_F(ResidentTest, AltPTypesTheLastResultOfThisPopupOrNothing) {
  struct Case {
    const char* Name;
    std::string Typed;
    const char* Keys;
  };
  std::string overflow = "b=6" + std::string(34, '0') + "\r-b\r";
  for (int i = 0; i < 12; ++i)
    overflow += "z+z\r";
  const Case cases[] = {
      {"a fresh pop-up", "", ""},
      {"Z cleared", "2+3\r\r", ""},
      {"a result cleared and a new one", "2+3\r\r4\r", "4"},
      {"an error after the result", "2+3\r1/0\r", "5"},
      {"a line being typed", "2+3\r7*8", "5"},
      {"the pop-up re-entered after a fault", overflow, "-1.2288000000E+38"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    before = InstallUnderAProgram(" ns");
    std::string keys = c.Keys;
    std::vector<uint8_t> functions(keys.size() + 1, 0x00);
    EXPECT_EQ(RunReader(c.Typed, kbAltP, functions), ReadsOf(keys + "y", 0x00));
    EXPECT_EQ(ScreenWords(), before);
  }
}

// A result of an earlier pop-up is not this one's: the hot key typed again right
// after the close opens a fresh pop-up, where Alt-P is ESC.
TEST_F(ResidentTest, AltPInTheNextPopupTypesNothing) {
  PushKeys({kbAltC});
  PushText("2+3\r");
  PushKeys({kbEsc});
  TypeInTurn({{kbAltC, kbAltP}, {KeyOf('y')}});
  KeyRead read;
  RunProgram("", [&] {
    read = ReadKey(0x00);
    return 0;
  });
  EXPECT_EQ(read.After.ax, KeyOf('y'));
  EXPECT_TRUE(RegisterOf('Z') == RealFromInteger(5));
  EXPECT_EQ(ScreenWords(), before);
}

// ZENTROX /U while keys wait in the queue: the removed calculator's queue is
// emptied, it hands out none of them, and neither does a calculator installed
// afterwards.
TEST_F(ResidentTest, RemovalDropsTheQueuedKeys) {
  PushKeys({kbAltC});
  PushText("-12\r");
  PushKeys({kbAltP});
  KeyRead first;
  RunProgram("", [&] {
    first = ReadKey(0x00);
    return 0;
  });
  ASSERT_EQ(first.After.ax, KeyOf('-'));
  ASSERT_LT(QueueNext, QueueEnd);
  EXPECT_EQ(RunProgram(" /u", ZentroxMain).ExitCode, 0);
  EXPECT_GE(QueueNext, QueueEnd);
  EXPECT_EQ(VectorOf(KeyboardInterrupt).Segment, KeyboardBiosEntry.Segment);
  EXPECT_EQ(VectorOf(KeyboardInterrupt).Offset, KeyboardBiosEntry.Offset);
  PushText("ab");
  std::vector<uint16_t> keys;
  RunProgram("", [&] {
    keys.push_back(ReadKey(0x00).After.ax);
    return 0;
  });
  ASSERT_TRUE(RunProgram(" ns", ZentroxMain).Resident);
  RunProgram("", [&] {
    KeyRead test = ReadKey(0x01);
    EXPECT_EQ(test.After.ax, KeyOf('b'));
    keys.push_back(ReadKey(0x00).After.ax);
    return 0;
  });
  EXPECT_EQ(keys, Typed("ab"));
}

} // namespace
