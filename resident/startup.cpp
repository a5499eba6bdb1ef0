// startup.cpp - start-up and installation: parameters, the already-installed test,
// the search for a spare vector, the hook, the sign-on lines, staying resident.
#include "display/display.h"
#include "engine/engine.h"
#include "platform/parameters.h"
#include "platform/platform.h"
#include "popup/popup.h"
#include "resident/resident.h"

HotKeyCodes HotKey = {0, HotKeyDefaultScan};
uint8_t SpareVector = 0;
bool PopupActive = false;

namespace {

// Start-up runs once; its texts need not stay resident.
StartupData const char AlreadyInstalledText[] = "Zentrox is already Installed!";
StartupData const char NoVectorText[] = "Can't find available interrupts! Zentrox not installed";
StartupData const char InvalidParametersText[] = " Invalid parameters";
StartupData const char ResidentDefaultText[] = " Halvorn's memory resident calculator now resident";
StartupData const char HotKeyDefaultText[] = "               Hot-Key is ALT-C";
StartupData const char ResidentUserKeyText[] = " Halvorn's memory resident calulator now resident";
StartupData const char HotKeyUserText[] = "           Using user defined Hot-Key";

// The sign-on notice, 21 lines, one after the other, each ended by '\n'.
StartupData const char NoticeText[] =
    "\n"
    "  Zentrox 2.4, a memory-resident scientific calculator for DOS text mode.\n"
    "  Zentrox is free software under the MIT licence: use, copy, change and\n"
    "  share it freely. The licence is in LICENSE.TXT; Zentrox comes with no\n"
    "  warranty of any kind.\n"
    "\n"
    "  The manual is ZENTROX.DOC; the source is in the project's repository.\n"
    "\n"
    "  Found a bug? Open an issue in the project's source repository, or tell\n"
    "  the maintainers, with what you typed, what Zentrox showed and what you\n"
    "  expected to see.\n"
    "\n"
    "  Thanks to everyone who reports bugs and sends in improvements!\n"
    "  If you want to avoid this message in the future,\n"
    "  use the NS parameter.  See ZENTROX.DOC for other parameters.\n"
    "\n"
    "  Also from the Zentrox project:\n"
    "     ZEVAL.COM    - evaluates the lines of files or of standard input,\n"
    "                    as the calculator does on ENTER (ZEVAL /? - the usage)\n"
    "     ZENTROX /L   - stays in conventional memory, even with upper memory free\n"
    "     ZENTROX /U   - removes Zentrox from memory; ZENTROX /? - the usage\n";

// The usage for /?.
StartupData const char UsageText[] =
    "Usage: ZENTROX [key] [NS] [/E] [/L] [/U] [/?]\n"
    "  key  the hot key's scan code 1-255, decimal or $hex (default 46, Alt-C)\n"
    "  NS   no sign-on notice (after the key, when one is given)\n"
    "  /E   changes nothing: extended reads (function 10h) are always watched\n"
    "  /L   stay in conventional memory, even when upper memory is free\n"
    "  /U   remove Zentrox from memory\n"
    "  /?   show this usage\n"
    "Hot keys: ZENTROX 59 or ZENTROX $3B (F1), ZENTROX 30 NS (Alt-A, no notice)\n"
    "The manual is ZENTROX.DOC.\n";

StartupData const char UnknownSwitchText[] = " Unknown switch: ";
StartupData const char RemovedText[] = "Zentrox removed from memory.";
StartupData const char NotResidentText[] = "Zentrox is not resident; nothing removed.";
StartupData const char HookedSinceText[] =
    "Zentrox cannot be removed: another program has hooked INT 16h since.";
StartupData const char SpareChangedText[] =
    "Zentrox cannot be removed: another program has changed its spare vector.";

StartupData const char ResidentBlockName[] = "ZENTROX";

// Exit codes of /U.
constexpr uint8_t RemovedExit = 0;
constexpr uint8_t NotResidentExit = 1;
constexpr uint8_t NotRemovableExit = 2;

// What start-up leaves in the resident record for a later /U: a mark, the
// spare vector, the keyboard handler it holds, what it held before, and the
// memory block that holds the resident part (the PSP's, or the upper memory
// block of a copy, which starts PspParagraphs above the copy's segment).
enum RecordField : uint16_t {
  RecordMarkWord,
  RecordSpareWord,
  RecordSavedOffsetWord,
  RecordSavedSegmentWord,
  RecordBeforeOffsetWord,
  RecordBeforeSegmentWord,
  RecordBlockWord,
};
constexpr uint16_t RecordMark = 0x585A; // "ZX"

StartupCode char UpperCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Writes text, one line at every '\n'.
StartupCode void WriteLines(const char* text) {
  int start = 0;
  for (int i = 0; text[i] != '\0'; ++i) {
    if (text[i] == '\n') {
      WriteText(text + start, i - start);
      WriteNewLine();
      start = i + 1;
    }
  }
}

// A word beginning with '/' is a switch; the others are the positional
// parameters, counted without the switches.
StartupCode bool IsSwitch(int word) {
  char first;
  return ParameterText(word, &first, 1) == 1 && first == '/';
}

// The word number of positional parameter n, 0 when there is none.
StartupCode int PositionalWord(int n) {
  int count = ParameterCount();
  for (int word = 1; word <= count; ++word)
    if (!IsSwitch(word) && --n == 0) return word;
  return 0;
}

StartupCode int PositionalCount() {
  int count = 0;
  while (PositionalWord(count + 1) != 0)
    ++count;
  return count;
}

// True when positional parameter n, cut to 20 characters and upper-cased, is "NS".
StartupCode bool ParameterIsNS(int n) {
  char text[ParameterCapacity];
  int length = ParameterText(PositionalWord(n), text, ParameterCapacity);
  return length == 2 && UpperCase(text[0]) == 'N' && UpperCase(text[1]) == 'S';
}

struct Switches {
  bool Help;   // /?
  bool Remove; // /U
  bool Low;    // /L
  int Unknown; // the word of the first unknown switch, 0 when none
};

StartupCode Switches ReadSwitches() {
  Switches found = {};
  int count = ParameterCount();
  for (int word = 1; word <= count; ++word) {
    char text[ParameterCapacity];
    int length = ParameterText(word, text, ParameterCapacity);
    if (text[0] != '/') continue;
    char letter = length == 2 ? UpperCase(text[1]) : '\0';
    if (letter == '?')
      found.Help = true;
    else if (letter == 'U')
      found.Remove = true;
    else if (letter == 'L')
      found.Low = true;
    // /E is still taken and changes nothing: extended reads are always watched.
    else if (letter != 'E' && found.Unknown == 0)
      found.Unknown = word;
  }
  return found;
}

StartupCode bool SameFarPointer(FarPointer a, FarPointer b) {
  return a.Segment == b.Segment && a.Offset == b.Offset;
}

// The first code bytes of the handler in vector 16h are those of our own hook.
StartupCode bool HookIsOurs(FarPointer handler) {
  const uint8_t* signature = KeyboardHookSignature();
  for (int i = 0; i < HookSignatureLength; ++i)
    if (ReadFarByte(handler.Segment, static_cast<uint16_t>(handler.Offset + i)) != signature[i])
      return false;
  return true;
}

StartupCode bool VectorIsFree(FarPointer vector) {
  return SameFarPointer(vector, FarPointer{0, 0}) ||
         SameFarPointer(vector, FarPointer{0xF815, 0xF000});
}

StartupCode uint16_t RecordWord(uint16_t segment, RecordField word) {
  return ReadFarWord(segment, static_cast<uint16_t>(ResidentRecordOffset() + 2 * word));
}

StartupCode FarPointer RecordPointer(uint16_t segment, RecordField offsetWord) {
  return FarPointer{RecordWord(segment, offsetWord),
                    RecordWord(segment, static_cast<RecordField>(offsetWord + 1))};
}

// Fills our own resident record (in the code segment of the hook's entry).
StartupCode void WriteRecord(uint16_t segment, FarPointer saved, FarPointer before,
                             uint16_t block) {
  const uint16_t words[] = {RecordMark,    SpareVector,    saved.Offset, saved.Segment,
                            before.Offset, before.Segment, block};
  for (uint16_t i = 0; i < sizeof words / sizeof words[0]; ++i)
    WriteFarWord(segment, static_cast<uint16_t>(ResidentRecordOffset() + 2 * i), words[i]);
}

// A resident copy of this program at segment: its hook's entry and its record
// where ours are.
StartupCode bool CopyAt(uint16_t segment, uint16_t hookOffset) {
  uint16_t spare = RecordWord(segment, RecordSpareWord);
  return HookIsOurs(FarPointer{hookOffset, segment}) &&
         RecordWord(segment, RecordMarkWord) == RecordMark && spare >= FirstSpareVector &&
         spare <= LastSpareVector;
}

// A resident copy of this program whose record names block as its own: loaded
// low, in the PSP's block (the same segment); loaded high, PspParagraphs below.
StartupCode bool CopyOf(uint16_t block, uint16_t segment, uint16_t hookOffset) {
  return CopyAt(segment, hookOffset) && RecordWord(segment, RecordBlockWord) == block;
}
StartupCode bool CopyOwning(uint16_t block, uint16_t hookOffset) {
  return CopyOf(block, block, hookOffset) ||
         CopyOf(block, static_cast<uint16_t>(block - PspParagraphs), hookOffset);
}

// True when the memory chain, upper memory included, holds a resident copy
// (a block that owns itself and holds a copy; our own block is not one).
StartupCode bool CopyInMemory(uint16_t hookOffset) {
  uint16_t own = ProgramSegmentPrefix();
  uint8_t link = UpperMemoryLink();
  SetUpperMemoryLink(1);
  bool found = false;
  for (uint16_t mcb = FirstMemoryBlock();;) {
    uint8_t type = ReadFarByte(mcb, McbType);
    if (!IsMcbType(type)) break;
    uint16_t block = static_cast<uint16_t>(mcb + 1);
    if (block != own && ReadFarWord(mcb, McbOwner) == block && CopyOwning(block, hookOffset))
      found = true;
    if (type == McbLast) break;
    mcb = static_cast<uint16_t>(block + ReadFarWord(mcb, McbSize));
  }
  SetUpperMemoryLink(link);
  return found;
}

// An upper memory block of paragraphs, 0 when DOS has none: the upper blocks
// linked and the allocation high only for the one request, the strategy and
// the link put back as they were.
StartupCode uint16_t AllocateUpperBlock(uint16_t paragraphs) {
  uint16_t strategy = AllocationStrategy();
  uint8_t link = UpperMemoryLink();
  if (!SetUpperMemoryLink(1)) return 0;
  SetAllocationStrategy(HighOnlyFirstFit);
  uint16_t block = AllocateMemory(paragraphs);
  SetAllocationStrategy(strategy);
  SetUpperMemoryLink(link);
  // A DOS without upper memory may give conventional memory instead.
  if (block != 0 && block < UpperMemoryStart) {
    FreeMemory(block);
    block = 0;
  }
  return block;
}

// The name in a memory control block: up to 8 characters, zeros after them.
StartupCode void NameBlock(uint16_t block, const char* name) {
  uint16_t mcb = static_cast<uint16_t>(block - 1);
  for (uint16_t i = 0; i < McbNameLength; i += 2) {
    uint16_t low = static_cast<uint8_t>(*name);
    if (*name != '\0') ++name;
    uint16_t high = static_cast<uint8_t>(*name);
    if (*name != '\0') ++name;
    WriteFarWord(mcb, static_cast<uint16_t>(McbName + i), static_cast<uint16_t>(low | (high << 8)));
  }
}

// Joins free blocks, upper memory included, as DOS does when it looks for
// room: a request it cannot meet, with the upper blocks linked.
StartupCode void JoinFreeBlocks() {
  uint8_t link = UpperMemoryLink();
  SetUpperMemoryLink(1);
  AllocateMemory(0xFFFF);
  SetUpperMemoryLink(link);
}

// /U: removes the copy whose hook is in vector 16h, when its spare vector still
// holds the handler it saved; otherwise says why not and changes nothing.
[[noreturn]] StartupCode void Remove(uint16_t hookOffset) {
  FarPointer keyboard = GetVector(KeyboardInterrupt);
  uint16_t copy = keyboard.Segment;
  if (keyboard.Offset != hookOffset || !CopyAt(copy, hookOffset)) {
    bool resident = CopyInMemory(hookOffset);
    WriteLine(resident ? HookedSinceText : NotResidentText);
    Terminate(resident ? NotRemovableExit : NotResidentExit);
  }
  uint8_t spare = static_cast<uint8_t>(RecordWord(copy, RecordSpareWord));
  FarPointer saved = RecordPointer(copy, RecordSavedOffsetWord);
  if (!SameFarPointer(GetVector(spare), saved)) {
    WriteLine(SpareChangedText);
    Terminate(NotRemovableExit);
  }
  uint16_t block = RecordWord(copy, RecordBlockWord);
  // The keys Alt-P still has queued are dropped in the copy itself before it
  // lets go of the vector: from then on it hands out none, however it is called.
  WriteCopyByte(copy, QueueEnd, 0);
  SetVector(KeyboardInterrupt, saved);
  SetVector(spare, RecordPointer(copy, RecordBeforeOffsetWord));
  NameBlock(block, "");
  FreeMemory(block);
  JoinFreeBlocks();
  WriteLine(RemovedText);
  Terminate(RemovedExit);
}

// The last step: the hook into vector 16h, and nothing after it but ending:
// resident, or (the copy in upper memory holding the hook) keeping nothing.
[[noreturn]] StartupTailCode void HookAndEnd(FarPointer entry, bool loadedHigh) {
  SetVector(KeyboardInterrupt, entry);
  if (loadedHigh) Terminate(0);
  TerminateAndStayResident(0);
}

[[noreturn]] StartupCode void Install(uint8_t candidate, bool showNotice, FarPointer entry,
                                      bool stayLow) {
  // The parameter check comes before any vector is changed.
  int count = PositionalCount();
  bool numberRead = false;
  if (count >= 2 || (count == 1 && showNotice)) {
    // The hot-key number is read from the parameter as typed, neither cut nor
    // upper-cased.
    char text[128];
    int length = ParameterText(PositionalWord(1), text, sizeof text);
    int16_t value;
    // A key's scan code is 1 to 255; any other number could never match.
    if (!ParseHotKeyNumber(text, length, value) || value < HotKeyFirstScan ||
        value > HotKeyLastScan) {
      WriteLine(InvalidParametersText);
      Terminate(0);
    }
    HotKey.Scan = static_cast<uint8_t>(value);
    numberRead = true;
  }

  if (numberRead) {
    WriteLine(ResidentUserKeyText);
    WriteLine(HotKeyUserText);
  } else {
    WriteLine(ResidentDefaultText);
    WriteLine(HotKeyDefaultText);
  }
  if (showNotice) WriteLines(NoticeText);

  // The queue starts empty (at an install only: /U empties the copy's own).
  QueueNext = QueueEnd = 0;
  FarPointer before = GetVector(candidate);
  FarPointer saved = GetVector(KeyboardInterrupt);
  SetVector(candidate, saved);
  SpareVector = candidate;
  // Loaded high: the resident part, record and all, copied into an upper
  // memory block that owns itself, so that ending gives back all of ours. The
  // copy leaves the PSP behind: the block starts with the image's offset 100h.
  uint16_t high =
      stayLow ? 0 : AllocateUpperBlock(static_cast<uint16_t>(ResidentParagraphs() - PspParagraphs));
  WriteRecord(entry.Segment, saved, before, high != 0 ? high : entry.Segment);
  if (high != 0) {
    entry.Segment = CopyResidentPart(high);
    WriteFarWord(static_cast<uint16_t>(high - 1), McbOwner, high);
    NameBlock(high, ResidentBlockName);
  }
  HookAndEnd(entry, high != 0);
}

} // namespace

StartupCode bool ParseHotKeyNumber(const char* text, int length, int16_t& value) {
  int i = 0;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int32_t magnitude = 0;
  int digits = 0;
  if (i < length && text[i] == '$') {
    // Hexadecimal gives the 16-bit pattern, as $FFFF for -1.
    for (++i; i < length; ++i, ++digits) {
      char c = UpperCase(text[i]);
      int digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else
        return false;
      magnitude = magnitude * 16 + digit;
      if (magnitude > 0xFFFF) return false;
    }
    if (digits == 0) return false;
    int32_t pattern = negative ? -magnitude : magnitude;
    value = static_cast<int16_t>(static_cast<uint16_t>(pattern & 0xFFFF));
    return true;
  }
  for (; i < length; ++i, ++digits) {
    if (text[i] < '0' || text[i] > '9') return false;
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > 32768) return false;
  }
  if (digits == 0) return false;
  int32_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > 32767) return false;
  value = static_cast<int16_t>(signedValue);
  return true;
}

StartupCode void StartUp() {
  HotKey.Character = 0;
  HotKey.Scan = HotKeyDefaultScan;
  ErrorCode = 0;
  PopupActive = false;
  ClearRegisters();

  // Switches first: each of these ends the run with nothing changed.
  Switches switches = ReadSwitches();
  if (switches.Unknown != 0) {
    char text[ParameterCapacity];
    int length = ParameterText(switches.Unknown, text, ParameterCapacity);
    WriteLine(InvalidParametersText);
    WriteText(UnknownSwitchText);
    WriteText(text, length);
    WriteNewLine();
    Terminate(0);
  }
  if (switches.Help) {
    WriteLines(UsageText);
    Terminate(0);
  }
  // Our hook's entry; the handler now in vector 16h is the one the hook
  // passes requests to while it is busy.
  FarPointer entry = KeyboardHookEntry();
  if (switches.Remove) Remove(entry.Offset);

  bool showNotice = !ParameterIsNS(1) && !ParameterIsNS(2);

  for (int candidate = FirstSpareVector; candidate <= LastSpareVector; ++candidate) {
    FarPointer spare = GetVector(static_cast<uint8_t>(candidate));
    FarPointer keyboard = GetVector(KeyboardInterrupt);
    if (HookIsOurs(keyboard)) {
      WriteLine(AlreadyInstalledText);
      WriteNewLine();
      Terminate(0);
    }
    if (VectorIsFree(spare))
      Install(static_cast<uint8_t>(candidate), showNotice, entry, switches.Low);
  }
  WriteLine(NoVectorText);
  Terminate(0);
}

StartupCode int ZentroxMain() {
  InitConsole();
  StartUp();
}
