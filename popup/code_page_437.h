// code_page_437.h - box-drawing texts written in the source as they look, turned
// into code page 437 bytes while compiling, so that only the bytes are kept.
#pragma once

#include <cstdint>

namespace Cp437 {

// The one code point of text starting at i, and where the next begins.
constexpr uint32_t DecodeAt(const char8_t* text, int& i) {
  uint32_t c = text[i++];
  if (c < 0x80) return c;
  int more = c >= 0xE0 ? 2 : 1;
  c &= more == 2 ? 0x0F : 0x1F;
  while (more-- > 0)
    c = (c << 6) | (text[i++] & 0x3F);
  return c;
}

void UnknownCharacter(); // never defined: a character without a mapping fails to compile

constexpr char ByteOf(uint32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  struct Mapping {
    uint16_t CodePoint;
    uint8_t Byte;
  };
  constexpr Mapping Boxes[] = {
      {0x2500, 0xC4}, {0x2502, 0xB3}, {0x250C, 0xDA}, {0x2510, 0xBF}, {0x2514, 0xC0},
      {0x2518, 0xD9}, {0x251C, 0xC3}, {0x2524, 0xB4}, {0x252C, 0xC2}, {0x2534, 0xC1},
      {0x2550, 0xCD}, {0x255A, 0xC8}, {0x255D, 0xBC}, {0x255E, 0xC6}, {0x255F, 0xC7},
      {0x2561, 0xB5}, {0x2562, 0xB6}, {0x2565, 0xD2},
  };
  for (const Mapping& m : Boxes)
    if (m.CodePoint == c) return static_cast<char>(m.Byte);
  UnknownCharacter();
  return '?';
}

// The number of characters of a zero-terminated text.
constexpr int Length(const char8_t* text) {
  int count = 0;
  for (int i = 0; text[i] != 0; ++count)
    DecodeAt(text, i);
  return count;
}

template <int N> struct Text {
  static constexpr int Length = N;
  char Chars[N];
};

template <int N> constexpr Text<N> Convert(const char8_t* text) {
  Text<N> result = {};
  int i = 0;
  for (int k = 0; k < N; ++k)
    result.Chars[k] = ByteOf(DecodeAt(text, i));
  return result;
}

// A page of coloured pieces, each piece possibly ending its row.
struct PieceSource {
  uint8_t Colour;
  const char8_t* Text;
  bool EndsRow;
};

template <int Count> constexpr int CountOf(const PieceSource (&)[Count]) {
  return Count;
}

} // namespace Cp437

#define CP437_TEXT(text) (::Cp437::Convert<::Cp437::Length(text)>(text))
