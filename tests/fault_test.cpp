// fault_test.cpp - recovery from run-time errors inside the calculator: an
// overflow becomes error 13 of a re-entered pop-up, any number of times without
// the stack growing; any other run-time error gets the fatal lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "popup/fault_handler.h"
#include "popup_screen.h"

namespace {

using namespace PopupTesting;
using SimPc::kbAltM;
using SimPc::kbEnter;
using SimPc::kbEsc;
using SimPc::kbF1;
using SimPc::kbUp;

// The most negative Real: Z+Z overflows inside the guard of "+".
constexpr Real MostNegative = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

// The interior after the fatal lines, in a window cleared first.
const std::string FatalInterior = Join(
    {"A fatal error has occurred.", "Please report to Halvorn", "", "", "", "", "", "", "", ""});

class Fault : public PopupTest {
protected:
  void SetUp() override {
    PopupTest::SetUp();
    RegisterOf('Z') = MostNegative;
    RegisterOf('M') = MostNegative;
  }

  // After the pop-up, whichever way it ended.
  static void ExpectClosedCleanly() {
    EXPECT_EQ(FaultTrapInForce, nullptr);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_EQ(RunErrorCode, 0);
    EXPECT_FALSE(KeyWaiting());
    MoveCursor(80, 25); // the console window is the whole screen
    EXPECT_EQ(SimPc::CursorPosition().Column, 80);
    EXPECT_EQ(SimPc::CursorPosition().Row, 25);
  }
};

TEST_F(Fault, AnOverflowShowsScrewedThenError13AndAFreshPrompt) {
  auto snaps = RunPopup(KeyScript() << "z+z" << kbEnter << Snap << kbEsc);
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_EQ(Join(snaps[0].Interior), Join({
                                         "> z+z",
                                         "SCREWED!",
                                         "ERROR #13",
                                         "  FLOATING POINT OVERFLOW",
                                         ">",
                                         "",
                                         "",
                                         "",
                                         "",
                                         "",
                                     }));
  EXPECT_EQ(ColoursOf(39, 5, 63, 7), Join({
                                         "gggggggg.................",
                                         "rrrrrrrrr................",
                                         "rrrrrrrrrrrrrrrrrrrrrrrrr",
                                     }));
  EXPECT_EQ(snaps[0].Cursor.Column, 41);
  EXPECT_EQ(snaps[0].Cursor.Row, 8);
  // The failed line changed no register.
  EXPECT_TRUE(SameBits(RegisterOf('Z'), MostNegative));
  ExpectClosedCleanly();
}

TEST_F(Fault, TheReenteredPopupKeepsTheModeButNotTheHistory) {
  auto snaps = RunPopup(KeyScript() << kbAltM << "z+z" << kbEnter << kbUp << Snap << kbEsc);
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_EQ(TextOf(47, 15, 54, 15), "RADIANS ");
  EXPECT_EQ(AngleFactor, RealOne);
  EXPECT_EQ(snaps[0].Field, ""); // UP-ARROW recalls the empty history
  ExpectClosedCleanly();
}

TEST_F(Fault, TwoFaultsInARowEachShowTheirError) {
  auto snaps = RunPopup(KeyScript()
                        << "z+z" << kbEnter << "2" << kbEnter << "m+m" << kbEnter << Snap << kbEsc);
  ASSERT_EQ(snaps.size(), 1u);
  // Eleven rows: the first scrolled away.
  EXPECT_EQ(Join(snaps[0].Interior), Join({
                                         "SCREWED!",
                                         "ERROR #13",
                                         "  FLOATING POINT OVERFLOW",
                                         "> 2",
                                         ResultRow("2", "2.0000000000E+00"),
                                         "> m+m",
                                         "SCREWED!",
                                         "ERROR #13",
                                         "  FLOATING POINT OVERFLOW",
                                         ">",
                                     }));
  ExpectClosedCleanly();
}

TEST_F(Fault, EveryLaterPopupRecoversLikeTheFirst) {
  for (int popup = 1; popup <= 3; ++popup) {
    SCOPED_TRACE(popup);
    auto snaps = RunPopup(KeyScript() << "z+z" << kbEnter << Snap << kbEsc);
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].Interior[1], "SCREWED!");
    EXPECT_EQ(snaps[0].Interior[2], "ERROR #13");
    EXPECT_EQ(TextOf(47, 15, 54, 15), "DEGREES ");
    ExpectClosedCleanly();
  }
}

TEST_F(Fault, AThousandFaultsInOnePopupDoNotGrowTheStack) {
  constexpr int Faults = 1000;
  std::vector<uintptr_t> depths;
  int lines = 0;
  SimPc::OnKeyboardStarved([&] {
    volatile char marker = 0;
    depths.push_back(reinterpret_cast<uintptr_t>(&marker));
    if (lines++ < Faults) {
      SimPc::PushText("z+z\r");
    } else {
      SimPc::PushKey(kbEsc);
    }
  });
  CalcPopup();
  SimPc::OnKeyboardStarved(nullptr);
  ASSERT_EQ(depths.size(), static_cast<size_t>(Faults + 1));
  // The first read is the fresh pop-up's; every read after a fault comes from a
  // re-entered pop-up at one and the same depth.
  for (int i = 2; i <= Faults; ++i)
    ASSERT_EQ(depths[i], depths[1]) << "after fault " << i;
  EXPECT_EQ(InteriorRows()[8], "  FLOATING POINT OVERFLOW");
  EXPECT_EQ(InteriorRows()[9], ">");
  ExpectClosedCleanly();
}

TEST_F(Fault, TheTrapInForceBeforeThePopupIsPutBack) {
  FaultTrap outer;
  FaultTrapInForce = &outer;
  RunPopup(KeyScript() << "z+z" << kbEnter << kbEsc);
  EXPECT_EQ(FaultTrapInForce, &outer);
  FaultTrapInForce = nullptr;
}

TEST_F(Fault, UnderflowAndInvalidOperationBecomeErrors14And15) {
  struct Case {
    uint16_t RunError;
    const char* Number;
    const char* Message;
  };
  const Case cases[] = {
      {RunErrorUnderflow, "ERROR #14", "  RESULT OUT OF RANGE"},
      {RunErrorInvalidOperation, "ERROR #15", "  INVALID FLOATING POINT OPERATION"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Number);
    SetUp();
    // Raised while the calculator waits for the next key of a line.
    bool raised = false;
    std::vector<std::string> interior;
    SimPc::PushText("12");
    SimPc::OnKeyboardStarved([&] {
      if (!raised) {
        raised = true;
        RaiseRunError(c.RunError);
      }
      if (!interior.empty()) return;
      interior = InteriorRows();
      SimPc::PushKeys({kbEsc});
    });
    CalcPopup();
    SimPc::OnKeyboardStarved(nullptr);
    // "SCREWED!" goes where the cursor stood, here behind the typed characters.
    ASSERT_GE(interior.size(), 4u);
    EXPECT_EQ(interior[0], "> 12SCREWED!");
    EXPECT_EQ(interior[1], c.Number);
    EXPECT_EQ(interior[2], c.Message);
    EXPECT_EQ(interior[3], ">");
    ExpectClosedCleanly();
  }
}

TEST_F(Fault, AnyOtherRunTimeErrorGivesTheFatalLinesAndClosesOnAKey) {
  // A division by zero that nothing caught, raised while the calculator waits
  // for a key in the middle of a line.
  bool raised = false;
  SimPc::PushText("1+1\r12");
  // What follows the fatal lines: one extended key, whose scan code is taken too,
  // then keys left over that are thrown away.
  bool fatalShown = false;
  std::vector<std::string> interior;
  SimPc::OnKeyboardStarved([&] {
    if (!raised) {
      raised = true;
      RaiseRunError(RunErrorDivisionByZero);
    }
    if (fatalShown) return;
    fatalShown = true;
    interior = InteriorRows();
    SimPc::PushKeys({kbF1, SimPc::KeyOf('7'), kbEnter});
  });
  CalcPopup();
  SimPc::OnKeyboardStarved(nullptr);
  EXPECT_EQ(Join(interior), FatalInterior);
  EXPECT_EQ(RegisterOf('Z'), RealFromInteger(2));
  EXPECT_EQ(SimPc::KeysInBuffer() + SimPc::KeysQueued(), 0);
  ExpectClosedCleanly();
}

TEST_F(Fault, TheFatalPathClearsTheWindowInForceAndWritesFromItsUpperLeft) {
  std::string outside = TextOf(1, 1, 38, 25);
  SetWindow(39, 4, 79, 13);
  SetBackground(0);
  SetTextColour(0x0A);
  MoveCursor(5, 7);
  RunErrorCode = RunErrorDivisionByZero;
  SimPc::PushKeys({SimPc::KeyOf('x'), SimPc::KeyOf('y')});
  FaultHandler();
  EXPECT_EQ(Join(InteriorRows()), FatalInterior);
  EXPECT_EQ(ColoursOf(39, 4, 79, 4), std::string(41, 'g'));
  EXPECT_EQ(TextOf(1, 1, 38, 25), outside);
  ExpectClosedCleanly();
}

TEST_F(Fault, AFatalErrorLeavesNoErrorForTheNextPopup) {
  // A fatal run-time error that strikes once the evaluation has set an error:
  // the next pop-up starts afresh, with its window and no old error.
  ErrorCode = 7;
  RunErrorCode = RunErrorDivisionByZero;
  SimPc::PushKey(SimPc::KeyOf('x'));
  FaultHandler();
  ExpectClosedCleanly();
  auto snaps = RunPopup(KeyScript() << Snap << kbEsc);
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_EQ(snaps[0].Interior[0], ">");
  EXPECT_EQ(TextOf(47, 15, 54, 15), "DEGREES ");
}

} // namespace
