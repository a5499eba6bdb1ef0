// keyboard_hook_test.cpp - the resident calculator on the simulated PC: installed by
// start-up, opened by the hot key that a program reads through INT 16h, and gone
// again with the program's screen, cursor and key given back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/pc/simulated_pc.h"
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

// Reads one key through INT 16h with distinctive values in every register.
KeyRead ReadKey(uint8_t function) {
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
                 static_cast<uint16_t>(InterruptFlag | CarryFlag)};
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

class ResidentTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetMachine();
    ASSERT_TRUE(RunProgram(" ns", ZentroxMain).Resident);
    DrawProgramScreen();
    before = ScreenWords();
  }
  std::vector<uint16_t> before;
};

TEST_F(ResidentTest, HotKeyOpensTheCalculatorAndEscGivesEverythingBack) {
  PushKeys({kbAltC});
  PushText("2+3\r");
  PushKeys({kbEsc, KeyOf('x')});
  std::string resultRow;
  std::string title;
  OnKeyboardStarved([] {});
  KeyRead hot;
  RunProgram("", [&] {
    hot = ReadKey(0x00);
    return 0;
  });
  EXPECT_EQ(hot.After.ax, kbAltC);
  ExpectOnlyAxChanged(hot);
  EXPECT_EQ(ScreenWords(), before);
  EXPECT_EQ(CursorPosition().Column, 11);
  EXPECT_EQ(CursorPosition().Row, 6);
  EXPECT_EQ(CursorShapeWord(), 0x0607);
  EXPECT_FALSE(PopupActive);
  // The line was evaluated inside; the key typed behind ESC was thrown away.
  EXPECT_EQ(KeysInBuffer() + KeysQueued(), 0);
  Real five = RealFromInteger(5);
  EXPECT_TRUE(RegisterOf('Z') == five);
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
  RunProgram("", [&] {
    ReadKey(0x00);
    return 0;
  });
  EXPECT_EQ(CursorPosition().Column, 1);
  EXPECT_EQ(CursorPosition().Row, 26);
  EXPECT_EQ(ScreenWords(), before);
}

TEST_F(ResidentTest, ExtendedReadPassesTheHotKeyWithoutAPopup) {
  PushKeys({kbAltC});
  KeyRead read;
  RunProgram("", [&] {
    read = ReadKey(0x10);
    return 0;
  });
  EXPECT_EQ(read.After.ax, kbAltC);
  EXPECT_EQ(ScreenWords(), before);
}

// Installed with /E: reads through 10h open the calculator as 00h reads do; the
// key tests 01h and 11h never do.
TEST(ExtendedSwitch, ExtendedReadOpensTheCalculatorOnlyWithTheSwitch) {
  struct Case {
    const char* Tail;
    uint8_t Function;
    bool Opens;
  };
  const Case cases[] = {
      {" ns /e", 0x10, true},  {" /E ns", 0x00, true}, {" ns /E", 0x01, false},
      {" ns /E", 0x11, false}, {" ns", 0x10, false},   {" ns", 0x11, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Tail << " function " << int(c.Function));
    ResetMachine();
    ASSERT_TRUE(RunProgram(c.Tail, ZentroxMain).Resident);
    DrawProgramScreen();
    const std::vector<uint16_t> screen = ScreenWords();
    PushKeys({kbAltC, kbEsc});
    KeyRead read;
    RunProgram("", [&] {
      read = ReadKey(c.Function);
      return 0;
    });
    EXPECT_EQ(read.After.ax, kbAltC);
    EXPECT_EQ(ScreenWords(), screen);
    // An opened calculator read ESC; a key test leaves both keys waiting.
    bool test = c.Function == 0x01 || c.Function == 0x11;
    EXPECT_EQ(KeysInBuffer() + KeysQueued(), test ? 2 : c.Opens ? 0 : 1);
    if (c.Opens) {
      ExpectOnlyAxChanged(read);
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
  KeyRead hot;
  RunProgram("", [&] {
    hot = ReadKey(0x00);
    return 0;
  });
  EXPECT_EQ(hot.After.ax, kbAltC);
  EXPECT_TRUE(RegisterOf('Z') == RealFromInteger(7));
  EXPECT_EQ(ScreenWords(), before);
}

TEST_F(ResidentTest, RegistersSurviveFromOnePopupToTheNextButTheModeDoesNot) {
  PushKeys({kbAltC});
  PushText("a=5\r");
  PushKeys({kbAltM, kbEsc});
  // Keys behind ESC are thrown away: the second pop-up's keys come later.
  bool second = false;
  OnKeyboardStarved([&] {
    if (second) return;
    second = true;
    PushKeys({kbAltC});
    PushText("a+1\r");
    PushKeys({kbEsc});
  });
  RunProgram("", [&] {
    ReadKey(0x00);
    ReadKey(0x00);
    return 0;
  });
  EXPECT_TRUE(RegisterOf('A') == RealFromInteger(5));
  EXPECT_TRUE(RegisterOf('Z') == RealFromInteger(6));
  EXPECT_TRUE(SameBits(AngleFactor, DegreesFactor));
}

TEST_F(ResidentTest, UserHotKeyF1) {
  ResetMachine();
  ASSERT_TRUE(RunProgram(" 59 ns", ZentroxMain).Resident);
  DrawProgramScreen();
  before = ScreenWords();
  PushKeys({kbAltC, kbF1});
  PushText("1+1\r");
  PushKeys({kbEsc});
  std::vector<uint16_t> keys;
  RunProgram("", [&] {
    keys.push_back(ReadKey(0x00).After.ax);
    keys.push_back(ReadKey(0x00).After.ax);
    return 0;
  });
  EXPECT_EQ(keys, (std::vector<uint16_t>{kbAltC, kbF1}));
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
  EXPECT_EQ(hot.After.ax, kbAltC);
  ExpectOnlyAxChanged(hot);
  EXPECT_EQ(ScreenWords(), before);
  EXPECT_FALSE(PopupActive);
}

} // namespace
