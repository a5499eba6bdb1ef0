// simulated_pc_test.cpp - the simulated PC where programs rely on it: the
// keyboard BIOS and its buffer, the video BIOS, vectors and bound handlers, the
// display status port and snow, programs and their parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/simulated_pc.h"
#include "platform/platform.h"

namespace {

using namespace SimPc;

// The simulated machine is one global state, so each test starts from a reset. Otherwise keys,
// vectors and interrupt counts of one test would reach the next.
class SimulatedPc : public ::testing::Test {
protected:
  void SetUp() override { ResetMachine(); }
};

// The function number goes in the high byte of ax. Flags start at zero, so a zero or carry flag in
// the returned registers was set by the call.
Registers Call(uint8_t number, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  Registers regs{};
  regs.ax = ax;
  regs.bx = bx;
  regs.cx = cx;
  regs.dx = dx;
  RaiseInterrupt(number, regs);
  return regs;
}

bool ZeroFlagSet(const Registers& regs) {
  return (regs.flags & ZeroFlag) != 0;
}

// --- keyboard --------------------------------------------------------------

TEST_F(SimulatedPc, TestForKeyNeverWaitsAndLeavesTheKey) {
  bool starved = false;
  OnKeyboardStarved([&] { starved = true; });
  for (uint8_t function : {0x01, 0x11}) {
    // The 34h in AL is a marker: with no key waiting, AX must come back as it went in.
    Registers empty = Call(0x16, static_cast<uint16_t>(function << 8 | 0x34));
    EXPECT_TRUE(ZeroFlagSet(empty));
    EXPECT_EQ(empty.ax, function << 8 | 0x34) << "AX unchanged when no key waits";
  }
  EXPECT_FALSE(starved);

  PushKey(kbEnter);
  for (uint8_t function : {0x01, 0x11}) {
    Registers waiting{};
    waiting.ax = static_cast<uint16_t>(function << 8);
    // Set beforehand, so the test fails unless the call clears it.
    waiting.flags = ZeroFlag;
    RaiseInterrupt(0x16, waiting);
    EXPECT_FALSE(ZeroFlagSet(waiting));
    EXPECT_EQ(waiting.ax, kbEnter);
  }
  EXPECT_EQ(Call(0x16, 0x0000).ax, kbEnter);
}

TEST_F(SimulatedPc, OldFunctionsGiveE0KeysAsPlainExtendedKeys) {
  struct Case {
    uint16_t stored;
    uint16_t old; // functions 00h and 01h
  };
  const Case cases[] = {
      {kbGreyUp, kbUp},         {kbGreyDel, kbDel}, {kbUp, kbUp},
      {KeyOf('a'), KeyOf('a')}, {0x00E0, 0x00E0},
  };
  // Each key goes in twice because two of the four calls remove one: 01h and 11h look at the
  // first, 00h takes it and 10h takes the second. The last case has scan code 0, so its E0h is an
  // ordinary character and must stay as it is.
  for (const Case& c : cases) {
    PushKeys({c.stored, c.stored});
    EXPECT_EQ(Call(0x16, 0x0100).ax, c.old);
    EXPECT_EQ(Call(0x16, 0x1100).ax, c.stored);
    EXPECT_EQ(Call(0x16, 0x0000).ax, c.old);
    EXPECT_EQ(Call(0x16, 0x1000).ax, c.stored);
  }
}

TEST_F(SimulatedPc, TheBufferHoldsFifteenKeysAndRefillsFromTheQueue) {
  std::vector<uint16_t> keys;
  for (int i = 0; i < 40; ++i)
    keys.push_back(KeyOf(static_cast<char>('a' + i % 26)));
  for (uint16_t key : keys)
    PushKey(key);
  // The ring has 16 words from 0040:001E, and one stays empty so that a full buffer differs from
  // an empty one, where head and tail are equal. The other 25 keys wait in the simulator's queue.
  EXPECT_EQ(KeysInBuffer(), 15);
  EXPECT_EQ(KeysQueued(), 25);
  // The head and tail pointers of the BIOS data area describe the full buffer.
  EXPECT_EQ(PeekWord(0x40, 0x1A), 0x1E);
  EXPECT_EQ(PeekWord(0x40, 0x1C), 0x1E + 30);
  EXPECT_EQ(PeekWord(0x40, 0x1E), keys[0]);

  for (size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(Call(0x16, 0x0000).ax, keys[i]) << i;
  EXPECT_EQ(KeysInBuffer(), 0);
  // On a real PC this read would wait for a key; with nothing left to come, the simulator throws
  // instead of hanging the test.
  EXPECT_THROW(Call(0x16, 0x0000), KeyboardStarved);
  EXPECT_THROW(Call(0x16, 0x1000), KeyboardStarved);
}

TEST_F(SimulatedPc, TheStarvedCallbackMayFeedMoreKeys) {
  int calls = 0;
  // The first call feeds two keys, which serve two reads. The third read starves again, the
  // callback adds nothing this time, and the read throws, so the count ends at 2.
  OnKeyboardStarved([&] {
    if (++calls == 1) PushText("ok");
  });
  EXPECT_EQ(Call(0x16, 0x0000).ax, KeyOf('o'));
  EXPECT_EQ(Call(0x16, 0x0000).ax, KeyOf('k'));
  EXPECT_THROW(Call(0x16, 0x0000), KeyboardStarved);
  EXPECT_EQ(calls, 2);
}

TEST_F(SimulatedPc, StoreKeyPutsTheKeyBehindTheOthersUntilTheBufferIsFull) {
  PushKey(KeyOf('a'));
  // The key to store is passed in CX. AL comes back 0 when it was stored and 1 when the buffer was
  // full, as the sixteenth call in a row shows below.
  EXPECT_EQ(Call(0x16, 0x0500, 0, kbAltC).ax & 0xFF, 0);
  EXPECT_EQ(Call(0x16, 0x0000).ax, KeyOf('a'));
  EXPECT_EQ(Call(0x16, 0x0000).ax, kbAltC);

  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(Call(0x16, 0x0500, 0, kbEsc).ax & 0xFF, 0) << i;
  EXPECT_EQ(Call(0x16, 0x0500, 0, kbEsc).ax & 0xFF, 1);
  EXPECT_EQ(KeysInBuffer(), 15);
}

TEST_F(SimulatedPc, ShiftStateComesFromTheBiosDataArea) {
  SetShiftFlags(0x08); // Alt held
  EXPECT_EQ(Call(0x16, 0x0200).ax & 0xFF, 0x08);
  EXPECT_EQ(Call(0x16, 0x1200).ax & 0xFF, 0x08);
}

TEST_F(SimulatedPc, KeyHelpersGiveUsKeyboardCodes) {
  // The high byte is the scan code and the low byte the character: a and A share the key 1Eh and
  // differ only in the character.
  EXPECT_EQ(KeyOf('a'), 0x1E61);
  EXPECT_EQ(KeyOf('A'), 0x1E41);
  EXPECT_EQ(KeyOf('('), 0x0A28);
  EXPECT_EQ(KeyOf('='), 0x0D3D);
  EXPECT_EQ(KeyOf('.'), 0x342E);
  EXPECT_EQ(KeyOf('\r'), kbEnter);
  EXPECT_EQ(AltKeyOf('c'), kbAltC);
  EXPECT_EQ(AltKeyOf('M'), kbAltM);
  EXPECT_EQ(FunctionKey(1), kbF1);
  EXPECT_EQ(FunctionKey(10), kbF10);
  EXPECT_EQ(FunctionKey(12), kbF12);
}

// --- video BIOS --------------------------------------------------------------

TEST_F(SimulatedPc, SetModeClearsTheScreenAndSetsTheBiosDataArea) {
  struct Case {
    uint8_t mode;
    uint16_t segment;
    uint8_t columns;
    uint16_t shape;
    uint16_t crtc;
  };
  const Case cases[] = {{3, 0xB800, 80, 0x0607, 0x3D4},
                        {7, 0xB000, 80, 0x0B0C, 0x3B4},
                        {1, 0xB800, 40, 0x0607, 0x3D4}};
  for (const Case& c : cases) {
    // A character on the screen and the cursor at row 5, column 5 give the mode set something to
    // clear; without them the checks for a blank cell and position 0 could pass by chance.
    PokeWord(c.segment, 0, 0x4141);
    Call(0x10, 0x0200, 0, 0, 0x0505);
    Call(0x10, c.mode);
    EXPECT_EQ(PeekByte(0x40, 0x49), c.mode);
    EXPECT_EQ(PeekWord(0x40, 0x4A), c.columns);
    EXPECT_EQ(PeekWord(0x40, 0x50), 0);
    EXPECT_EQ(PeekWord(0x40, 0x60), c.shape);
    EXPECT_EQ(PeekWord(0x40, 0x63), c.crtc);
    EXPECT_EQ(PeekWord(c.segment, 0), 0x0720);
    EXPECT_EQ(TextBufferSegment(), c.segment);
    Registers info = Call(0x10, 0x0F00);
    EXPECT_EQ(info.ax, c.columns << 8 | c.mode);
    EXPECT_EQ(info.bx >> 8, 0);
  }
}

TEST_F(SimulatedPc, SetModeWithBitSevenKeepsTheScreen) {
  FillScreen({"kept"});
  // Bit 7 only asks to keep the screen contents; the mode read back is 3, not 83h.
  Call(0x10, 0x0083);
  EXPECT_EQ(CurrentVideoMode(), 3);
  EXPECT_EQ(ScreenRow(1).substr(0, 4), "kept");
}

TEST_F(SimulatedPc, CursorShapeIsStoredEndLineFirst) {
  // CH is the start line and CL the end line, and the word is stored low byte first. Bit 5 of 26h
  // hides the cursor and has to survive, or a program that saves and restores the shape would make
  // a hidden cursor visible.
  Call(0x10, 0x0100, 0, 0x2607);
  EXPECT_EQ(PeekByte(0x40, 0x60), 0x07);
  EXPECT_EQ(PeekByte(0x40, 0x61), 0x26);
  EXPECT_EQ(Call(0x10, 0x0300).cx, 0x2607);
}

TEST_F(SimulatedPc, CursorPositionIsKeptForPageZero) {
  Call(0x10, 0x0200, 0, 0, 0x0C27); // row 12, column 39 (0-based)
  EXPECT_EQ(Call(0x10, 0x0300).dx, 0x0C27);
  EXPECT_EQ(CursorPosition().Column, 40);
  EXPECT_EQ(CursorPosition().Row, 13);
}

TEST_F(SimulatedPc, EgaInformationAnswersOnlyWithAnEga) {
  for (bool ega : {true, false}) {
    SetEga(ega);
    // BL = 10h selects the EGA information; ABh in BH is a marker. Without an EGA nothing answers
    // and the registers come back as given, so a program can recognise the adapter by the change
    // in CX.
    Registers regs = Call(0x10, 0x1200, 0xAB10, 0xFFFF, 0x1234);
    if (ega) {
      EXPECT_EQ(regs.bx, 0x0003);
      EXPECT_NE(regs.cx, 0xFFFF);
    } else {
      EXPECT_EQ(regs.bx, 0xAB10);
      EXPECT_EQ(regs.cx, 0xFFFF);
    }
    EXPECT_EQ(regs.dx, 0x1234);
    EXPECT_EQ(regs.ax, 0x1200);
  }
  EXPECT_EQ(InterruptCount(0x10, 0x12), 2);
}

TEST_F(SimulatedPc, TeletypeWritesMovesAndScrolls) {
  FillScreen({"top row"}, 0x1F);
  Call(0x10, 0x0200, 0, 0, 0x1800); // last row
  // The line feed on the last row scrolls the screen, so ab ends on row 24 and c is written on row
  // 25, while the top row is lost. The new row takes attribute 1Fh from the screen instead of 07h.
  for (char c : std::string("ab\r\nc"))
    Call(0x10, static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(c)));
  EXPECT_EQ(ScreenRow(24).substr(0, 3), "ab ");
  EXPECT_EQ(ScreenRow(25).substr(0, 3), "c  ");
  EXPECT_EQ(CellAt(5, 25).Attribute, 0x1F);
  EXPECT_EQ(ScreenRow(1).substr(0, 7), std::string(7, ' ')); // "top row" left the screen
  EXPECT_EQ(CursorPosition().Column, 2);
}

TEST_F(SimulatedPc, ScrollFunctionMovesOnlyItsRectangle) {
  FillScreen({"0123456789", "abcdefghij", "ABCDEFGHIJ"}, 0x07);
  // BH is the attribute of the row that becomes free; CX and DX are the upper left and lower right
  // corners, each as a row and a column byte. In the first row 01 and 6789 stay around the cdef
  // that moves up, and the third row gets four blanks.
  Call(0x10, 0x0601, 0x4E00, 0x0002, 0x0205); // rows 0-2, columns 2-5, up by one
  EXPECT_EQ(ScreenText(1, 1, 10, 3), "01cdef6789\nabCDEFghij\nAB    GHIJ");
  EXPECT_EQ(CellAt(3, 3).Attribute, 0x4E);
  Call(0x10, 0x0700, 0x0700, 0x0000, 0x0209); // AL=0 blanks the rectangle
  EXPECT_EQ(ScreenText(1, 1, 10, 1), std::string(10, ' '));
}

// --- vectors and handlers ------------------------------------------------------

TEST_F(SimulatedPc, VectorsPointAtTheBiosAndAtNothingForTheSpareOnes) {
  EXPECT_EQ(VectorOf(0x16).Segment, 0xF000);
  EXPECT_EQ(VectorOf(0x10).Segment, 0xF000);
  EXPECT_EQ(VectorOf(0x21).Segment, 0xF000);
  // Vectors 60h to 67h are the ones left to programs. They start as 0000:0000, so a program can
  // tell that one is free.
  for (int n = 0x60; n <= 0x67; ++n) {
    EXPECT_EQ(VectorOf(static_cast<uint8_t>(n)).Segment, 0);
    EXPECT_EQ(VectorOf(static_cast<uint8_t>(n)).Offset, 0);
  }
  Registers regs{};
  EXPECT_THROW(RaiseInterrupt(0x60, regs), NoHandlerBound);
  try {
    RaiseInterrupt(0x63, regs);
  } catch (const NoHandlerBound& e) {
    EXPECT_NE(std::string(e.what()).find("INT 63h"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("0000:0000"), std::string::npos) << e.what();
  }
}

TEST_F(SimulatedPc, DosGetsAndSetsVectors) {
  // FarPointer lists the offset first. The vector table has four bytes per interrupt, offset word
  // before segment word, so INT 61h is at 0000:0184.
  SetVector(0x61, FarPointer{0x1234, 0x5678});
  EXPECT_EQ(VectorOf(0x61).Offset, 0x1234);
  EXPECT_EQ(VectorOf(0x61).Segment, 0x5678);
  EXPECT_EQ(PeekWord(0, 0x61 * 4), 0x1234);
  EXPECT_EQ(PeekWord(0, 0x61 * 4 + 2), 0x5678);
  const FarPointer keyboard = GetVector(0x16);
  EXPECT_EQ(keyboard.Segment, KeyboardBiosEntry.Segment);
  EXPECT_EQ(keyboard.Offset, KeyboardBiosEntry.Offset);
  // SetVector and GetVector go through DOS and are counted. VectorOf, also used above, adds
  // nothing to the count.
  EXPECT_EQ(InterruptCount(0x21, 0x25), 1);
  EXPECT_EQ(InterruptCount(0x21, 0x35), 1);
}

TEST_F(SimulatedPc, AChainedHandlerInFrontSeesTheRequestAndPassesItOn) {
  const FarPointer front{0x0010, 0x9000};
  // Read before the vector is changed: afterwards it would be the address of the new handler,
  // which would then call itself without end.
  const FarPointer previous = VectorOf(0x16);
  int requests = 0;
  BindHandler(front, {0x80, 0xFC, 0x00, 0x74}, [&](Registers& regs) {
    ++requests;
    CallHandlerAt(previous, regs);
  });
  SetVectorOf(0x16, front);
  EXPECT_EQ(ReadFarByte(front.Segment, front.Offset), 0x80);
  EXPECT_EQ(ReadFarByte(front.Segment, front.Offset + 1), 0xFC);
  PushKey(kbAltC);
  EXPECT_EQ(Call(0x16, 0x0000).ax, kbAltC);
  EXPECT_EQ(requests, 1);

  // The vector still points at this address but no handler is bound there any more, so the
  // interrupt throws and does not fall through to the BIOS.
  UnbindHandler(front);
  Registers regs{};
  EXPECT_THROW(RaiseInterrupt(0x16, regs), NoHandlerBound);
}

TEST_F(SimulatedPc, AHandlerRunsWithInterruptsOffAndTheCallerGetsItsFlagBack) {
  // Starts as true, so the check below also fails if the handler never ran.
  bool enabledInside = true;
  uint16_t flagsSeen = 0;
  BindHandler({0x0000, 0x9000}, {0xCF}, [&](Registers& regs) {
    enabledInside = InterruptsEnabled();
    flagsSeen = regs.flags;
  });
  SetVectorOf(0x60, {0x0000, 0x9000});
  EnableInterrupts();
  Registers regs{};
  RaiseInterrupt(0x60, regs);
  EXPECT_FALSE(enabledInside);
  EXPECT_TRUE(flagsSeen & InterruptFlag);
  EXPECT_TRUE(InterruptsEnabled());

  // Interrupts that were off before the call must be off after it: the return restores the
  // caller's flag and does not simply turn them on.
  DisableInterrupts();
  RaiseInterrupt(0x60, regs);
  EXPECT_FALSE(flagsSeen & InterruptFlag);
  EXPECT_FALSE(InterruptsEnabled());
}

TEST_F(SimulatedPc, KeyboardHookEntryCarriesTheSignatureInTheProgramSegment) {
  const FarPointer entry = KeyboardHookEntry();
  EXPECT_EQ(entry.Segment, CurrentProgramSegment());
  const uint8_t expected[HookSignatureLength] = {0xEB, 0x02, 'Z', 'X'};
  for (int i = 0; i < HookSignatureLength; ++i) {
    EXPECT_EQ(KeyboardHookSignature()[i], expected[i]);
    // Read through the far address, because another program recognises the hook by these bytes at
    // the vector's target. They must be in simulated memory and not only in the array.
    EXPECT_EQ(ReadFarByte(entry.Segment, static_cast<uint16_t>(entry.Offset + i)), expected[i]);
  }
}

TEST_F(SimulatedPc, TheHookOfAResidentProgramStaysWhereTheNextProgramCanSeeIt) {
  FarPointer installed{};
  RunProgram("", [&]() -> int {
    installed = KeyboardHookEntry();
    SetVector(0x16, installed);
    TerminateAndStayResident(0);
  });
  RunProgram("", [&] {
    const FarPointer vector = GetVector(0x16);
    EXPECT_EQ(vector.Segment, installed.Segment);
    EXPECT_EQ(vector.Offset, installed.Offset);
    // The resident copy keeps its memory, so the next program and its own hook get another
    // segment. Comparing addresses would not find the installed hook; comparing the signature
    // bytes does.
    EXPECT_NE(KeyboardHookEntry().Segment, installed.Segment); // a second copy lives elsewhere
    for (int i = 0; i < HookSignatureLength; ++i)
      EXPECT_EQ(ReadFarByte(vector.Segment, static_cast<uint16_t>(vector.Offset + i)),
                KeyboardHookSignature()[i]);
    return 0;
  });
}

// --- the display status port ---------------------------------------------------

// The retrace wait of a CGA copy: at the start of a horizontal retrace, or
// anywhere in a vertical one.
void WaitForRetrace() {
  for (;;) {
    // Inside a horizontal retrace the time left is unknown, so the loop goes on until bit 0 is
    // clear and the second loop then catches the next start. A vertical retrace, shown by bit 3,
    // is taken at any point.
    uint8_t status = ReadPort(0x3DA);
    if (status & 0x08) return;
    if (!(status & 0x01)) break;
  }
  while (!(ReadPort(0x3DA) & 0x01)) {
  }
}

TEST_F(SimulatedPc, StatusPortCyclesThroughDisplayAndBothRetraces) {
  int horizontal = 0, vertical = 0, display = 0;
  // Nothing else in the loop takes time, so the reads themselves must move the simulated beam. Bit
  // 3 is tested first because bit 0 may be set during a vertical retrace too.
  for (int i = 0; i < 20000; ++i) {
    uint8_t status = ReadPort(0x3DA);
    if (status & 0x08)
      ++vertical;
    else if (status & 0x01)
      ++horizontal;
    else
      ++display;
  }
  EXPECT_GT(vertical, 0);
  EXPECT_GT(horizontal, 0);
  EXPECT_GT(display, horizontal + vertical);
  EXPECT_EQ(VideoAccesses().StatusReads, 20000);
}

TEST_F(SimulatedPc, CopyingInsideRetracesMakesNoSnowAndABlockCopyDoes) {
  SetEga(false);
  std::vector<uint16_t> words(2000, 0x1F41);
  ResetVideoAccesses();
  for (int i = 0; i < 2000; ++i) {
    // Interrupts go off before the wait, since one that came between the wait and the write could
    // use up the retrace. They come on again after each word, which keeps the longest run at one
    // access.
    DisableInterrupts();
    WaitForRetrace();
    WriteFarWord(0xB800, static_cast<uint16_t>(2 * i), words[i]);
    EnableInterrupts();
  }
  VideoAccessRecord careful = VideoAccesses();
  EXPECT_EQ(careful.Accesses, 2000);
  EXPECT_EQ(careful.Snow, 0);
  EXPECT_EQ(careful.WithInterruptsEnabled, 0);
  EXPECT_EQ(careful.LongestDisabledRun, 1);

  ResetVideoAccesses();
  EnableInterrupts();
  CopyWordsToFar(0xB800, 0, words.data(), 2000);
  VideoAccessRecord block = VideoAccesses();
  EXPECT_EQ(block.Accesses, 2000);
  EXPECT_GT(block.Snow, 1900);
  EXPECT_EQ(block.WithInterruptsEnabled, 2000);
}

TEST_F(SimulatedPc, WaitingOnlyForRetraceToBeOnMakesSnow) {
  // Arriving in the middle of a horizontal retrace and taking it for a fresh
  // one runs into the display period.
  ResetVideoAccesses();
  for (int i = 0; i < 2000; ++i) {
    while (!(ReadPort(0x3DA) & 0x01)) {
    }
    // This read takes time, so a retrace that was nearly over when the loop ended is gone by the
    // memory access.
    ReadPort(0x3DA);
    ReadFarWord(0xB800, 0);
  }
  EXPECT_GT(VideoAccesses().Snow, 0);
}

// --- programs -------------------------------------------------------------------

std::vector<std::string> Parameters() {
  std::vector<std::string> words;
  for (int n = 1; n <= ParameterCount(); ++n) {
    char text[128];
    int length = ParameterText(n, text, sizeof text);
    words.emplace_back(text, static_cast<size_t>(length));
  }
  return words;
}

TEST_F(SimulatedPc, ParametersAreTheWordsOfTheCommandTail) {
  struct Case {
    std::string tail;
    std::vector<std::string> words;
  };
  // Spaces and tabs both separate words, a run of them counts as one separator, and those at
  // either end give no empty word.
  const std::vector<Case> cases = {
      {"", {}},
      {" 59 ns", {"59", "ns"}},
      {"\t$3B\t\tX  ", {"$3B", "X"}},
      {" a b c", {"a", "b", "c"}},
      {" ALTC", {"ALTC"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    RunProgram(c.tail, [&] {
      words = Parameters();
      return 0;
    });
    EXPECT_EQ(words, c.words) << "tail '" << c.tail << "'";
  }
}

TEST_F(SimulatedPc, ParameterTextIsCutToCapacityAndEmptyWhenAbsent) {
  RunProgram(" abcdefgh", [] {
    char text[4] = {'?', '?', '?', '?'};
    // With room for three characters the fourth byte must stay untouched: no terminator is
    // written, so callers have to use the returned length.
    EXPECT_EQ(ParameterText(1, text, 3), 3);
    EXPECT_EQ(std::string(text, 3), "abc");
    EXPECT_EQ(text[3], '?');
    EXPECT_EQ(ParameterText(2, text, 4), 0);
    EXPECT_EQ(ParameterText(0, text, 4), 0);
    return 0;
  });
  // The PSP holds the tail with its length and a carriage return.
  const uint16_t psp = CurrentProgramSegment();
  // The leading space counts, so eight letters give 9. The carriage return after them, at offset
  // 8Ah, does not.
  EXPECT_EQ(PeekByte(psp, 0x80), 9);
  EXPECT_EQ(PeekByte(psp, 0x81 + 9), '\r');
}

TEST_F(SimulatedPc, ProgramsEndByReturningOrTerminating) {
  EXPECT_EQ(RunProgram("", [] { return 4; }).ExitCode, 4);
  ProgramResult ended = RunProgram("", []() -> int { Terminate(7); });
  EXPECT_EQ(ended.ExitCode, 7);
  EXPECT_FALSE(ended.Resident);
  EXPECT_EQ(ResidentPrograms(), 0);
}

TEST_F(SimulatedPc, AResidentProgramKeepsItsHookAndTheNextProgramReachesIt) {
  const uint16_t first = CurrentProgramSegment();
  int hookCalls = 0;
  ProgramResult installed = RunProgram(" ns", [&]() -> int {
    const FarPointer previous = VectorOf(0x16);
    const FarPointer hook{0x0200, CurrentProgramSegment()};
    // previous is captured by value because the hook still runs after this program's function has
    // ended; hookCalls belongs to the test and outlives both programs.
    BindHandler(hook, {0xEB, 0x02, 'Z', 'X'}, [&hookCalls, previous](Registers& regs) {
      ++hookCalls;
      CallHandlerAt(previous, regs);
    });
    SetVector(0x16, hook);
    TerminateAndStayResident(0);
  });
  EXPECT_TRUE(installed.Resident);
  EXPECT_EQ(installed.ExitCode, 0);
  EXPECT_EQ(installed.ParagraphsKept, ResidentImageParagraphs);
  EXPECT_EQ(ResidentPrograms(), 1);
  EXPECT_NE(CurrentProgramSegment(), first);
  EXPECT_EQ(InterruptCount(0x21, 0x49), 1); // the environment was given back
  // The chain holds the resident part alone; its environment and the rest of
  // its block are free, and the next program is loaded above it.
  int owned = 0;
  for (const MemoryBlock& block : MemoryChain()) {
    if (block.Owner != first) continue;
    ++owned;
    EXPECT_EQ(block.Segment, first);
    EXPECT_EQ(block.Paragraphs, ResidentImageParagraphs);
  }
  EXPECT_EQ(owned, 1);
  EXPECT_GT(CurrentProgramSegment(), first);

  PushKey(kbAltC);
  RunProgram("", [] {
    EXPECT_EQ(Call(0x16, 0x0000).ax, kbAltC);
    return 0;
  });
  EXPECT_EQ(hookCalls, 1);
}

// --- the DOS memory chain ----------------------------------------------------

uint16_t FreeParagraphs() {
  // Adds up free blocks without their control blocks, so the total grows by one paragraph whenever
  // two free neighbours are joined.
  uint16_t total = 0;
  for (const MemoryBlock& block : MemoryChain())
    if (block.Owner == 0) total = static_cast<uint16_t>(total + block.Paragraphs);
  return total;
}

TEST_F(SimulatedPc, MemoryIsAllocatedResizedAndFreedAsDosDoes) {
  RunProgram("", [] {
    const uint16_t psp = ProgramSegmentPrefix();
    const std::vector<MemoryBlock> before = MemoryChain();
    const uint16_t a = AllocateMemory(0x100);
    const uint16_t b = AllocateMemory(0x200);
    EXPECT_NE(a, 0);
    EXPECT_EQ(b, a + 0x101); // first fit, right after a and its MCB
    // The control block is the paragraph just before the memory: M marks a block that others
    // follow, the owner's program segment is at offset 1 and the size in paragraphs at offset 3.
    EXPECT_EQ(PeekByte(a - 1, 0), 'M');
    EXPECT_EQ(PeekWord(a - 1, 1), psp);
    EXPECT_EQ(PeekWord(a - 1, 3), 0x100);
    // Too much: refused with the largest free block in BX.
    Registers refused = Call(0x21, 0x4800, 0xF000);
    EXPECT_TRUE(refused.flags & CarryFlag);
    EXPECT_EQ(refused.ax, 8);
    // b has 200h paragraphs and one more holds the next control block, so the largest free block,
    // whose size came back in BX, starts at b + 201h.
    EXPECT_EQ(AllocateMemory(refused.bx), b + 0x201);
    FreeMemory(static_cast<uint16_t>(b + 0x201));
    // Shrinking a, then growing it back into the room freed after it.
    Registers shrink{};
    shrink.ax = 0x4A00;
    shrink.es = a;
    shrink.bx = 0x40;
    RaiseInterrupt(0x21, shrink);
    EXPECT_FALSE(shrink.flags & CarryFlag);
    EXPECT_EQ(PeekWord(a - 1, 3), 0x40);
    Registers grow = shrink;
    grow.ax = 0x4A00;
    grow.bx = 0x100;
    // Shrinking released C0h paragraphs, one of them now a control block and BFh free. Growing
    // takes them all back: 40h + 1 + BFh = 100h.
    RaiseInterrupt(0x21, grow);
    EXPECT_FALSE(grow.flags & CarryFlag);
    grow.ax = 0x4A00;
    grow.bx = 0x102; // b follows and is in use
    RaiseInterrupt(0x21, grow);
    EXPECT_TRUE(grow.flags & CarryFlag);
    EXPECT_EQ(grow.bx, 0x100);
    FreeMemory(a);
    FreeMemory(b);
    EXPECT_EQ(AllocateMemory(0xFFFF), 0); // DOS joins free neighbours when it looks for room
    std::vector<MemoryBlock> after = MemoryChain();
    EXPECT_EQ(after, before);
    Registers bad{};
    bad.ax = 0x4900;
    bad.es = 0x2345;
    RaiseInterrupt(0x21, bad);
    EXPECT_TRUE(bad.flags & CarryFlag);
    EXPECT_EQ(bad.ax, 9);
    return 0;
  });
}

TEST_F(SimulatedPc, AProgramEndingGivesBackEveryBlockItOwns) {
  const uint16_t free = FreeParagraphs();
  const std::vector<MemoryBlock> chain = MemoryChain();
  ProgramResult ended = RunProgram("", []() -> int {
    AllocateMemory(0x80);
    Terminate(3);
  });
  EXPECT_EQ(ended.ExitCode, 3);
  // The request cannot succeed and is made only so that free neighbours join. Without it the total
  // could come out lower and the chain longer than before the program ran.
  EXPECT_EQ(AllocateMemory(0xFFFF), 0); // joins the free blocks
  EXPECT_EQ(FreeParagraphs(), free);
  EXPECT_EQ(MemoryChain().size(), chain.size());
}

struct UpperCase {
  bool Upper;
  uint16_t Strategy;
  uint8_t Link;
  bool High; // where a block of 100h paragraphs goes
  bool Refused;
};

TEST(SimulatedPcMemory, StrategyAndLinkDecideWhereABlockGoes) {
  // In the strategy, 40h asks for upper memory only, 80h for upper memory first, and 2 is last
  // fit. Without the link even 40h gives a low block; with it last fit goes high, because the
  // upper blocks come last in the chain.
  const UpperCase cases[] = {
      {true, 0x0000, 0, false, false},  {true, 0x0040, 0, false, false},
      {true, 0x0040, 1, true, false},   {true, 0x0080, 1, true, false},
      {true, 0x0000, 1, false, false},  {true, 0x0002, 1, true, false},
      {false, 0x0040, 0, false, false},
  };
  for (const UpperCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "upper " << c.Upper << " strategy " << c.Strategy << " link " << int(c.Link));
    MachineSetup setup;
    setup.UpperMemory = c.Upper;
    ResetMachine(setup);
    RunProgram("", [&] {
      EXPECT_EQ(UpperMemoryLink(), 0);
      EXPECT_EQ(SetUpperMemoryLink(c.Link), c.Upper);
      SetAllocationStrategy(c.Strategy);
      EXPECT_EQ(AllocationStrategy(), c.Strategy);
      uint16_t block = AllocateMemory(0x100);
      EXPECT_EQ(block != 0, !c.Refused);
      EXPECT_EQ(block >= UpperMemoryStart, c.High);
      // The chain goes on into upper memory only while linked.
      bool upperSeen = false;
      for (const MemoryBlock& b : MemoryChain())
        upperSeen = upperSeen || b.Segment > UpperMemoryStart;
      EXPECT_EQ(upperSeen, c.Upper && c.Link == 1);
      return 0;
    });
  }
  // High only with nothing high enough is refused.
  MachineSetup setup;
  setup.UpperMemory = true;
  ResetMachine(setup);
  RunProgram("", [] {
    SetUpperMemoryLink(1);
    SetAllocationStrategy(HighOnlyFirstFit);
    // 4000h paragraphs are 256 KB, more than upper memory has in one block. The request must fail
    // and not fall back to low memory.
    EXPECT_EQ(AllocateMemory(0x4000), 0);
    return 0;
  });
}

TEST_F(SimulatedPc, AProgramThatEndsTakesItsHandlersWithIt) {
  RunProgram("", []() -> int {
    const FarPointer hook{0x0200, CurrentProgramSegment()};
    BindHandler(hook, {0xCF}, [](Registers&) {});
    SetVector(0x16, hook);
    Terminate(0);
  });
  // The vector still holds the address of the ended program, but its handler went with it, so the
  // interrupt throws.
  Registers regs{};
  EXPECT_THROW(RaiseInterrupt(0x16, regs), NoHandlerBound);
}

TEST_F(SimulatedPc, FatalRunErrorIsRecorded) {
  try {
    FatalRunError(200);
    FAIL() << "FatalRunError returned";
  } catch (const FatalRunErrorRaised& e) {
    EXPECT_EQ(e.Code, 200);
  }
}

TEST_F(SimulatedPc, ResetGivesABlankScreenInTheChosenModeAndAttribute) {
  ResetMachine(MachineSetup{7, false, 0x70});
  EXPECT_EQ(CurrentVideoMode(), 7);
  EXPECT_EQ(TextBufferSegment(), 0xB000);
  EXPECT_EQ(CellAt(80, 25).Character, ' ');
  EXPECT_EQ(CellAt(80, 25).Attribute, 0x70);
  EXPECT_EQ(CursorShapeWord(), 0x0B0C);
  FillScreen({"hello"}, 0x1E);
  EXPECT_EQ(ScreenRow(1).substr(0, 6), "hello ");
  EXPECT_EQ(ScreenAttributeText(1, 1, 2, 1), "1E1E");
}

} // namespace
