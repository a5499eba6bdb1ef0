// popup_screen.h - helpers for the tests of the pop-up on the simulated PC: key
// scripts with snapshots, and screen areas as readable text and colour letters.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/fault.h"
#include "platform/pc/simulated_pc.h"
#include "platform/platform.h"
#include "popup/popup.h"
#include "popup/screen_buffers.h"

namespace PopupTesting {

// The code page 437 box characters the calculator draws, as the source shows them.
inline std::string Utf8Of(char c) {
  static const struct {
    uint8_t Byte;
    const char* Text;
  } Boxes[] = {
      {0xC4, "─"}, {0xB3, "│"}, {0xDA, "┌"}, {0xBF, "┐"}, {0xC0, "└"}, {0xD9, "┘"},
      {0xC3, "├"}, {0xB4, "┤"}, {0xC2, "┬"}, {0xC1, "┴"}, {0xCD, "═"}, {0xC8, "╚"},
      {0xBC, "╝"}, {0xC6, "╞"}, {0xC7, "╟"}, {0xB5, "╡"}, {0xB6, "╢"}, {0xD2, "╥"},
  };
  for (const auto& box : Boxes)
    if (static_cast<uint8_t>(c) == box.Byte) return box.Text;
  if (static_cast<uint8_t>(c) < 0x20 || static_cast<uint8_t>(c) >= 0x7F) return "¤";
  return std::string(1, c);
}

// One letter per attribute, so that colours line up under the text:
//   #  Black on Cyan (frame)     b  Blue on Cyan (title, status)
//   .  LightGray on Black        g  LightGreen on Black     r  Red on Black
// and on the help page (on Black): c Cyan, B LightBlue, G Green, L LightRed,
// m Magenta. Anything else shows as '?'.
inline char LetterOf(uint8_t attribute) {
  switch (attribute) {
  case 0x30:
    return '#';
  case 0x31:
    return 'b';
  case 0x07:
    return '.';
  case 0x0A:
    return 'g';
  case 0x04:
    return 'r';
  case 0x03:
    return 'c';
  case 0x09:
    return 'B';
  case 0x02:
    return 'G';
  case 0x0C:
    return 'L';
  case 0x05:
    return 'm';
  default:
    return '?';
  }
}

// A rectangle of the screen, one piece of text per cell, rows joined by '\n'.
template <typename CellText> std::string AreaOf(int x1, int y1, int x2, int y2, CellText cellText) {
  std::string text;
  for (int row = y1; row <= y2; ++row) {
    if (row > y1) text += '\n';
    for (int column = x1; column <= x2; ++column)
      text += cellText(SimPc::CellAt(column, row));
  }
  return text;
}

inline std::string TextOf(int x1, int y1, int x2, int y2) {
  return AreaOf(x1, y1, x2, y2, [](SimPc::ScreenCell cell) { return Utf8Of(cell.Character); });
}

inline std::string ColoursOf(int x1, int y1, int x2, int y2) {
  return AreaOf(x1, y1, x2, y2,
                [](SimPc::ScreenCell cell) { return std::string(1, LetterOf(cell.Attribute)); });
}

// A whole screen kept as its 2000 words, as text or colour letters.
inline std::string TextOfWords(const std::vector<uint16_t>& words) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0 && i % 80 == 0) text += '\n';
    text += Utf8Of(static_cast<char>(words[i] & 0xFF));
  }
  return text;
}

inline std::string ColoursOfWords(const std::vector<uint16_t>& words) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0 && i % 80 == 0) text += '\n';
    text += LetterOf(static_cast<uint8_t>(words[i] >> 8));
  }
  return text;
}

inline std::string Join(const std::vector<std::string>& rows) {
  std::string text;
  for (size_t i = 0; i < rows.size(); ++i)
    text += (i > 0 ? "\n" : "") + rows[i];
  return text;
}

// The pop-up window, columns 38 to 80, rows 1 to 16.
inline std::string WindowText() {
  return TextOf(38, 1, 80, 16);
}
inline std::string WindowColours() {
  return ColoursOf(38, 1, 80, 16);
}
// The interior, columns 39 to 79, rows 4 to 13, trailing blanks cut.
inline std::vector<std::string> InteriorRows() {
  std::vector<std::string> rows;
  for (int row = 4; row <= 13; ++row) {
    std::string text = TextOf(39, row, 79, row);
    while (!text.empty() && text.back() == ' ')
      text.pop_back();
    rows.push_back(text);
  }
  return rows;
}

// A result row as the interior shows it: a blank and the fixed form, then the
// scientific form (of a value of 0 or more) from window column 23.
inline std::string ResultRow(const std::string& fixed, const std::string& scientific) {
  std::string row = " " + fixed;
  row.resize(22, ' ');
  return row + " " + scientific;
}

// The first characters of the edit line, trailing blanks cut.
inline std::string FieldText() {
  std::string text(InputLine.Chars, FieldCapacity);
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

// What the calculator showed while it waited for a key.
struct Snapshot {
  std::string Window;
  std::string Colours;
  std::vector<std::string> Interior;
  std::vector<uint16_t> Screen;
  SimPc::ScreenPosition Cursor;
  uint16_t CursorShape;
  int CursorPos;
  bool InsertMode;
  std::string Field;
};

inline Snapshot TakeSnapshot() {
  return {WindowText(),
          WindowColours(),
          InteriorRows(),
          SimPc::ScreenWords(),
          SimPc::CursorPosition(),
          SimPc::CursorShapeWord(),
          CursorPos,
          InsertMode,
          FieldText()};
}

// Keys, with snapshots taken where the calculator next waits for a key.
class KeyScript {
public:
  static constexpr uint16_t Snap = 0xFFFF; // no real key has this code

  KeyScript& operator<<(uint16_t key) {
    Keys.push_back(key);
    return *this;
  }
  KeyScript& operator<<(const char* text) {
    for (const char* c = text; *c != '\0'; ++c)
      Keys.push_back(SimPc::KeyOf(*c));
    return *this;
  }
  KeyScript& operator<<(const std::string& text) { return *this << text.c_str(); }

  std::vector<uint16_t> Keys;
};
constexpr uint16_t Snap = KeyScript::Snap;

inline KeyScript Repeat(uint16_t key, int count) {
  KeyScript script;
  for (int i = 0; i < count; ++i)
    script << key;
  return script;
}

inline KeyScript operator+(KeyScript a, const KeyScript& b) {
  a.Keys.insert(a.Keys.end(), b.Keys.begin(), b.Keys.end());
  return a;
}

// Pushes the keys up to the next snapshot mark; true when there was a mark.
inline bool PushUpToSnap(const std::vector<uint16_t>& keys, size_t& next) {
  while (next < keys.size()) {
    uint16_t key = keys[next++];
    if (key == Snap) return true;
    SimPc::PushKey(key);
  }
  return false;
}

// Runs CalcPopup on the script and returns the snapshots it asked for, the
// screen under it saved first as the keyboard hook does. The script has to end
// the pop-up; a read beyond it throws KeyboardStarved.
inline std::vector<Snapshot> RunPopup(const KeyScript& script) {
  std::vector<Snapshot> snapshots;
  size_t next = 0;
  bool snapPending = PushUpToSnap(script.Keys, next);
  SimPc::OnKeyboardStarved([&] {
    if (!snapPending) return;
    snapshots.push_back(TakeSnapshot());
    snapPending = PushUpToSnap(script.Keys, next);
  });
  SavePopupScreen();
  CalcPopup();
  SimPc::OnKeyboardStarved(nullptr);
  return snapshots;
}

// A calculator with a result and a line being edited in insert mode, then a
// page that covers the whole screen, opened and closed by `page`: afterwards
// the screen, the cursor, the line and the mode are as before, and the cursor
// has the underline shape, also in insert mode.
inline void ExpectCoveringPageLeavesTheCalculator(const KeyScript& page) {
  auto snaps = RunPopup(
      (KeyScript() << "1+2" << SimPc::kbEnter << SimPc::kbIns << "ab" << SimPc::kbLeft << Snap) +
      page + (KeyScript() << Snap << SimPc::kbEsc));
  ASSERT_EQ(snaps.size(), 2u);
  EXPECT_EQ(snaps[1].Screen, snaps[0].Screen);
  EXPECT_EQ(snaps[1].Cursor.Column, snaps[0].Cursor.Column);
  EXPECT_EQ(snaps[1].Cursor.Row, snaps[0].Cursor.Row);
  EXPECT_EQ(snaps[1].Field, "ab");
  EXPECT_EQ(snaps[1].CursorPos, 2);
  EXPECT_TRUE(snaps[1].InsertMode);
  EXPECT_EQ(snaps[1].CursorShape, UnderlineCursor);
}

// Every cell a different character in LightGray, so that a cell the calculator
// should not touch shows when it changes.
inline void FillWithPattern() {
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      SimPc::SetCell(column, row, static_cast<char>('!' + (row * 7 + column) % 90), 0x07);
}

// A machine as the keyboard hook hands it to the calculator.
inline void PrepareMachine(const SimPc::MachineSetup& setup = {}) {
  SimPc::ResetMachine(setup);
  FillWithPattern();
  InitConsole();
  ClearRegisters();
  ErrorCode = 0;
  RunErrorCode = 0;
  FaultTrapInForce = nullptr;
}

class PopupTest : public ::testing::Test {
protected:
  void SetUp() override { PrepareMachine(); }
};

} // namespace PopupTesting
