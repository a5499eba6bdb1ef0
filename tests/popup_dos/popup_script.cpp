// popup_script.cpp - runs the pop-up calculator on the simulated PC from a key
// script in the DOSBox key player's format and writes the same snapshot files,
// so that the two machines can be compared screen for screen.
//
//   popup-script [--machine svga_s3|ega|cga|hercules] KEYS.TXT OUTDIR
//
// Understood: keys as AX in hex, the named keys the calculator uses, "text,
// snap, end (ESC for ever), comments. Like the player, one key is given per read.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/fault.h"
#include "platform/pc/simulated_pc.h"
#include "platform/platform.h"
#include "popup/popup.h"
#include "tests/popup_dos/popup_program.h"

namespace {

// Snapshots share one list with the keys, so their order in the script is kept. The keyboard
// callback in main takes the marks out and never pushes them as keys.
constexpr uint16_t SnapMark = 0xFFFF;

// Names are in lower case because KeyOfWord lowers the word before the lookup. A bare "end"
// finishes the script in ReadScript, so the END key has to be written as <end>.
const std::map<std::string, uint16_t> NamedKeys = {
    {"esc", SimPc::kbEsc},        {"enter", SimPc::kbEnter},         {"tab", SimPc::kbTab},
    {"bksp", SimPc::kbBackspace}, {"backspace", SimPc::kbBackspace}, {"space", SimPc::kbSpace},
    {"up", SimPc::kbUp},          {"down", SimPc::kbDown},           {"left", SimPc::kbLeft},
    {"right", SimPc::kbRight},    {"home", SimPc::kbHome},           {"end", SimPc::kbEnd},
    {"pgup", SimPc::kbPgUp},      {"pgdn", SimPc::kbPgDn},           {"ins", SimPc::kbIns},
    {"del", SimPc::kbDel},
};

std::string Lower(std::string text) {
  // std::tolower is undefined for negative values, so characters above 127 have to pass through
  // unsigned char first.
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The forms are tried in turn: a name, alt- with a letter, a function key, four hex digits, then a
// single character. The key is set only when the result is true.
bool KeyOfWord(const std::string& word, uint16_t& key) {
  std::string name = Lower(word);
  if (name.size() > 2 && name.front() == '<' && name.back() == '>')
    name = name.substr(1, name.size() - 2);
  auto named = NamedKeys.find(name);
  if (named != NamedKeys.end()) {
    key = named->second;
    return true;
  }
  if (name.size() == 5 && name.compare(0, 4, "alt-") == 0 &&
      std::isalpha(static_cast<unsigned char>(name[4]))) {
    key = SimPc::AltKeyOf(static_cast<char>(std::toupper(static_cast<unsigned char>(name[4]))));
    return true;
  }
  if (name.size() >= 2 && name[0] == 'f' && std::isdigit(static_cast<unsigned char>(name[1]))) {
    key = SimPc::FunctionKey(std::stoi(name.substr(1)));
    return true;
  }
  // Exactly four hex digits are taken as the AX value, so 3B00 gives 0x3B00.
  if (word.size() == 4 && word.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
    key = static_cast<uint16_t>(std::stoul(word, nullptr, 16));
    return true;
  }
  // This uses the word as written, not the lowered name, so that A and a remain different keys.
  if (word.size() == 1) {
    key = SimPc::KeyOf(word[0]);
    return true;
  }
  return false;
}

// False means that the file could not be opened or that a command was unknown; the keys read up to
// then stay in the list.
bool ReadScript(const char* path, std::vector<uint16_t>& keys) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The quote must be the line's first character, since blanks are not skipped yet. Everything
    // behind it is typed, trailing blanks included: "2+3 gives three keys.
    if (!line.empty() && line[0] == '"') {
      for (char c : line.substr(1))
        keys.push_back(SimPc::KeyOf(c));
      continue;
    }
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#' || line[start] == ';') continue;
    // Only the first word counts; the rest of the line is ignored. When the word runs to the
    // line's end, the count is huge and substr cuts it to what is there.
    std::string word = line.substr(start, line.find_first_of(" \t", start) - start);
    uint16_t key = 0;
    if (Lower(word) == "snap") {
      keys.push_back(SnapMark);
    } else if (Lower(word) == "end") {
      break; // ESC for ever, as the player's default
    } else if (KeyOfWord(word, key)) {
      keys.push_back(key);
    } else {
      std::cerr << path << ": line " << number << ": unknown command " << word << "\n";
      return false;
    }
  }
  return true;
}

void WriteSnapshot(const std::string& folder, int number) {
  char name[16];
  std::snprintf(name, sizeof name, "SNAP%04d", number);
  std::ofstream screen(folder + "/" + name + ".SCR", std::ios::binary);
  // Each cell is written low byte first, character before attribute, as it lies in PC video
  // memory: 0x0741 becomes 41 07.
  for (uint16_t word : SimPc::ScreenWords()) {
    screen.put(static_cast<char>(word & 0xFF));
    screen.put(static_cast<char>(word >> 8));
  }
  SimPc::ScreenPosition cursor = SimPc::CursorPosition();
  char text[64];
  // Rows and columns count from 0 in the file but from 1 in the simulation, so row 4, column 41 is
  // written as ROW 03 COL 28.
  std::snprintf(text, sizeof text, "ROW %02X COL %02X SHAPE %04X MODE %02X PAGE 00\r\n",
                cursor.Row - 1, cursor.Column - 1, SimPc::CursorShapeWord(),
                SimPc::CurrentVideoMode());
  std::ofstream(folder + "/" + name + ".CUR", std::ios::binary) << text;
}

// The adapter and mode of a DOSBox machine type.
bool SetupOf(const std::string& machine, SimPc::MachineSetup& setup) {
  if (machine == "svga_s3" || machine == "ega" || machine == "vgaonly") {
    setup.VideoMode = 3;
    setup.Ega = true;
  } else if (machine == "cga") {
    setup.VideoMode = 3;
    setup.Ega = false;
  } else if (machine == "hercules") {
    setup.VideoMode = 7;
    setup.Ega = false;
  } else {
    return false;
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  SimPc::MachineSetup setup;
  int first = 1;
  if (argc == 5 && std::string(argv[1]) == "--machine") {
    if (!SetupOf(argv[2], setup)) {
      std::cerr << "popup-script: unknown machine " << argv[2] << "\n";
      return 2;
    }
    first = 3;
  }
  // Two arguments must remain after the option: 3 - 1 without it, 5 - 3 with it.
  if (argc - first != 2) {
    std::cerr << "usage: popup-script [--machine svga_s3|ega|cga|hercules] KEYS.TXT OUTDIR\n";
    return 2;
  }
  std::vector<uint16_t> keys;
  if (!ReadScript(argv[first], keys)) return 1;
  std::string folder = argv[first + 1];

  SimPc::ResetMachine(setup);
  size_t next = 0;
  int snaps = 0;
  // This runs when the pop-up wants a key and none is waiting, so a snapshot shows the effect of
  // all keys before it. Successive marks each write a file. Then one key is pushed, and ESC once
  // the script is used up, so that the calculator ends.
  SimPc::OnKeyboardStarved([&] {
    while (next < keys.size() && keys[next] == SnapMark) {
      WriteSnapshot(folder, ++snaps);
      ++next;
    }
    SimPc::PushKey(next < keys.size() ? keys[next++] : SimPc::kbEsc);
  });
  RunPopupProgram();
  return 0;
}
