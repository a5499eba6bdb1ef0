// help_page.h - the 25 rows of the help page as coloured pieces, each row 78
// characters; rows 1 to 24 end with a line end, row 25 does not, so the screen
// does not scroll.
#pragma once

#include "display/display.h"
#include "popup/code_page_437.h"

// Holds the help page as source data that is turned into bytes at compile time, so this text
// itself is not what gets drawn. PageSymbols in popup/help.cpp walks the pieces in order and turns
// each into a colour, its characters and, where the flag is true, a row end. PackSymbols then
// shortens runs and recurring phrases, and WriteHelpPage unpacks the result onto the screen when
// ShowHelp runs. Pieces therefore have to stand in screen order, left to right and top to bottom.
constexpr int HelpRowCount = 25;
// Counted in screen characters, not UTF-8 bytes: a frame character takes several bytes here but
// one cell on the page. PageSymbols holds each piece to this limit but does not add up a row, so
// the pieces of an edited row must be summed by hand: row 6 is 8 + 9 + 57 + 4 = 78. Together with
// HelpRowCount it also sizes the Symbols array, at 79 bytes a row for the text and its row end,
// plus one colour byte per piece.
constexpr int HelpRowWidth = 78;

// A colour must lie in 01h to 0Fh, so Black (0) cannot be used, because 0 ends the packed page.
// Characters below a blank, or whose code page byte falls among the phrase bytes from 80h on, stop
// the compilation too. Rewording can also break the build: every entry of Phrases must still
// occur, and ",Arc" for instance is found in row 21 alone. Some phrases run across piece borders,
// such as the 17 blanks followed by the LightGray colour, so splitting or recolouring pieces can
// lose a match as well.
constexpr Cp437::PieceSource HelpPageSource[] = {
    // Row 1
    {Cyan, u8"   ┌──────────┬─────────────────────────────────────────────────┬─────────┐   ",
     true},
    // Row 2
    {Cyan, u8"   │          │ ", false},
    {LightBlue, u8"Zentrox memory resident calculator  VERSION 2.4 ", false},
    {Cyan, u8"│         │   ", true},
    // Row 3
    {Cyan, u8"   │          └──────────────────╥────────╥─────────────────────┘         │   ",
     true},
    // Row 4
    {Cyan, u8"   ├─────────────────────────────╢  ", false},
    {Red, u8"HELP", false},
    {Cyan, u8"  ╟───────────────────────────────┤   ", true},
    // Row 5
    {Cyan, u8"   │                             ╚════════╝                               │   ",
     true},
    // Row 6
    {Cyan, u8"   │    ", false},
    {Green, u8"COMMANDS:", false},
    {LightGray, u8"    UP-ARROW.............Previous expression             ", false},
    {Cyan, u8"│   ", true},
    // Row 7
    {Cyan, u8"   │                 ", false},
    {LightGray, u8"ALT-M................Change Trig. mode               ", false},
    {Cyan, u8"│   ", true},
    // Row 8
    {Cyan, u8"   │                 ", false},
    {LightGray, u8"ALT-P................Type result into program        ", false},
    {Cyan, u8"│   ", true},
    // Row 9
    {Cyan, u8"   │                 ", false},
    {LightGray, u8"ALT-S................Pick a number off the screen    ", false},
    {Cyan, u8"│   ", true},
    // Row 10
    {Cyan, u8"   │                 ", false},
    {LightGray, u8"ESC..................Return to program               ", false},
    {Cyan, u8"│   ", true},
    // Row 11
    {Cyan, u8"   │                 ", false},
    {LightGray, u8"HOME.................Move cursor to start of line    ", false},
    {Cyan, u8"│   ", true},
    // Row 12
    {Cyan, u8"   │                 ", false},
    {LightGray, u8"END..................Move cursor to end of line      ", false},
    {Cyan, u8"│   ", true},
    // Row 13
    {Cyan, u8"   │                 ", false},
    {LightGray, u8"INSERT...............Toggle Insert/Overwrite modes   ", false},
    {Cyan, u8"│   ", true},
    // Row 14
    {Cyan, u8"   │                 ", false},
    {LightGray, u8"ENTER................Evaluate expression             ", false},
    {Cyan, u8"│   ", true},
    // Row 15
    {Cyan, u8"   │    ", false},
    {Green, u8"REGISTERS:", false},
    {LightGray, u8"    A-Y.................Holds result of an expression   ", false},
    {Cyan, u8"│   ", true},
    // Row 16
    {Cyan, u8"   │                    ", false},
    {LightGray, u8"Assign with  [Reg.]=Expression                    ", false},
    {Cyan, u8"│   ", true},
    // Row 17
    {Cyan, u8"   │                 ", false},
    {LightGray, u8" Z...................Holds result of last operation  ", false},
    {Cyan, u8"│   ", true},
    // Row 18
    {Cyan, u8"   │                  ", false},
    {LightGray, u8"Registers can be used in expressions                ", false},
    {Cyan, u8"│   ", true},
    // Row 19
    {Cyan, u8"   │                       ", false},
    {LightGray, u8"Ex.:   Sin(R-2P)+Log(Z)                        ", false},
    {Cyan, u8"│   ", true},
    // Row 20
    {Cyan, u8"   │                 ", false},
    {LightGray, u8"To use a negative of an operator, use -X             ", false},
    {Cyan, u8"│   ", true},
    // Row 21
    {Cyan, u8"   │    ", false},
    {Green, u8"FUNCTIONS:", false},
    {LightGray, u8"   Sin,Cos,Tan,ArcSin,ArcCos,ArcTan,Exp,Ln,Log,Sqrt     ", false},
    {Cyan, u8"│   ", true},
    // Row 22
    {Cyan, u8"   │    ", false},
    {Green, u8"OPERATORS:", false},
    {LightGray, u8"   *  +  -  /  A^X (A to the X)  N (See above)          ", false},
    {Cyan, u8"│   ", true},
    // Row 23
    {Cyan, u8"   │            ", false},
    {LightRed, u8"Zentrox keeps all 26 registers until the machine restarts.", false},
    {Cyan, u8"│   ", true},
    // Row 24
    {Cyan, u8"   ╞══════════════════════════════════════════════════════════════════════╡   ",
     true},
    // Row 25
    {Cyan, u8"   └───────────────── ", false},
    {Magenta, u8"PRESS ANY KEY TO RETURN TO ZENTROX", false},
    {Cyan, u8" ─────────────────┘   ", false},
};
