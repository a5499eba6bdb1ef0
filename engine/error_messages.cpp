// error_messages.cpp - the message rows of the error codes: a table of readable
// rows, packed while compiling into one string that ErrorMessage expands.
#include "engine/engine.h"
#include "platform/portability.h"

void UnpackableErrorTable(); // never defined: a table the packing cannot hold fails to compile

namespace {

// A message row without its two leading blanks; " OUT OF DOMAIN" follows the
// text of a row that is OutOfDomain.
struct ErrorRow {
  uint16_t Code;
  const char* Text;
  bool OutOfDomain = false;
};
constexpr bool OutOfDomain = true;

constexpr ErrorRow ErrorRows[] = {
    {ErrorParentheses, "PARENTHESES DO NOT MATCH"},
    {ErrorDivisionByZero, "DIVISION BY ZERO"},
    {ErrorLnDomain, "LN", OutOfDomain},
    {ErrorTanDomain, "TAN", OutOfDomain},
    {ErrorLogDomain, "LOG", OutOfDomain},
    {6, "TANH", OutOfDomain},
    {ErrorArcSinDomain, "ARCSIN", OutOfDomain},
    {ErrorArcCosDomain, "ARCCOS", OutOfDomain},
    {9, "ARCCOSH", OutOfDomain},
    {10, "ARCTANH", OutOfDomain},
    {ErrorInvalidDomain, "INVALID DOMAIN VALUE"},
    {12, "TOO MANY PARENTHESES"},
    {ErrorOverflow, "FLOATING POINT OVERFLOW"},
    {ErrorOutOfRange, "RESULT OUT OF RANGE"},
    {ErrorInvalidOperation, "INVALID FLOATING POINT OPERATION"},
    {ErrorUnknownCharacter, "UNKNOWN CHARACTER OR WORD"},
    {17, "MISSING REGISTER"},
    {ErrorOperands, "OPERANDS AND OPERATORS DO NOT MATCH"},
    {ErrorNumericSequence, "NUMERIC SEQUENCE UNFORMATTED"},
};

constexpr char DomainText[] = " OUT OF DOMAIN";
constexpr int DomainLength = sizeof DomainText - 1;

constexpr int TextLength(const char* text) {
  int length = 0;
  while (text[length] != '\0')
    ++length;
  return length;
}

// The table is kept as one string, without a pointer or a code a row: the
// message of each code from 1 to LastCode in turn, its text ended by a zero, or
// by DomainEnd where the message goes on with DomainText; a code without a row
// has an empty text. The rows stand in the order of their codes.
constexpr char DomainEnd = '\x01';
constexpr uint16_t LastCode = ErrorRows[sizeof ErrorRows / sizeof ErrorRows[0] - 1].Code;

// Packs the rows into out (nothing is written when out is null); returns the length.
constexpr int PackErrorTable(char* out) {
  int n = 0;
  auto put = [&](int byte) {
    if (out != nullptr) out[n] = static_cast<char>(byte);
    ++n;
  };
  uint16_t next = 1; // the code whose message comes next
  for (const ErrorRow& row : ErrorRows) {
    if (row.Code < next) UnpackableErrorTable();
    for (; next < row.Code; ++next)
      put('\0');
    for (const char* c = row.Text; *c != '\0'; ++c) {
      if (*c < ' ') UnpackableErrorTable();
      put(*c);
    }
    put(row.OutOfDomain ? DomainEnd : '\0');
    ++next;
  }
  return n;
}

template <int N> struct PackedTable { char Bytes[N]; };

template <int N> constexpr PackedTable<N> PackedErrorTable() {
  PackedTable<N> table = {};
  PackErrorTable(table.Bytes);
  return table;
}

constexpr auto ErrorTable = PackedErrorTable<PackErrorTable(nullptr)>();

// The longest message row, its two leading blanks and its zero included.
constexpr int MessageCapacity = [] {
  int longest = 0;
  for (const ErrorRow& row : ErrorRows) {
    int length = 2 + TextLength(row.Text) + (row.OutOfDomain ? DomainLength : 0) + 1;
    if (length > longest) longest = length;
  }
  return longest;
}();

// The message being shown, as ErrorMessage expands it.
ScratchStorage char MessageText[MessageCapacity];

} // namespace

const char* ErrorMessage(uint16_t code) {
  if (code == 0 || code > LastCode) return nullptr;
  const char* at = ErrorTable.Bytes;
  while (--code != 0)
    while (static_cast<uint8_t>(*at++) >= ' ') {
    }
  if (*at == 0) return nullptr;
  char* out = MessageText;
  *out++ = ' ';
  *out++ = ' ';
  for (;;) {
    char c = *at++;
    if (c == DomainEnd) {
      at = DomainText;
      continue;
    }
    *out++ = c;
    if (c == 0) return MessageText;
  }
}
