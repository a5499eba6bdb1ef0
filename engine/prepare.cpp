// prepare.cpp - PrepareExpression: codes an entered line into WorkString and the
// slots, or sets the error code of the first rule the line breaks.
#include "engine/engine.h"
#include "engine/language.h"
#include "engine/real_text.h"

namespace {

// Stands in WorkString for every typed character whose code the tests would take
// for a slot code; it belongs to no class, so the alphabet step rejects it.
constexpr char UnknownMark = '?';

constexpr bool IsSlotCode(char c) {
  uint8_t code = static_cast<uint8_t>(c);
  return code >= FirstSlotCode - 1 && code <= LastSlotCode;
}

constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool IsLetter(char c) {
  return c >= 'A' && c <= 'Z';
}

constexpr bool IsOperator(char c) {
  return c == '+' || c == '-' || c == '*' || c == '/' || c == '^';
}

constexpr bool IsFunctionLetter(char c) {
  return IsLetter(c) && (FunctionLetters & LetterBit(c)) != 0;
}

constexpr bool IsNegationPrefix(char c) {
  return c == '(' || c == '-' || c == '*' || c == '+' || c == '^';
}

// The kinds of character in WorkString, for the neighbour rules (error 20):
// what may not stand directly after an operator, a negation, a slot code and
// each parenthesis, and what may not stand directly before them, with the ends
// of the string as neighbours of their own. Any "N" counts as a negation here
// (in a function word a "(" follows it).
enum Neighbour : uint8_t { EdgeOf, OtherCharacter, Operator, Negation, Letter, Slot, Open, Close };
constexpr uint8_t Kinds(Neighbour n) {
  return static_cast<uint8_t>(1 << n);
}
template <typename... More> constexpr uint8_t Kinds(Neighbour n, More... more) {
  return static_cast<uint8_t>(Kinds(n) | Kinds(more...));
}
// By the kind of the left one, the kinds that may not follow it.
constexpr uint8_t NotAfter[] = {
    Kinds(Operator),                          // the start: no operator first
    0,                                        // a character of no kind
    Kinds(Operator, Close, EdgeOf),           // an operator
    Kinds(Operator, Negation, Close, EdgeOf), // a negation
    Kinds(Operator, Slot, Close),             // a function word's letter
    Kinds(Slot, Open, Letter, Negation),      // a slot code
    Kinds(Operator, Close),                   // "("
    Kinds(Slot, Open, Letter, Negation),      // ")"
};
static_assert(sizeof NotAfter == Close + 1, "a row for each kind");

constexpr Neighbour KindOf(char c) {
  if (IsOperator(c)) return Operator;
  if (c == NegationMark) return Negation;
  if (IsFunctionLetter(c)) return Letter;
  if (IsSlotCode(c)) return Slot;
  if (c == '(') return Open;
  return c == ')' ? Close : OtherCharacter;
}

// The kinds of the characters from "(" to "^" (the parentheses, the operators
// and the letters), looked up; above them only slot codes have a kind.
constexpr char FirstLookedUp = '(';
constexpr char LastLookedUp = '^';
struct KindTable {
  Neighbour Of[LastLookedUp - FirstLookedUp + 1];
};
constexpr KindTable LookedUpKinds = [] {
  KindTable table = {};
  for (int c = FirstLookedUp; c <= LastLookedUp; ++c)
    table.Of[c - FirstLookedUp] = KindOf(static_cast<char>(c));
  return table;
}();
static_assert(KindOf(FirstLookedUp - 1) == OtherCharacter && IsSlotCode(FirstSlotCode));

// The kind of position i of WorkString; EdgeOf outside it.
Neighbour NeighbourAt(int i) {
  if (i < 1 || i > WorkString.Length) return EdgeOf;
  char c = WorkString.At(i);
  if (c >= FirstLookedUp && c <= LastLookedUp) return LookedUpKinds.Of[c - FirstLookedUp];
  return IsSlotCode(c) ? Slot : OtherCharacter;
}

// True when the length characters of WorkString from position equal word.
bool WordAt(int position, const char* word, int length) {
  if (position < 1 || position + length - 1 > WorkString.Length) return false;
  for (int i = 0; i < length; ++i)
    if (WorkString.At(position + i) != word[i]) return false;
  return true;
}

bool IsFunctionWord(int position, int length) {
  for (const FunctionWord& word : FunctionTable)
    if (word.Length == length && WordAt(position, word.Word, length)) return true;
  return false;
}

// Blanks out, letters upper-cased: '1 2' is 12, 's i n' is SIN.
// In place: a character kept never moves right.
void NormaliseText() {
  int kept = 0;
  for (int i = 1; i <= ExpressionText.Length; ++i) {
    char c = ExpressionText.At(i);
    if (c == ' ') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    ExpressionText.Set(++kept, c);
  }
  ExpressionText.Length = static_cast<uint8_t>(kept);
}

// 'A=' to 'Y=' in front of at least one more character names the register that
// also gets the result, and is taken off.
void TakeAssignmentPrefix() {
  if (ExpressionText.Length < 3 || ExpressionText.At(2) != '=') return;
  char letter = ExpressionText.At(1);
  if (letter < 'A' || letter > 'Y') return;
  TargetRegister = letter;
  ExpressionText.Delete(1, 2);
}

// The line becomes the work string, with no slot taken yet. A typed character
// with a code of the slot range becomes UnknownMark.
void CopyToWorkString() {
  WorkString.Clear();
  for (int i = 1; i <= ExpressionText.Length; ++i) {
    char c = ExpressionText.At(i);
    WorkString.Append(static_cast<uint8_t>(c) >= FirstSlotCode - 1 ? UnknownMark : c);
  }
  ResetSlots();
}

// One or more digits, optionally "." and one or more digits.
bool IsWellFormedLiteral(const char* text, int length) {
  int i = 0;
  while (i < length && IsDigit(text[i]))
    ++i;
  if (i == 0) return false;
  if (i == length) return true;
  if (text[i] != '.') return false;
  int fraction = ++i;
  while (i < length && IsDigit(text[i]))
    ++i;
  return i == length && i > fraction;
}

// Each number literal, a run of digits and points ('.5' read as 0.5), becomes the
// code of a slot holding its value; error 21 for one that is not digits, or
// digits "." digits. The literal is read where it stands, its first 50
// characters (the "0" before a leading point included).
bool CodeNumberLiterals() {
  for (int i = 1; i <= WorkString.Length; ++i) {
    char c = WorkString.At(i);
    if (!IsDigit(c) && c != '.') continue;
    if (c == '.') WorkString.Insert(i, '0');
    int end = i;
    while (end <= WorkString.Length && (IsDigit(WorkString.At(end)) || WorkString.At(end) == '.'))
      ++end;
    const char* literal = &WorkString.Chars[i - 1];
    int length = end - i < MaxLiteralLength ? end - i : MaxLiteralLength;
    if (!IsWellFormedLiteral(literal, length)) return Refuse(ErrorNumericSequence);
    WorkString.Set(i, static_cast<char>(NewSlotHolding(RealFromDecimal(literal, length))));
    WorkString.Delete(i + 1, end - i - 1);
  }
  return true;
}

// A run of letters that is a function word stays; any other run is a product of
// registers, each letter the code of a new slot holding its register's value.
void CodeRegisterLetters() {
  int i = 1;
  while (i <= WorkString.Length) {
    if (!IsLetter(WorkString.At(i))) {
      ++i;
      continue;
    }
    int end = i;
    while (end <= WorkString.Length && IsLetter(WorkString.At(end)))
      ++end;
    if (!IsFunctionWord(i, end - i)) {
      for (int k = i; k < end; ++k) {
        WorkString.Set(k, static_cast<char>(NewSlotHolding(RegisterOf(WorkString.At(k)))));
      }
    }
    i = end;
  }
}

// A "-" first or after a negation prefix is a negation; any other "-" subtracts.
void MarkNegations() {
  for (int i = 1; i <= WorkString.Length; ++i)
    if (WorkString.At(i) == '-' && (i == 1 || IsNegationPrefix(WorkString.At(i - 1))))
      WorkString.Set(i, NegationMark);
}

// A "*" between the end of an operand (a slot code, ")") and the start of the
// next (a slot code, "(", a function word, a negation): 2A, 2(3), (2)3.
void InsertImplicitProducts() {
  for (int i = 1; i < WorkString.Length; ++i) {
    if ((Kinds(Slot, Close) & Kinds(NeighbourAt(i))) &&
        (Kinds(Slot, Open, Letter, Negation) & Kinds(NeighbourAt(i + 1))))
      WorkString.Insert(++i, '*');
  }
}

// The parentheses pair up as in arithmetic (error 1 otherwise). Taking the
// first "(" away with the first ")" until none is left pairs the k-th "(" with
// the k-th ")": it succeeds exactly when no ")" comes before its "(" and none
// is left over, which a count of the open ones tells.
bool ParenthesesPair() {
  int open = 0;
  for (int i = 1; i <= WorkString.Length; ++i) {
    char c = WorkString.At(i);
    if (c == '(') ++open;
    if (c == ')' && --open < 0) break;
  }
  return open == 0 || Refuse(ErrorParentheses);
}

// Only slot codes, parentheses, operators and function letters are left (error
// 16 otherwise).
bool CharactersKnown() {
  for (int i = 1; i <= WorkString.Length; ++i)
    if (NeighbourAt(i) == OtherCharacter) return Refuse(ErrorUnknownCharacter);
  return true;
}

// The length of the function word with its "(" at position, 1 for a
// negation mark, 0 for anything else.
int FunctionWordLength(int i) {
  if (WorkString.At(i) == NegationMark) return 1;
  for (const FunctionWord& word : FunctionTable)
    if (WordAt(i, word.Word, word.Length) && WordAt(i + word.Length, "(", 1))
      return word.Length + 1;
  return 0;
}

// Every letter left begins a function word directly followed by its "(", or is
// a negation (error 16 otherwise).
bool FunctionWordsComplete() {
  int i = 1;
  while (i <= WorkString.Length) {
    if (!IsLetter(WorkString.At(i))) {
      ++i;
      continue;
    }
    int length = FunctionWordLength(i);
    if (length == 0) return Refuse(ErrorUnknownCharacter);
    i += length;
  }
  return true;
}

// Error 20 when two neighbours (the ends included) break a rule.
bool NeighboursFit() {
  for (int i = 0; i <= WorkString.Length; ++i)
    if (NotAfter[NeighbourAt(i)] & Kinds(NeighbourAt(i + 1))) return Refuse(ErrorOperands);
  return true;
}

} // namespace

void PrepareExpression() {
  NormaliseText();
  TakeAssignmentPrefix();
  CopyToWorkString();
  if (!CodeNumberLiterals()) return;
  CodeRegisterLetters();
  MarkNegations();
  InsertImplicitProducts();
  if (!ParenthesesPair()) return;
  if (!CharactersKnown()) return;
  if (!FunctionWordsComplete()) return;
  if (!NeighboursFit()) return;
  WorkString.Insert(1, '(');
  WorkString.Append(')');
  ErrorCode = 0;
}
