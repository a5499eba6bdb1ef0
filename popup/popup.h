// popup.h - the pop-up calculator: the window and its loop of lines, the line
// editor and the help page, with the state they share.
#pragma once

#include <cstdint>

#include "engine/engine.h"

// The edit field (FieldCapacity columns): window columns 3 to 40 of the prompt's
// row, right of "> ".
constexpr int FieldStartColumn = 3;

extern bool LineDone;      // ENTER or ESC ended the line
extern bool QuitRequested; // ESC or Alt-P: the pop-up ends
// The keys Alt-P puts into the program: characters QueueNext up to QueueEnd
// (not included) of ResultText, the last result without its blanks. The
// keyboard hook hands them to the program's reads once the pop-up has closed,
// before any other key; there are none while QueueNext is not below QueueEnd.
extern uint8_t QueueNext;
extern uint8_t QueueEnd;
extern LineString InputLine;    // always 50 characters, blanks included
extern LineString PreviousLine; // the line at the last ENTER of this pop-up
extern int FieldColumn;
extern int FieldRow;
extern int FieldWidth;
extern int CursorPos; // 1 to 39, in the field
extern bool InsertMode;

// The whole calculator, until ESC, afresh, with FaultHandler's trap in force.
// Returns with the console window the whole screen and no key waiting.
void CalcPopup();
// The pop-up carried on by FaultHandler after a fault, inside the trap of the
// CalcPopup it abandoned: the window is on the screen, and ErrorCode is shown
// first. Returns as CalcPopup does.
void ResumePopup();
// The end of every pop-up: console window the whole screen, waiting keys thrown away.
void ClosePopup();

// Writes the prompt at the cursor and edits InputLine until ENTER or ESC.
void EditLine();

// The help page over the whole screen until a key; the screen comes back as it was.
void ShowHelp();
// Before a page that covers the whole screen (inside the pop-up only): the
// calculator's window saved, the cursor hidden.
void CoverScreen();
// After it: the screen back as it was, the console window the InteriorWindow
// with the cursor in its upper left cell, LightGray, the underline cursor.
void UncoverScreen();
// Waits for any key; an extended key's scan code is taken too, so that the
// editor does not see it.
void ReadAnyKey();
// The program's screen as it was when the calculator opened, to pick a number
// off it with the arrow keys until ENTER or ESC; the screen then comes back as
// it was. True for ENTER, with PickedText the text the calculator reads as the
// number.
bool PickNumber();
extern LineString PickedText;
// The characters of PickedText still to be typed into the line.
extern uint8_t PickedKeysLeft;
