// pc_constants.h - facts of the PC that the console, the resident part, the
// pop-up and the simulated PC share: the 80 x 25 text screen and its video
// buffers, the colours by number, the video interrupt and the functions of it
// that Zentrox calls, the display status port. (The keyboard's functions are
// DOS's neighbours in dos_interface.h.)
#pragma once

#include <cstdint>

// Screen coordinates, 1-based.
constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;
constexpr int ScreenCellCount = ScreenColumns * ScreenRows; // a word each

// The video buffer: at B000h in the monochrome text mode, else at B800h.
constexpr uint16_t MonochromeSegment = 0xB000;
constexpr uint16_t ColourSegment = 0xB800;
constexpr uint8_t MonochromeTextMode = 7;

constexpr uint16_t VideoSegmentOfMode(uint8_t mode) {
  return mode == MonochromeTextMode ? MonochromeSegment : ColourSegment;
}

// The video BIOS and its functions (in AH).
constexpr uint8_t VideoInterrupt = 0x10;
constexpr uint8_t SetCursorShapeFunction = 0x01;
constexpr uint8_t SetCursorPositionFunction = 0x02;
constexpr uint8_t ReadCursorPositionFunction = 0x03;
constexpr uint8_t GetVideoModeFunction = 0x0F; // the mode in AL
constexpr uint8_t AlternateSelectFunction = 0x12;
constexpr uint8_t EgaInformation = 0x10; // in BL, of AlternateSelectFunction

// The display status port of a colour adapter and its retrace bits.
constexpr uint16_t DisplayStatusPort = 0x3DA;
constexpr uint8_t HorizontalRetrace = 0x01; // display disabled
constexpr uint8_t VerticalRetrace = 0x08;

// The PC text colours by number.
constexpr uint8_t Black = 0;
constexpr uint8_t Blue = 1;
constexpr uint8_t Green = 2;
constexpr uint8_t Cyan = 3;
constexpr uint8_t Red = 4;
constexpr uint8_t Magenta = 5;
constexpr uint8_t Brown = 6;
constexpr uint8_t LightGray = 7;
constexpr uint8_t DarkGray = 8;
constexpr uint8_t LightBlue = 9;
constexpr uint8_t LightGreen = 10;
constexpr uint8_t LightCyan = 11;
constexpr uint8_t LightRed = 12;
constexpr uint8_t LightMagenta = 13;
constexpr uint8_t Yellow = 14;
constexpr uint8_t White = 15;
