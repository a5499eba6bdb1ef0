// batch_options.cpp - the batch evaluator's command line: options, input
// words, the help texts of both conventions and the messages about bad words.
#include "batch/batch_options.h"

#include <initializer_list>

#include "engine/language.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace {

// The help of zentrox-eval, after "Usage: " and the program's name.
constexpr const char* UnixHelp[] = {
    " [OPTION]... [FILE]...",
    "Evaluates each line of the FILEs (standard input when there is none, or for",
    "\"-\") as the calculator does on ENTER and writes the rows it shows for that",
    "line, trailing blanks cut:",
    "  a result: a blank, the fixed form, the scientific form from column 23;",
    "  an error: \"ERROR #\" and the number, then the message row;",
    "  a blank line: \" Register Z cleared\" (Z becomes 0);",
    "  an overflow: \"SCREWED!\", then the rows of error 13.",
    "Registers start at 0 and keep their values from line to line and file to",
    "file.",
    "",
    "  --mode=NAME, --mode NAME",
    "               the angle mode to start in: degrees (the default), radians",
    "               or gradians, in any case; /M:NAME is the same",
    "  -h, --help   this text (/? is the same)",
    "  --version    the name and version of this program",
    "  --           every word after it is a FILE",
    "",
    "A line \"#mode radians\", \"#mode degrees\" or \"#mode gradians\" (any case)",
    "changes the angle mode as Alt-M does and writes nothing; any other line",
    "beginning with \"#\" is a comment. A UTF-8 byte-order mark at the start of a",
    "FILE is skipped. Lines end in LF, CR LF or CR. A line of 38 characters or",
    "more, which the calculator's input field cannot take (it holds 37), is",
    "reported on standard error with its FILE and line number, and skipped.",
    "",
    "Exit status: 0 when every line was evaluated; 1 when a line was skipped, a",
    "FILE could not be read or the rows could not be written; 2 for a bad option.",
};

// The help of ZEVAL.COM, after the program's name.
constexpr const char* DosHelp[] = {
    " evaluates lines as the Zentrox calculator does on ENTER.",
    "",
    "ZEVAL [/M:mode] [file...] [< lines] [> rows]",
    "",
    "  /M:mode  The angle mode to start in: DEGREES (the default), RADIANS or",
    "           GRADIANS.",
    "  file     A file of lines; without one, ZEVAL reads standard input.",
    "  /?       Shows this help.",
    "Switches and mode names may be written in any case.",
    "",
    "For each line ZEVAL writes the rows the calculator shows: a result in the",
    "fixed and the scientific form, or \"ERROR #\", the number and the message.",
    "Registers start at 0 and keep their values from line to line and from file",
    "to file. A line \"#mode RADIANS\" (or DEGREES, GRADIANS) changes the angle",
    "mode; any other line beginning with # is a comment. A line of 38 characters",
    "or more (the input field holds 37) is reported and skipped.",
    "",
    "ERRORLEVEL 1: a line was skipped, a file could not be read or the rows",
    "could not be written; 2: a bad switch. --mode NAME and --help work too.",
};

// Kept in lower case, because SameWord lowers only the typed text and compares it with this word
// as it stands. The sizeof below counts the terminating zero, hence the minus 1: 7 - 1 = 6.
constexpr char ModeOption[] = "--mode";
constexpr int ModeOptionLength = sizeof ModeOption - 1;
constexpr char ModeSwitch[] = "/m:";
constexpr int ModeSwitchLength = sizeof ModeSwitch - 1;

// Changes the letters A to Z only; digits, signs and bytes above 127 come back as they are.
char LowerCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The length test comes first, so that SameWord never looks past the end of a text shorter than
// the word.
bool StartsWith(const char* text, int length, const char* word, int wordLength) {
  return length >= wordLength && SameWord(text, wordLength, word);
}

// TakeOptions and NextInputWord both sort words through RoleOf, so they agree on which words are
// options, values and files.
enum WordRole {
  InputRole,
  OptionRole,
  OptionWithValueRole, // the next word is the option's value
  EndOfOptionsRole,
};

// The order of the tests matters: "--" is picked out before the general "-" case would make it an
// option, and a lone "-" passes both and ends as an input word. Only the exact word "--mode"
// claims the next word; "--mode=degrees" carries its own value.
WordRole RoleOf(const BatchProgram& program, const char* text, int length) {
  if (length == 2 && text[0] == '-' && text[1] == '-') return EndOfOptionsRole;
  if (length >= 2 && text[0] == '-')
    return SameWord(text, length, ModeOption) ? OptionWithValueRole : OptionRole;
  if (length >= 1 && text[0] == '/') {
    // Without DOS conventions just "/?", "/m" and words starting with "/m:" are options, so
    // "/mode" is still a file name there.
    if (program.DosConventions || SameWord(text, length, "/?") || SameWord(text, length, "/m") ||
        StartsWith(text, length, ModeSwitch, ModeSwitchLength))
      return OptionRole;
  }
  return InputRole;
}

template <int N> void WriteLines(const char* const (&lines)[N]) {
  for (const char* line : lines) {
    WriteStream(WriteStandardOutput, line);
    WriteStream(WriteStandardOutput, LineEnd);
  }
}

void WriteHelp(const BatchProgram& program) {
  // The first line of either help begins with a blank and completes the line that starts with the
  // program's name.
  if (!program.DosConventions) WriteStream(WriteStandardOutput, "Usage: ");
  WriteStream(WriteStandardOutput, program.Name);
  if (program.DosConventions) {
    WriteLines(DosHelp);
  } else {
    WriteLines(UnixHelp);
  }
}

// A bad word: its message, then where the help is.
int BadCommandLine(const BatchProgram& program, const char* what, const char* text,
                   const char* after = "'") {
  // The default for after closes the quote that what opened: "unknown mode '" and the text abc
  // give "unknown mode 'abc'".
  ReportProblem(program, what, text, after);
  if (program.DosConventions) {
    WriteStream(WriteStandardError, "Type ");
    WriteStream(WriteStandardError, program.Name);
    WriteStream(WriteStandardError, " /? for help.");
  } else {
    WriteStream(WriteStandardError, "Try '");
    WriteStream(WriteStandardError, program.Name);
    WriteStream(WriteStandardError, " --help'.");
  }
  WriteStream(WriteStandardError, LineEnd);
  return StatusBadCommandLine;
}

// The mode named after an option: 0, or the exit status after its message.
int TakeMode(const BatchProgram& program, const char* name, Real& startFactor) {
  // On failure startFactor keeps its earlier value, but the caller stops at the status anyway.
  if (AngleFactorOf(name, TextLength(name), startFactor)) return 0;
  return BadCommandLine(program, "unknown mode '", name);
}

} // namespace

bool SameWord(const char* text, int length, const char* word) {
  // Equal lengths are required first, so a mere prefix does not match, and text needs no
  // terminating zero.
  if (length != TextLength(word)) return false;
  for (int i = 0; i < length; ++i)
    if (LowerCase(text[i]) != word[i]) return false;
  return true;
}

// Writes factor on a match only. A "#mode" line with an unknown name therefore leaves the angle
// mode in force as it was.
bool AngleFactorOf(const char* name, int length, Real& factor) {
  for (const AngleMode& mode : AngleModes) {
    int nameLength = AngleModeNameLength;
    // Table names are padded with blanks to a fixed width, which are cut before the lengths are
    // compared. Each name must hold at least one other character, or the index would run below 0.
    while (mode.Name[nameLength - 1] == ' ')
      --nameLength;
    if (length != nameLength) continue;
    int i = 0;
    while (i < length && LowerCase(name[i]) == LowerCase(mode.Name[i]))
      ++i;
    if (i == length) {
      factor = mode.Factor;
      return true;
    }
  }
  return false;
}

void WriteStream(void (*write)(const char*, int), const char* text) {
  write(text, TextLength(text));
}

void ReportProblem(const BatchProgram& program, const char* a, const char* b, const char* c,
                   const char* d) {
  for (const char* part : {program.Name, ": ", a, b, c, d, LineEnd})
    WriteStream(WriteStandardError, part);
}

// Goes through the words from left to right and stops at the first that settles the outcome: a
// help request before a bad word wins, and a bad word before it is reported instead. When several
// options name a mode, the last one holds.
int TakeOptions(const BatchProgram& program, int count, CommandWord word, Real& startFactor) {
  char text[FileNameCapacity];
  startFactor = DegreesFactor;
  for (int n = 1; n <= count; ++n) {
    // One byte less than the array is offered, so the zero always fits, at index 255 at the
    // latest.
    int length = word(n, text, FileNameCapacity - 1);
    text[length] = '\0';
    WordRole role = RoleOf(program, text, length);
    if (role == EndOfOptionsRole) break;
    if (role == InputRole) continue;
    if (SameWord(text, length, "-h") || SameWord(text, length, "--help") ||
        SameWord(text, length, "/?")) {
      WriteHelp(program);
      return -1;
    }
    // A program without a Version lets this word fall through to the unknown option message.
    if (program.Version != nullptr && SameWord(text, length, "--version")) {
      WriteStream(WriteStandardOutput, program.Name);
      WriteStream(WriteStandardOutput, " ");
      WriteStream(WriteStandardOutput, program.Version);
      WriteStream(WriteStandardOutput, LineEnd);
      return -1;
    }
    if (role == OptionWithValueRole) {
      // Tested before n moves on, since there is no word after the last to fetch.
      if (n == count) return BadCommandLine(program, "option '", text, "' needs a mode name");
      // The next word is the value whatever it looks like: "--mode --help" complains of the
      // unknown mode '--help'.
      length = word(++n, text, FileNameCapacity - 1);
      text[length] = '\0';
      int status = TakeMode(program, text, startFactor);
      if (status != 0) return status;
      continue;
    }
    // In "--mode=radians" the sign stands at index 6 and the name starts at 7. A word such as
    // "--modes" fails here and is refused below.
    if (StartsWith(text, length, ModeOption, ModeOptionLength) && text[ModeOptionLength] == '=') {
      int status = TakeMode(program, text + ModeOptionLength + 1, startFactor);
      if (status != 0) return status;
      continue;
    }
    if (StartsWith(text, length, ModeSwitch, ModeSwitchLength)) {
      int status = TakeMode(program, text + ModeSwitchLength, startFactor);
      if (status != 0) return status;
      continue;
    }
    if (SameWord(text, length, "/m"))
      return BadCommandLine(program, "switch '", text, "' needs a mode: /M:NAME");
    // A word with "/" gets this far only under DOS conventions; elsewhere RoleOf has made it an
    // input word.
    return BadCommandLine(program, text[0] == '/' ? "unknown switch '" : "unknown option '", text);
  }
  return 0;
}

// Starts again from word 1 at each call, because the role of a word depends on those before it.
// With the words "a.txt --mode degrees -- -b", after = 0 gives 1; after = 1 passes over 2 and its
// value 3, sees "--" at 4 and gives 5.
int NextInputWord(const BatchProgram& program, int count, CommandWord word, int after) {
  char text[FileNameCapacity];
  bool optionsEnded = false;
  for (int n = 1; n <= count; ++n) {
    int length = word(n, text, FileNameCapacity - 1);
    WordRole role = optionsEnded ? InputRole : RoleOf(program, text, length);
    // The "--" itself is not returned, but a second one after it counts as a file name.
    if (role == EndOfOptionsRole) optionsEnded = true;
    if (role == OptionWithValueRole) ++n;
    if (role == InputRole && n > after) return n;
  }
  return 0;
}
