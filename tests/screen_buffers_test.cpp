// screen_buffers_test.cpp - saving and restoring the text screen: the video
// segment by mode, the block move, and the CGA copy inside retrace periods.
#include <gtest/gtest.h>

#include <vector>

#include "platform/pc/simulated_pc.h"
#include "platform/platform.h"
#include "popup/screen_buffers.h"

namespace {

// Every cell its own character and attribute, so a misplaced word shows.
void FillWithPattern(uint16_t segment, uint16_t seed) {
  for (int i = 0; i < ScreenCellCount; ++i)
    SimPc::PokeWord(segment, static_cast<uint16_t>(2 * i), static_cast<uint16_t>(seed + i * 7));
}

std::vector<uint16_t> WordsAt(uint16_t segment, int count, int offset = 0) {
  std::vector<uint16_t> words;
  for (int i = 0; i < count; ++i)
    words.push_back(SimPc::PeekWord(segment, static_cast<uint16_t>(offset + 2 * i)));
  return words;
}

struct Adapter {
  const char* Name;
  uint8_t Mode;
  bool Ega;
  uint16_t Segment;
  bool AvoidSnow;
  bool EgaAsked;
};

const Adapter Adapters[] = {
    {"monochrome, mode 7", 7, false, MonochromeSegment, false, false},
    {"monochrome mode 7 on an EGA", 7, true, MonochromeSegment, false, false},
    {"EGA or VGA, mode 3", 3, true, ColourSegment, false, true},
    {"CGA, mode 3", 3, false, ColourSegment, true, true},
    {"CGA, 40 columns", 1, false, ColourSegment, true, true},
    {"VGA, a graphics mode", 0x12, true, ColourSegment, false, true},
};

TEST(ScreenBuffers, DetectVideoFindsTheSegmentAndWhetherToAvoidSnow) {
  for (const Adapter& a : Adapters) {
    SCOPED_TRACE(a.Name);
    SimPc::ResetMachine({a.Mode, a.Ega});
    DetectVideo();
    EXPECT_EQ(VideoSegment, a.Segment);
    EXPECT_EQ(AvoidSnow, a.AvoidSnow);
    EXPECT_EQ(SimPc::InterruptCount(VideoInterrupt, AlternateSelectFunction), a.EgaAsked ? 1 : 0);
  }
}

TEST(ScreenBuffers, EgaPresentIsTrueOnlyWhenTheBiosChangesCx) {
  SimPc::ResetMachine({3, true});
  EXPECT_TRUE(EgaPresent());
  SimPc::ResetMachine({3, false});
  EXPECT_FALSE(EgaPresent());
}

bool InWindow(int cell) {
  int column = cell % ScreenColumns + 1, row = cell / ScreenColumns + 1;
  return column >= FrameLeft && column <= FrameRight && row >= FrameTop && row <= FrameBottom;
}

// The program's screen, the calculator drawn over it in its window, the help
// page over everything: for every adapter, closing the page gives the
// calculator's screen back (its window from the help page's copy, every other
// cell from the pop-up's), and closing the pop-up the program's, byte for byte.
// Each copy covers exactly the first 4000 bytes.
TEST(ScreenBuffers, SaveDrawRestoreGivesTheScreenBack) {
  for (const Adapter& a : Adapters) {
    SCOPED_TRACE(a.Name);
    SimPc::ResetMachine({a.Mode, a.Ega});
    FillWithPattern(a.Segment, 0x0741);
    SimPc::PokeWord(a.Segment, 4000, 0xBEEF); // just past the 25th row
    std::vector<uint16_t> program = WordsAt(a.Segment, ScreenCellCount);
    SavePopupScreen();
    for (int i = 0; i < ScreenCellCount; ++i)
      if (InWindow(i)) SimPc::PokeWord(a.Segment, static_cast<uint16_t>(2 * i), 0x3000 + i);
    std::vector<uint16_t> calculator = WordsAt(a.Segment, ScreenCellCount);
    SaveHelpScreen();
    FillWithPattern(a.Segment, 0x0300);
    SimPc::PokeWord(a.Segment, 4000, 0xCAFE);
    RestoreHelpScreen();
    EXPECT_EQ(WordsAt(a.Segment, ScreenCellCount), calculator);
    FillWithPattern(a.Segment, 0x1E20);
    RestorePopupScreen();
    EXPECT_EQ(WordsAt(a.Segment, ScreenCellCount), program);
    EXPECT_EQ(SimPc::PeekWord(a.Segment, 4000), 0xCAFE);
  }
}

// Every copy, the help page's window alone (saved) and its screen put together
// again (restored) included.
TEST(ScreenBuffers, ACgaIsCopiedWithoutSnowAndInterruptsOffAroundSingleWordsOnly) {
  struct Case {
    const char* Name;
    void (*Copy)();
    int Words;
  };
  const Case cases[] = {
      {"pop-up save", SavePopupScreen, ScreenCellCount},
      {"pop-up restore", RestorePopupScreen, ScreenCellCount},
      {"help save", SaveHelpScreen, FrameWidth * FrameHeight},
      {"help restore", RestoreHelpScreen, ScreenCellCount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SimPc::ResetMachine({3, false});
    FillWithPattern(ColourSegment, 0x0741);
    SavePopupScreen();
    SaveHelpScreen();
    SimPc::ResetVideoAccesses();
    int disablesBefore = SimPc::InterruptDisables();
    c.Copy();
    SimPc::VideoAccessRecord record = SimPc::VideoAccesses();
    EXPECT_EQ(record.Accesses, c.Words);
    EXPECT_EQ(record.Snow, 0);
    EXPECT_EQ(record.WithInterruptsEnabled, 0);
    EXPECT_EQ(record.LongestDisabledRun, 1);
    EXPECT_GT(record.StatusReads, c.Words);
    EXPECT_EQ(SimPc::InterruptDisables() - disablesBefore, c.Words);
    EXPECT_TRUE(SimPc::InterruptsEnabled());
  }
}

TEST(ScreenBuffers, EgaVgaAndMonochromeUseOneBlockMoveWithoutWaiting) {
  struct Case {
    uint8_t Mode;
    bool Ega;
  };
  for (Case c : {Case{3, true}, Case{7, false}, Case{7, true}}) {
    SCOPED_TRACE(static_cast<int>(c.Mode));
    SimPc::ResetMachine({c.Mode, c.Ega});
    SimPc::ResetVideoAccesses();
    int disablesBefore = SimPc::InterruptDisables();
    SavePopupScreen();
    RestorePopupScreen();
    SimPc::VideoAccessRecord record = SimPc::VideoAccesses();
    EXPECT_EQ(record.Accesses, 2 * ScreenCellCount);
    EXPECT_EQ(record.StatusReads, 0);
    EXPECT_EQ(SimPc::InterruptDisables(), disablesBefore);
  }
}

TEST(ScreenBuffers, AModeSetAfterStartUpIsHonouredAtEveryCall) {
  SimPc::ResetMachine({3, true});
  SavePopupScreen();
  EXPECT_EQ(VideoSegment, ColourSegment);
  Registers regs = {};
  regs.ax = 0x0007; // set mode 7
  RaiseInterrupt(VideoInterrupt, regs);
  FillWithPattern(MonochromeSegment, 0x0741);
  std::vector<uint16_t> before = WordsAt(MonochromeSegment, ScreenCellCount);
  SavePopupScreen();
  SaveHelpScreen();
  EXPECT_EQ(VideoSegment, MonochromeSegment);
  FillWithPattern(MonochromeSegment, 0x0100);
  RestoreHelpScreen();
  EXPECT_EQ(WordsAt(MonochromeSegment, ScreenCellCount), before);
}

} // namespace
