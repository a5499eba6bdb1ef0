// fixed_string_test.cpp - capacity rules of the length-carrying strings.
#include "engine/fixed_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

template <int N> std::string Text(const FixedString<N>& s) {
  return std::string(s.Chars, s.Length);
}

// Positions count from one: X goes in at 2, b and c move up, and d has no room left.
TEST(FixedString, InsertAtCapacityDropsTheLastCharacter) {
  FixedString<4> s;
  s.Assign("abcd", 4);
  s.Insert(2, 'X');
  EXPECT_EQ(Text(s), "aXbc");
}

TEST(FixedString, InsertBehindAFullStringChangesNothing) {
  // After follows the string in memory, so a character written past the capacity would be likely
  // to change it.
  struct {
    FixedString<4> s;
    char After;
  } guarded;
  guarded.After = '#';
  guarded.s.Assign("abcd", 4);
  guarded.s.Insert(5, 'X');
  EXPECT_EQ(Text(guarded.s), "abcd");
  EXPECT_EQ(guarded.After, '#');
}

TEST(FixedString, AssignAndAppendKeepTheFirstCharacters) {
  FixedString<3> s;
  s.Assign("abcdef", 6);
  EXPECT_EQ(Text(s), "abc");
  s.Append('z');
  EXPECT_EQ(Text(s), "abc");
}

TEST(FixedString, DeleteAndFindCountFromOne) {
  FixedString<10> s;
  s.Assign("(1+2)", 5);
  EXPECT_EQ(s.Find(')'), 5);
  // The arguments are a start and a count: positions 2 to 4 go, leaving the parentheses.
  s.Delete(2, 3);
  EXPECT_EQ(Text(s), "()");
  EXPECT_EQ(s.Find('x'), 0);
}

} // namespace
