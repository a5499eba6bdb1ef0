// fixed_string.h - strings that carry their length and have a fixed capacity.
//
// Positions are counted from 1, as everywhere in the calculator. An assignment,
// insertion or append beyond the capacity keeps the first characters.
#pragma once

#include <cstdint>

template <int Capacity> struct FixedString {
  uint8_t Length;
  char Chars[Capacity];

  char At(int position) const { return Chars[position - 1]; }
  void Set(int position, char c) { Chars[position - 1] = c; }

  void Clear() { Length = 0; }

  void Assign(const char* text, int length) {
    if (length > Capacity) length = Capacity;
    for (int i = 0; i < length; ++i)
      Chars[i] = text[i];
    Length = static_cast<uint8_t>(length);
  }

  void Fill(char c, int count) {
    if (count > Capacity) count = Capacity;
    for (int i = 0; i < count; ++i)
      Chars[i] = c;
    Length = static_cast<uint8_t>(count);
  }

  void Append(char c) {
    if (Length < Capacity) Chars[Length++] = c;
  }

  // Inserts c before position (1..Length+1); the character pushed past the
  // capacity is lost.
  void Insert(int position, char c) {
    // At the capacity, a character inserted behind the last is itself pushed out.
    if (position < 1 || position > Length + 1 || position > Capacity) return;
    int last = Length < Capacity ? Length : Capacity - 1;
    for (int i = last; i >= position; --i)
      Chars[i] = Chars[i - 1];
    Chars[position - 1] = c;
    if (Length < Capacity) ++Length;
  }

  // Deletes count characters from position on.
  void Delete(int position, int count) {
    if (position < 1 || position > Length || count <= 0) return;
    if (count > Length - position + 1) count = Length - position + 1;
    for (int i = position - 1; i + count < Length; ++i)
      Chars[i] = Chars[i + count];
    Length = static_cast<uint8_t>(Length - count);
  }

  // Position of the first c at or after from, 0 when there is none.
  int Find(char c, int from = 1) const {
    for (int i = from; i <= Length; ++i)
      if (Chars[i - 1] == c) return i;
    return 0;
  }
};
