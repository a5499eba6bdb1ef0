// startup_test.cpp - start-up on the simulated PC: parameters, messages, vectors,
// the already-installed test and the search for a spare vector.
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

// The rows start-up wrote, from the top of a blank screen, up to the first row
// that is still blank after a blank one.
std::vector<std::string> WrittenRows(int rows) {
  std::vector<std::string> out;
  for (int row = 1; row <= rows; ++row)
    out.push_back(Trimmed(ScreenRow(row)));
  return out;
}

bool SamePointer(FarPointer a, FarPointer b) {
  return a.Segment == b.Segment && a.Offset == b.Offset;
}

// Vector 16h points at code that opens with the hook's signature.
bool HookInVector() {
  FarPointer v = VectorOf(KeyboardInterrupt);
  const uint8_t* s = KeyboardHookSignature();
  for (int i = 0; i < HookSignatureLength; ++i)
    if (PeekByte(v.Segment, static_cast<uint16_t>(v.Offset + i)) != s[i]) return false;
  return true;
}

const char* const DefaultLines[] = {" Halvorn's memory resident calculator now resident",
                                    "               Hot-Key is ALT-C"};
const char* const UserKeyLines[] = {" Halvorn's memory resident calulator now resident",
                                    "           Using user defined Hot-Key"};

constexpr int NoticeLines = 21;

class StartUpTest : public ::testing::Test {
protected:
  void SetUp() override { ResetMachine(); }
};

struct ParameterCase {
  const char* Tail;
  bool Installed;
  bool UserKey;
  bool Notice;
  uint16_t Scan;
};

// A hot-key number must be a scan code, 1 to 255: any other could never match a
// key (0 is what Ctrl-Break leaves), and is refused as an invalid parameter.
TEST_F(StartUpTest, ParametersDecideHotKeyLinesAndNotice) {
  const ParameterCase cases[] = {
      {"", true, false, true, 0x2E},          {" ns", true, false, false, 0x2E},
      {" NS", true, false, false, 0x2E},      {" 59", true, true, true, 59},
      {" 59 NS", true, true, false, 59},      {" 59 x", true, true, true, 59},
      {" $3B", true, true, true, 59},         {" $3b ns", true, true, false, 59},
      {" NS 59", false, false, false, 0},     {" ALTC", false, false, false, 0},
      {" 5x", false, false, false, 0},        {" $", false, false, false, 0},
      {" 40000", false, false, false, 0},     {" 1 ns", true, true, false, 1},
      {" 255 ns", true, true, false, 255},    {" $FF", true, true, true, 255},
      {" $01 ns", true, true, false, 1},      {" +255 ns", true, true, false, 255},
      {" 0 ns", false, false, false, 0},      {" $0 ns", false, false, false, 0},
      {" -0 ns", false, false, false, 0},     {" 256 ns", false, false, false, 0},
      {" $100 ns", false, false, false, 0},   {" -1 ns", false, false, false, 0},
      {" $FFFF ns", false, false, false, 0},  {" -255 ns", false, false, false, 0},
      {" 32767", false, false, false, 0},     {" -32768 ns", false, false, false, 0},
      {" 256 ns /e", false, false, false, 0},
  };
  for (const ParameterCase& c : cases) {
    SCOPED_TRACE(std::string("tail '") + c.Tail + "'");
    ResetMachine();
    FarPointer bios = VectorOf(KeyboardInterrupt);
    ProgramResult result = RunProgram(c.Tail, ZentroxMain);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Resident, c.Installed);
    std::vector<std::string> rows = WrittenRows(25);
    if (!c.Installed) {
      EXPECT_EQ(rows[0], " Invalid parameters");
      EXPECT_EQ(rows[1], "");
      EXPECT_TRUE(SamePointer(VectorOf(KeyboardInterrupt), bios));
      EXPECT_TRUE(SamePointer(VectorOf(0x60), FarPointer{0, 0}));
      continue;
    }
    const char* const* lines = c.UserKey ? UserKeyLines : DefaultLines;
    EXPECT_EQ(rows[0], lines[0]);
    EXPECT_EQ(rows[1], lines[1]);
    EXPECT_EQ(HotKey.Character, 0);
    EXPECT_EQ(HotKey.Scan, c.Scan);
    EXPECT_TRUE(SamePointer(VectorOf(0x60), bios));
    EXPECT_TRUE(HookInVector());
    EXPECT_EQ(SpareVector, 0x60);
    if (c.Notice) {
      EXPECT_EQ(rows[2], ""); // notice line 1
      EXPECT_EQ(rows[2 + 13], "  If you want to avoid this message in the future,");
      EXPECT_EQ(rows[2 + 14], "  use the NS parameter.  See ZENTROX.DOC for other parameters.");
      for (int line : {1, 6, 8, 12, 16})
        EXPECT_EQ(rows[1 + line], "") << "notice line " << line;
      for (int line : {2, 3, 4, 5, 7, 9, 10, 11, 13, 17, 18, 19, 20, 21})
        EXPECT_NE(rows[1 + line], "") << "notice line " << line;
    } else {
      EXPECT_EQ(rows[2], "");
      EXPECT_EQ(rows[3], "");
    }
  }
}

TEST_F(StartUpTest, NoticeLinesFitTheScreen) {
  RunProgram("", ZentroxMain);
  // 2 + 21 lines from row 1: the cursor ends on row 24, nothing scrolled away.
  EXPECT_EQ(Trimmed(ScreenRow(1)), DefaultLines[0]);
  EXPECT_EQ(CursorPosition().Row, 2 + NoticeLines + 1);
  for (int row = 1; row <= 25; ++row)
    EXPECT_LE(Trimmed(ScreenRow(row)).size(), 79u);
}

TEST_F(StartUpTest, SecondStartSaysAlreadyInstalledWhateverTheParameters) {
  ASSERT_TRUE(RunProgram(" ns", ZentroxMain).Resident);
  for (const char* tail : {"", " ns", " ALTC", " NS 59", " 59"}) {
    SCOPED_TRACE(tail);
    FillScreen({});
    MoveCursor(1, 1);
    FarPointer hook = VectorOf(KeyboardInterrupt);
    ProgramResult second = RunProgram(tail, ZentroxMain);
    EXPECT_EQ(second.ExitCode, 0);
    EXPECT_FALSE(second.Resident);
    EXPECT_EQ(Trimmed(ScreenRow(1)), "Zentrox is already Installed!");
    EXPECT_EQ(Trimmed(ScreenRow(2)), "");
    EXPECT_EQ(CursorPosition().Row, 3); // the empty line was written
    EXPECT_TRUE(SamePointer(VectorOf(KeyboardInterrupt), hook));
    EXPECT_TRUE(SamePointer(VectorOf(0x61), FarPointer{0, 0}));
  }
}

TEST_F(StartUpTest, ForeignHandlerWithOurOpeningCountsAsInstalled) {
  const uint8_t* s = KeyboardHookSignature();
  FarPointer bios = VectorOf(KeyboardInterrupt);
  FarPointer foreign{0x0100, 0x7000};
  BindHandler(foreign, {s[0], s[1], s[2], s[3]}, [bios](Registers& r) { CallHandlerAt(bios, r); });
  SetVectorOf(KeyboardInterrupt, foreign);
  ProgramResult result = RunProgram(" ns", ZentroxMain);
  EXPECT_FALSE(result.Resident);
  EXPECT_EQ(Trimmed(ScreenRow(1)), "Zentrox is already Installed!");
}

TEST_F(StartUpTest, HandlerWithCommonOpeningInFrontDoesNotStopTheInstall) {
  FarPointer bios = VectorOf(KeyboardInterrupt);
  FarPointer front{0x0100, 0x7000};
  // cmp ah,0 / jne ...: an opening many keyboard handlers share.
  BindHandler(front, {0x80, 0xFC, 0x00, 0x75}, [bios](Registers& r) { CallHandlerAt(bios, r); });
  SetVectorOf(KeyboardInterrupt, front);
  ProgramResult result = RunProgram(" ns", ZentroxMain);
  EXPECT_TRUE(result.Resident);
  EXPECT_TRUE(SamePointer(VectorOf(0x60), front));
}

TEST_F(StartUpTest, NoFreeVectorLeavesTheKeyboardAlone) {
  for (int v = 0x60; v <= 0x67; ++v)
    SetVectorOf(static_cast<uint8_t>(v), FarPointer{0x1234, 0x5000});
  FarPointer bios = VectorOf(KeyboardInterrupt);
  ProgramResult result = RunProgram("", ZentroxMain);
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_FALSE(result.Resident);
  EXPECT_EQ(Trimmed(ScreenRow(1)), "Can't find available interrupts! Zentrox not installed");
  EXPECT_TRUE(SamePointer(VectorOf(KeyboardInterrupt), bios));
}

TEST_F(StartUpTest, VectorMarkedFreeByTheBiosIsTaken) {
  SetVectorOf(0x60, FarPointer{0x1234, 0x5000});
  SetVectorOf(0x61, FreeVectorMark);
  ASSERT_TRUE(RunProgram(" ns", ZentroxMain).Resident);
  EXPECT_EQ(SpareVector, 0x61);
}

TEST_F(StartUpTest, ProgramChainedBehindUsLetsASecondCopyInstall) {
  ASSERT_TRUE(RunProgram(" ns", ZentroxMain).Resident);
  FarPointer ours = VectorOf(KeyboardInterrupt);
  FarPointer other{0x0100, 0x7000};
  BindHandler(other, {0x9C, 0x2E, 0xFF, 0x1E}, [ours](Registers& r) { CallHandlerAt(ours, r); });
  SetVectorOf(KeyboardInterrupt, other);
  ProgramResult second = RunProgram(" ns", ZentroxMain);
  EXPECT_TRUE(second.Resident);
  EXPECT_EQ(SpareVector, 0x61);
  EXPECT_TRUE(SamePointer(VectorOf(0x61), other));
}

TEST_F(StartUpTest, StartUpClearsRegistersAndKeepsOnlyTheResidentPart) {
  RegisterOf('Q') = RealOne;
  ErrorCode = 7;
  ProgramResult result = RunProgram(" ns", ZentroxMain);
  EXPECT_TRUE(IsZero(RegisterOf('Q')));
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_GT(result.ParagraphsKept, 0);
}

// The state a start-up run may change: the vector table and the memory chain
// (free neighbours joined, as DOS joins them when it next looks for room).
struct MachineState {
  std::vector<uint8_t> Vectors;
  std::vector<MemoryBlock> Chain;
  bool operator==(const MachineState&) const = default;
};

MachineState StateNow() {
  EXPECT_EQ(AllocateMemory(0xFFFF), 0);
  std::vector<uint8_t> vectors(0x400);
  for (uint16_t i = 0; i < vectors.size(); ++i)
    vectors[i] = PeekByte(0, i);
  return MachineState{vectors, MemoryChain()};
}

const char* const UsageFirstLine = "Usage: ZENTROX [key] [NS] [/E] [/L] [/U] [/?]";

struct SwitchCase {
  const char* Tail;
  const char* FirstRow;
  const char* SecondRow;
  bool Installed;
  uint16_t Scan;
};

TEST_F(StartUpTest, SwitchesAreTakenOutBeforeTheParametersAreRead) {
  const SwitchCase cases[] = {
      {" /?", UsageFirstLine, nullptr, false, 0},
      {" 59 ns /?", UsageFirstLine, nullptr, false, 0},
      {" /? ALTC", UsageFirstLine, nullptr, false, 0},
      {" /x", " Invalid parameters", " Unknown switch: /x", false, 0},
      {" 59 /Q ns", " Invalid parameters", " Unknown switch: /Q", false, 0},
      {" /EX", " Invalid parameters", " Unknown switch: /EX", false, 0},
      {" /", " Invalid parameters", " Unknown switch: /", false, 0},
      {" /x /?", " Invalid parameters", " Unknown switch: /x", false, 0},
      {" /e ns", DefaultLines[0], DefaultLines[1], true, 0x2E},
      {" 59 /E ns", UserKeyLines[0], UserKeyLines[1], true, 59},
      {" /l 59 ns", UserKeyLines[0], UserKeyLines[1], true, 59},
      {" ns /L", DefaultLines[0], DefaultLines[1], true, 0x2E},
      {" NS /E 59", " Invalid parameters", nullptr, false, 0},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(std::string("tail '") + c.Tail + "'");
    ResetMachine();
    const MachineState before = StateNow();
    ProgramResult result = RunProgram(c.Tail, ZentroxMain);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Resident, c.Installed);
    std::vector<std::string> rows = WrittenRows(25);
    EXPECT_EQ(rows[0], c.FirstRow);
    if (c.SecondRow != nullptr) {
      EXPECT_EQ(rows[1], c.SecondRow);
    }
    if (!c.Installed) {
      EXPECT_EQ(StateNow(), before);
      continue;
    }
    EXPECT_TRUE(HookInVector());
    EXPECT_EQ(HotKey.Scan, c.Scan);
    EXPECT_EQ(rows[2], ""); // no notice
  }
}

TEST_F(StartUpTest, UsageNamesEverySwitchAndChangesNothingWhenInstalled) {
  ASSERT_TRUE(RunProgram(" ns", ZentroxMain).Resident);
  FillScreen({});
  MoveCursor(1, 1);
  const MachineState installed = StateNow();
  ProgramResult usage = RunProgram(" /?", ZentroxMain);
  EXPECT_EQ(usage.ExitCode, 0);
  EXPECT_FALSE(usage.Resident);
  EXPECT_EQ(StateNow(), installed);
  std::vector<std::string> rows = WrittenRows(25);
  EXPECT_EQ(rows[0], UsageFirstLine);
  std::string text;
  for (const std::string& row : rows) {
    EXPECT_LE(row.size(), 79u);
    text += row + "\n";
  }
  for (const char* word :
       {"  NS ", "  /E ", "  /L ", "  /U ", "  /? ", "ZENTROX 59", "ZENTROX.DOC"})
    EXPECT_NE(text.find(word), std::string::npos) << word;
}

// /U: what a start-up with /U printed, and its exit code.
struct Removal {
  uint8_t ExitCode;
  std::string Line;
};

Removal RemoveZentrox() {
  FillScreen({});
  MoveCursor(1, 1);
  ProgramResult result = RunProgram(" /u", ZentroxMain);
  EXPECT_FALSE(result.Resident);
  return Removal{result.ExitCode, Trimmed(ScreenRow(1))};
}

TEST_F(StartUpTest, RemovalPutsVectorsAndMemoryBackAndAllowsANewInstall) {
  const MachineState before = StateNow();
  ASSERT_TRUE(RunProgram(" ns", ZentroxMain).Resident);
  EXPECT_NE(StateNow(), before);
  Removal removed = RemoveZentrox();
  EXPECT_EQ(removed.ExitCode, 0);
  EXPECT_EQ(removed.Line, "Zentrox removed from memory.");
  EXPECT_EQ(StateNow(), before);
  // Nothing left to remove; then a new install works as the first did.
  Removal again = RemoveZentrox();
  EXPECT_EQ(again.ExitCode, 1);
  EXPECT_EQ(again.Line, "Zentrox is not resident; nothing removed.");
  EXPECT_EQ(StateNow(), before);
  ProgramResult second = RunProgram(" ns", ZentroxMain);
  EXPECT_TRUE(second.Resident);
  EXPECT_TRUE(HookInVector());
  EXPECT_EQ(SpareVector, 0x60);
}

TEST_F(StartUpTest, RemovalPutsBackTheBiosMarkOfTheSpareVector) {
  SetVectorOf(0x60, FarPointer{0x1234, 0x5000});
  SetVectorOf(0x61, FreeVectorMark);
  const MachineState before = StateNow();
  ASSERT_TRUE(RunProgram(" ns", ZentroxMain).Resident);
  ASSERT_EQ(SpareVector, 0x61);
  EXPECT_EQ(RemoveZentrox().ExitCode, 0);
  EXPECT_EQ(StateNow(), before);
}

// Another program's handler put into vector 16h, in front of the one there.
void ChainAnotherProgram() {
  FarPointer previous = VectorOf(KeyboardInterrupt);
  FarPointer other{0x0100, 0x7000};
  BindHandler(other, {0x9C, 0x2E, 0xFF, 0x1E},
              [previous](Registers& r) { CallHandlerAt(previous, r); });
  SetVectorOf(KeyboardInterrupt, other);
}

TEST_F(StartUpTest, RemovalRefusedWhileAnotherProgramHoldsTheVectors) {
  ASSERT_TRUE(RunProgram(" ns", ZentroxMain).Resident);
  FarPointer ours = VectorOf(KeyboardInterrupt);
  ChainAnotherProgram();
  MachineState chained = StateNow();
  Removal hooked = RemoveZentrox();
  EXPECT_EQ(hooked.ExitCode, 2);
  EXPECT_EQ(hooked.Line, "Zentrox cannot be removed: another program has hooked INT 16h since.");
  EXPECT_EQ(StateNow(), chained);
  // Our hook back in front, but the spare vector taken by someone else.
  SetVectorOf(KeyboardInterrupt, ours);
  SetVectorOf(0x60, FarPointer{0x0200, 0x7000});
  MachineState spareTaken = StateNow();
  Removal spare = RemoveZentrox();
  EXPECT_EQ(spare.ExitCode, 2);
  EXPECT_EQ(spare.Line, "Zentrox cannot be removed: another program has changed its spare vector.");
  EXPECT_EQ(StateNow(), spareTaken);
}

TEST_F(StartUpTest, RemovalTakesTheTopOfTwoCopies) {
  ASSERT_TRUE(RunProgram(" ns", ZentroxMain).Resident);
  ChainAnotherProgram();
  const MachineState chained = StateNow();
  ASSERT_TRUE(RunProgram(" ns", ZentroxMain).Resident);
  ASSERT_EQ(SpareVector, 0x61);
  EXPECT_EQ(RemoveZentrox().ExitCode, 0);
  EXPECT_EQ(StateNow(), chained);
  EXPECT_EQ(RemoveZentrox().ExitCode, 2); // the first copy, behind the other program
}

std::vector<MemoryBlock> ConventionalBlocks(const std::vector<MemoryBlock>& chain) {
  std::vector<MemoryBlock> low;
  for (const MemoryBlock& block : chain)
    if (block.Segment < UpperMemoryStart) low.push_back(block);
  return low;
}

struct LoadCase {
  bool UpperMemory;
  const char* Tail;
  uint16_t Strategy; // the allocation strategy and link found
  uint8_t Link;
  bool High;
};

// With an upper memory block free, the resident part moves there and start-up
// keeps no conventional memory; /L, or no upper memory, keeps it low. The
// strategy and the link are put back either way.
TEST(LoadHigh, ResidentPartGoesIntoUpperMemoryWhenThereIsRoom) {
  const LoadCase cases[] = {
      {true, " ns", 0x0000, 0, true},   {true, " NS", 0x0001, 1, true},
      {true, " ns", 0x0082, 0, true},   {true, " ns /l", 0x0000, 0, false},
      {false, " ns", 0x0000, 0, false},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Tail << " upper " << c.UpperMemory << " strategy "
                                      << c.Strategy << " link " << int(c.Link));
    MachineSetup setup;
    setup.UpperMemory = c.UpperMemory;
    ResetMachine(setup);
    SetAllocationStrategy(c.Strategy);
    SetUpperMemoryLink(c.Link);
    const MachineState before = StateNow();
    ProgramResult result = RunProgram(c.Tail, ZentroxMain);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Resident, !c.High);
    EXPECT_EQ(CurrentAllocationStrategy(), c.Strategy);
    EXPECT_EQ(UpperMemoryLinked(), c.Link == 1);
    EXPECT_TRUE(HookInVector());
    FarPointer hook = VectorOf(KeyboardInterrupt);
    EXPECT_EQ(hook.Segment >= UpperMemoryStart, c.High);
    SetUpperMemoryLink(1);
    const MachineState installed = StateNow();
    SetUpperMemoryLink(c.Link);
    // One block holds the resident part: its own owner, named ZENTROX when
    // start-up moved it (DOS names a program's block when it loads it). The
    // copy in upper memory leaves the PSP behind: its block starts with the
    // image's offset 100h, PspParagraphs above the hook's segment.
    const uint16_t residentBlock =
        c.High ? static_cast<uint16_t>(hook.Segment + PspParagraphs) : hook.Segment;
    int owned = 0;
    for (const MemoryBlock& block : installed.Chain) {
      if (block.Owner != residentBlock) continue;
      ++owned;
      EXPECT_EQ(block.Segment, residentBlock);
      EXPECT_EQ(block.Paragraphs,
                c.High ? ResidentImageParagraphs - PspParagraphs : ResidentImageParagraphs);
      if (c.High) {
        EXPECT_EQ(block.Name, "ZENTROX");
      }
    }
    EXPECT_EQ(owned, 1);
    if (c.High) {
      // Conventional memory as before: no block of ours below A000h.
      EXPECT_EQ(ConventionalBlocks(installed.Chain), ConventionalBlocks(before.Chain));
    }

    // The calculator opens from where it lives; a second start finds it there.
    PushKeys({kbAltC});
    PushText("2+3\r");
    PushKeys({kbEsc});
    // The key typed once it has closed is what the read gets.
    OnKeyboardStarved([] { PushKey(KeyOf('x')); });
    RunProgram("", [] {
      Registers read{};
      RaiseInterrupt(KeyboardInterrupt, read);
      EXPECT_EQ(read.ax, KeyOf('x'));
      return 0;
    });
    EXPECT_TRUE(RegisterOf('Z') == RealFromInteger(5));
    FillScreen({});
    MoveCursor(1, 1);
    EXPECT_FALSE(RunProgram(" ns", ZentroxMain).Resident);
    EXPECT_EQ(Trimmed(ScreenRow(1)), "Zentrox is already Installed!");

    // /U takes it out of either place, and everything is as before.
    Removal removed = RemoveZentrox();
    EXPECT_EQ(removed.ExitCode, 0);
    EXPECT_EQ(StateNow(), before);
    EXPECT_EQ(CurrentAllocationStrategy(), c.Strategy);
    EXPECT_EQ(UpperMemoryLinked(), c.Link == 1);
  }
}

// Behind another program's hook, /U still finds the copy in the memory chain,
// low (in the PSP's block) or high (in a block that starts at its offset 100h),
// and says why it cannot remove it.
TEST(LoadHigh, RemovalBehindAnotherProgramFindsTheCopyInEitherPlace) {
  for (bool upper : {false, true}) {
    SCOPED_TRACE(upper ? "upper memory" : "conventional memory");
    MachineSetup setup;
    setup.UpperMemory = upper;
    ResetMachine(setup);
    RunProgram(" ns", ZentroxMain);
    ASSERT_EQ(VectorOf(KeyboardInterrupt).Segment >= UpperMemoryStart, upper);
    ChainAnotherProgram();
    Removal hooked = RemoveZentrox();
    EXPECT_EQ(hooked.ExitCode, 2);
    EXPECT_EQ(hooked.Line, "Zentrox cannot be removed: another program has hooked INT 16h since.");
  }
}

struct NumberCase {
  const char* Text;
  bool Valid;
  int16_t Value;
};

TEST(HotKeyNumber, ReadsSignedDecimalAndDollarHex) {
  const NumberCase cases[] = {
      {"59", true, 59},    {"+59", true, 59},    {"-1", true, -1},       {"$3B", true, 59},
      {"$3b", true, 59},   {"0", true, 0},       {"32767", true, 32767}, {"-32768", true, -32768},
      {"$FFFF", true, -1}, {"007", true, 7},     {"32768", false, 0},    {"", false, 0},
      {"$", false, 0},     {"-", false, 0},      {"5x", false, 0},       {"x5", false, 0},
      {"NS", false, 0},    {"$10000", false, 0}, {"5 ", false, 0},       {"$G", false, 0},
  };
  for (const NumberCase& c : cases) {
    int16_t value = 12345;
    bool valid = ParseHotKeyNumber(c.Text, static_cast<int>(std::string(c.Text).size()), value);
    EXPECT_EQ(valid, c.Valid) << c.Text;
    if (c.Valid) {
      EXPECT_EQ(value, c.Value) << c.Text;
    }
  }
}

} // namespace
