// startup.cpp - start-up and installation: parameters, the already-installed test,
// the search for a spare vector, the hook, the sign-on lines, staying resident.
#include "engine/engine.h"
#include "platform/parameters.h"
#include "platform/platform.h"
#include "popup/display.h"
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
    "  Zentrox 2.4 is made by Halvorn, who writes small resident tools.\n"
    "  Zentrox is shareware: try it for thirty days free of charge;\n"
    "  if you keep using it, please register your copy with Halvorn.\n"
    "  Registered users get the next version and a printed manual.\n"
    "\n"
    "  Questions and ideas are welcome; write to Halvorn by post.\n"
    "\n"
    "  The order form and the registration fee are in ZENTROX.DOC.\n"
    "  Copy Zentrox freely, but only whole and unchanged, with its\n"
    "  manual, and never for more than the cost of the diskette.\n"
    "\n"
    "  Many thanks to all who sent in bug reports and suggestions!\n"
    "  If you want to avoid this message in the future,\n"
    "  use the NS parameter.  See ZENTROX.DOC for other parameters.\n"
    "\n"
    "  Other resident programs from Halvorn:\n"
    "     Halvorn Notepad   - a pop-up notepad for your notes\n"
    "     Halvorn Dialer    - a pop-up phone book with a dialer\n"
    "     Halvorn Units     - a pop-up converter of units\n"
    "     Halvorn Calendar  - a pop-up calendar and appointments\n";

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

StartupCode char UpperCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// True when parameter n, cut to 20 characters and upper-cased, is "NS".
StartupCode bool ParameterIsNS(int n) {
  char text[ParameterCapacity];
  int length = ParameterText(n, text, ParameterCapacity);
  return length == 2 && UpperCase(text[0]) == 'N' && UpperCase(text[1]) == 'S';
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

[[noreturn]] StartupCode void Install(uint8_t candidate, bool showNotice) {
  // The parameter check comes before any vector is changed.
  int count = ParameterCount();
  bool numberRead = false;
  if (count >= 2 || (count == 1 && showNotice)) {
    // The hot-key number is read from the parameter as typed, neither cut nor
    // upper-cased.
    char text[128];
    int length = ParameterText(1, text, sizeof text);
    int16_t value;
    if (!ParseHotKeyNumber(text, length, value)) {
      WriteLine(InvalidParametersText);
      Terminate(0);
    }
    HotKey.Scan = static_cast<uint16_t>(value);
    numberRead = true;
  }

  SetVector(candidate, GetVector(KeyboardInterrupt));
  SetVector(KeyboardInterrupt, KeyboardHookEntry());
  SpareVector = candidate;

  if (numberRead) {
    WriteLine(ResidentUserKeyText);
    WriteLine(HotKeyUserText);
  } else {
    WriteLine(ResidentDefaultText);
    WriteLine(HotKeyDefaultText);
  }
  if (showNotice) WriteLines(NoticeText);
  TerminateAndStayResident(0);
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

  bool showNotice = !ParameterIsNS(1) && !ParameterIsNS(2);

  for (int candidate = FirstSpareVector; candidate <= LastSpareVector; ++candidate) {
    FarPointer spare = GetVector(static_cast<uint8_t>(candidate));
    FarPointer keyboard = GetVector(KeyboardInterrupt);
    if (HookIsOurs(keyboard)) {
      WriteLine(AlreadyInstalledText);
      WriteNewLine();
      Terminate(0);
    }
    if (VectorIsFree(spare)) Install(static_cast<uint8_t>(candidate), showNotice);
  }
  WriteLine(NoVectorText);
  Terminate(0);
}

StartupCode int ZentroxMain() {
  InitConsole();
  StartUp();
}
