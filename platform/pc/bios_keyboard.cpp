// bios_keyboard.cpp - the keyboard BIOS of the simulated PC (INT 16h) over the
// circular buffer of the BIOS data area, fed from the keys a test queued, and
// the key helpers of simulated_pc.h.
#include <cctype>

#include "platform/pc/machine.h"

namespace SimPc {
namespace Internal {
namespace {

// The buffer is a ring of two-byte slots. Head and tail hold offsets within the BIOS data area,
// and an offset that reaches the end pointer wraps to the start pointer, so the end itself is
// never a slot.
uint16_t NextSlot(uint16_t offset) {
  offset = static_cast<uint16_t>(offset + 2);
  return offset >= BdaWord(BdaKeyboardBufferEndPointer) ? BdaWord(BdaKeyboardBufferStartPointer)
                                                        : offset;
}

bool BufferEmpty() {
  return BdaWord(BdaKeyboardHead) == BdaWord(BdaKeyboardTail);
}
// The tail may not catch up with the head, because equal pointers mean empty. One slot therefore
// stays unused: a ring of n slots holds n - 1 keys.
bool BufferFull() {
  return NextSlot(BdaWord(BdaKeyboardTail)) == BdaWord(BdaKeyboardHead);
}

bool StoreKey(uint16_t key) {
  if (BufferFull()) return false;
  uint16_t tail = BdaWord(BdaKeyboardTail);
  SetBdaWord(tail, key);
  SetBdaWord(BdaKeyboardTail, NextSlot(tail));
  return true;
}

// Function 00h and 01h give an enhanced keyboard's E0h keys as plain extended keys.
uint16_t AsOldKey(uint16_t key) {
  // E0h with scan code 0 is a character in its own right, so it passes unchanged.
  return (Low(key) == GreyKeyCharacter && High(key) != 0) ? KeyWord(High(key)) : key;
}

// Takes the key at the head. A real BIOS would wait on an empty buffer, which here would hang the
// test, so the starved callback gets one chance to supply keys before the exception is thrown.
uint16_t TakeKey() {
  RefillKeyBuffer();
  if (BufferEmpty()) {
    Machine& m = State();
    if (m.Starved) m.Starved();
    RefillKeyBuffer();
    if (BufferEmpty()) throw KeyboardStarved();
  }
  uint16_t head = BdaWord(BdaKeyboardHead);
  uint16_t key = BdaWord(head);
  SetBdaWord(BdaKeyboardHead, NextSlot(head));
  // The slot just freed can take the next queued key at once.
  RefillKeyBuffer();
  return key;
}

// Looks at the next key without removing it. With no key waiting, AX stays as it was and the
// starved callback is not called.
void TestForKey(Registers& regs, bool enhanced) {
  RefillKeyBuffer();
  if (BufferEmpty()) {
    regs.flags |= ZeroFlag;
    return;
  }
  uint16_t key = BdaWord(BdaWord(BdaKeyboardHead));
  regs.ax = enhanced ? key : AsOldKey(key);
  regs.flags = static_cast<uint16_t>(regs.flags & ~ZeroFlag);
}

} // namespace

void InitialiseKeyboard() {
  SetBdaByte(BdaShiftFlags, 0);
  SetBdaByte(BdaExtendedShiftFlags, 0);
  SetBdaWord(BdaKeyboardBufferStartPointer, BdaKeyboardBufferStart);
  SetBdaWord(BdaKeyboardBufferEndPointer, BdaKeyboardBufferEnd);
  SetBdaWord(BdaKeyboardHead, BdaKeyboardBufferStart);
  SetBdaWord(BdaKeyboardTail, BdaKeyboardBufferStart);
}

// A queued key is dropped only after StoreKey has accepted it, so a full buffer loses nothing and
// the order is kept.
void RefillKeyBuffer() {
  auto& queue = State().KeyQueue;
  while (!queue.empty() && StoreKey(queue.front()))
    queue.pop_front();
}

void KeyboardBios(Registers& regs) {
  switch (High(regs.ax)) {
  case ReadKeyFunction:
    regs.ax = AsOldKey(TakeKey());
    break;
  case ExtendedReadKeyFunction:
    regs.ax = TakeKey();
    break;
  case KeyStatusFunction:
    TestForKey(regs, false);
    break;
  case ExtendedKeyStatusFunction:
    TestForKey(regs, true);
    break;
  case ShiftFlagsFunction:
    SetLow(regs.ax, BdaByte(BdaShiftFlags));
    break;
  case ExtendedShiftFlagsFunction:
    regs.ax = MakeWord(BdaByte(BdaExtendedShiftFlags), BdaByte(BdaShiftFlags));
    break;
  case StoreKeyFunction:
    // Keys queued earlier go in ahead of the one in CX. AL reports 0 when it was stored, 1 when
    // the buffer was full.
    RefillKeyBuffer();
    SetLow(regs.ax, StoreKey(regs.cx) ? 0 : 1);
    break;
  default:
    break;
  }
}

} // namespace Internal

using namespace Internal;

uint16_t KeyOf(char c) {
  switch (c) {
  case '\r':
  case '\n':
    return kbEnter;
  case EscCharacter:
    return kbEsc;
  case BackspaceCharacter:
    return kbBackspace;
  case TabCharacter:
    return kbTab;
  default:
    return KeyWord(ScanOf(c), static_cast<uint8_t>(c));
  }
}

uint16_t AltKeyOf(char letter) {
  // The cast keeps a negative char out of tolower, which is undefined for it.
  return KeyWord(ScanOf(static_cast<char>(std::tolower(static_cast<unsigned char>(letter)))));
}

uint16_t FunctionKey(int n) {
  // The scan codes of F1 to F10 are consecutive: F3 is F1Scan + 2. F11 and F12 lie outside that
  // run.
  if (n >= 1 && n <= 10) return KeyWord(static_cast<uint8_t>(F1Scan + n - 1));
  if (n == 11) return kbF11;
  if (n == 12) return kbF12;
  throw std::invalid_argument("no function key F" + std::to_string(n));
}

void PushKey(uint16_t key) {
  State().KeyQueue.push_back(key);
  RefillKeyBuffer();
}

void PushKeys(std::initializer_list<uint16_t> keys) {
  for (uint16_t key : keys)
    PushKey(key);
}

void PushText(const std::string& text) {
  for (char c : text)
    PushKey(KeyOf(c));
}

// Counts the keys still outside the ring; KeysInBuffer counts those already in it.
int KeysQueued() {
  return static_cast<int>(State().KeyQueue.size());
}

int KeysInBuffer() {
  int count = 0;
  for (uint16_t at = BdaWord(BdaKeyboardHead); at != BdaWord(BdaKeyboardTail); at = NextSlot(at))
    ++count;
  return count;
}

void ClearKeys() {
  State().KeyQueue.clear();
  // Moving the head to the tail empties the ring without touching its slots.
  SetBdaWord(BdaKeyboardHead, BdaWord(BdaKeyboardTail));
}

void OnKeyboardStarved(std::function<void()> callback) {
  State().Starved = std::move(callback);
}

void SetShiftFlags(uint8_t flags) {
  SetBdaByte(BdaShiftFlags, flags);
}

} // namespace SimPc
