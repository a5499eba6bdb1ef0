// batch_options.h - the command line of the batch evaluator, one set of rules
// for zentrox-eval and ZEVAL.COM: the Unix forms (--mode NAME, --mode=NAME,
// -h, --help, --, - for standard input) and the DOS forms (/M:NAME, /?) in
// either program, in any letter case and in any position; every other word
// names an input file.
#pragma once

#include "engine/real.h"

// What sets the two programs apart: their name in every message, and whose
// conventions their help shows. Under DOS conventions every word beginning
// with "/" is a switch (so an unknown one is refused); elsewhere only the
// switches above are, and "/home/lines.txt" is a file. A program with a
// Version writes its name and that version for --version, as Unix tools do.
struct BatchProgram {
  const char* Name;
  bool DosConventions;
  const char* Version = nullptr;
};

// Copies word n of the command line (1-based) into text and returns its
// length, cut to capacity, with a terminating zero when there is room: the
// contract of ParameterText.
using CommandWord = int (*)(int n, char* text, int capacity);

// Room for a file name with its terminating zero.
constexpr int FileNameCapacity = 256;

constexpr int StatusTrouble = 1;        // a line skipped, an input unread, output lost
constexpr int StatusBadCommandLine = 2; // an unknown option or mode

// Reads every option. Returns 0 to go on, with the starting angle factor set
// (degrees unless an option names another mode); -1 when the help or the
// version was asked for and written; otherwise the exit status after a message
// naming the bad word.
int TakeOptions(const BatchProgram& program, int count, CommandWord word, Real& startFactor);

// The number of the first input word after word `after` (0 for the first of
// all), or 0 when there is none. An input word is a file name or "-".
int NextInputWord(const BatchProgram& program, int count, CommandWord word, int after);

// The factor of an angle-mode name (any case); false for anything else.
bool AngleFactorOf(const char* name, int length, Real& factor);
bool SameWord(const char* text, int length, const char* word); // word in lower case

// "NAME: " and the parts, a line end, on standard error.
void ReportProblem(const BatchProgram& program, const char* a, const char* b = "",
                   const char* c = "", const char* d = "");
void WriteStream(void (*write)(const char*, int), const char* text);
