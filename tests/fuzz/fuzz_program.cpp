// libFuzzer target for the whole program: the input becomes the keys typed at korvanex_main on
// the headless console, in a scratch directory of its own. After every key (and every animation
// frame) every capital stands in at most one slot of abc, the shown rows of the quote end at
// column 69 and the cursor is on the screen; every quote file the program writes is 611 bytes and
// loads back as written, and no file is ever lost or left behind. In the assist mode the state
// directory holds at the end nothing but solve files that read back as such.
//
// Input layout: byte 0 chooses the start (see Setup); every further byte, or group of bytes,
// is one key (see next_key). At most kMaxKeys keys are typed.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "../support/program_state.h"
#include "console/headless_console.h"
#include "kit/kit.h"
#include "pc/bios_keys.h"
#include "puzzle/assist.h"
#include "quotefile/safe_file.h"
#include "solvefile/solvefile.h"
#include "translation/keymap.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxKeys = 2000;
constexpr const char* kSeedName = "KORVANEX.001";
constexpr std::size_t kRowsOffset = kDescLength + 1;

[[noreturn]] void fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "whole program: %s %s\n", what, detail.c_str());
  std::abort();
}

void require(bool holds, const char* what, const std::string& detail = "") {
  if (!holds) fail(what, detail);
}

// --- The start: arguments, a quote file already there, the machine ---------------------------

enum class Args { kNone, kMono, kHelp, kQuote };
enum class Seed { kNone, kPlain, kOddBytes, kShortLines };
enum class Environment { kDefault, kLowerCaseFile, kHiddenTempNames, kLittleSpace };

// Byte 0: bits 0-1 the arguments, 2-3 the file KORVANEX.001 made beforehand, 4 the assist mode
// (with /Q= it types the name in lower case instead; with "help" it stands for /A /Q=), 5 a
// display without colours, 6-7 the environment.
struct Setup {
  Args args;
  Seed seed;
  bool lower_case_typed;
  bool no_colours;
  Environment environment;

  explicit Setup(std::uint8_t b)
      : args(static_cast<Args>(b & 3)),
        seed(static_cast<Seed>((b >> 2) & 3)),
        lower_case_typed((b & 0x10) != 0),
        no_colours((b & 0x20) != 0),
        environment(static_cast<Environment>(b >> 6)) {}

  std::vector<std::string> arguments() const {
    switch (args) {
      case Args::kNone:
        return assist() ? std::vector<std::string>{"/A"} : std::vector<std::string>{};
      case Args::kMono:
        return assist() ? std::vector<std::string>{"/M", "/A"} : std::vector<std::string>{"/M"};
      case Args::kHelp:
        return assist() ? std::vector<std::string>{"/A", "/Q=KORVANEX.001"}
                        : std::vector<std::string>{"help"};
      case Args::kQuote:
        return {lower_case_typed ? "/q=korvanex.001" : "/Q=KORVANEX.001"};
    }
    return {};
  }
  bool assist() const { return lower_case_typed && args != Args::kQuote; }
  // Whether the arguments name a quote file that is not there.
  bool cannot_load() const {
    return (args == Args::kQuote || (args == Args::kHelp && assist())) && seed == Seed::kNone;
  }
  std::string seed_file_name() const {
    return environment == Environment::kLowerCaseFile ? "korvanex.001" : kSeedName;
  }
};

std::string padded(std::string s, std::size_t size) {
  s.resize(size, ' ');
  return s;
}

// The bytes of the file made beforehand. Besides an ordinary quote file, one that brings in
// bytes no one can type (terminators, control bytes, capitals, code page 437 glyphs) and one
// written elsewhere, whose fields end early at line feeds and that stops in the middle of a row.
std::string seed_image(Seed seed) {
  switch (seed) {
    case Seed::kNone:
      return "";
    case Seed::kPlain: {
      std::string image = padded("A saying", kDescLength) + static_cast<char>(kEndOfDesc);
      const char* lines[] = {"qeb nrfzh yoltk clu", "grjmp lsbo qeb ixwv ald"};
      for (std::size_t r = 0; r < kQuoteRows; ++r)
        image += padded(std::string(" ") + (r < std::size(lines) ? lines[r] : ""), kRowLength);
      return image;
    }
    case Seed::kOddBytes: {
      std::string image(kQuoteFileSize, ' ');
      for (std::size_t i = 0; i < kQuoteFileSize; ++i) {
        auto b = static_cast<unsigned char>((i * 37 + 11) & 0xFF);
        image[i] = b == '\n' ? 'x' : static_cast<char>(b);
      }
      image[3] = '\0';
      image[kDescLength] = static_cast<char>(kEndOfDesc);
      image[kRowsOffset + 5] = '\0';
      image[kRowsOffset + kRowLength + 1] = 'Q';
      return image;
    }
    case Seed::kShortLines:
      return std::string("note\n") + static_cast<char>(kEndOfDesc) + " qeb\n abc defg\n\n xz";
  }
  return "";
}

// --- Keys ------------------------------------------------------------------------------------

struct WeightedKey {
  std::uint16_t key;
  int weight;
};

// The program's own keys, and a few it does not know. Esc ends the run at once, so it is rare,
// and not at slot 0, where mutations that write zeros would put it most often.
constexpr WeightedKey kWeightedKeys[] = {
    {bios::kHome, 4},
    {bios::kF7, 4},
    {bios::kF10, 3},
    {bios::kF1, 2},
    {bios::kF3, 2},
    {bios::kEnter, 4},
    {bios::kBackspace, 3},
    {bios::kTab, 2},
    {bios::kShiftTab, 2},
    {bios::kEnd, 2},
    {bios::kPgUp, 2},
    {bios::kPgDn, 2},
    {bios::kUp, 3},
    {bios::kDown, 3},
    {bios::kLeft, 3},
    {bios::kRight, 3},
    {bios::kCtrlLeft, 2},
    {bios::kCtrlRight, 2},
    {bios::kSpace, 4},
    {bios::kEsc, 1},
    {0x1E01 /* Ctrl+A */, 1},
    {0x2E03 /* Ctrl+C */, 1},
    {bios::kInsert, 1},
    {bios::kDelete, 1},
    {bios::function_key(2), 1},
    {bios::function_key(4), 1},
    {bios::function_key(5), 1},
    {bios::function_key(9), 1},
    {0x7700 /* Ctrl+Home */, 1},
    {0x2D00 /* Alt+X */, 1},
    {0x0000, 1},
};

constexpr int kKeySlots = 64;

constexpr std::array<std::uint16_t, kKeySlots> expand_keys() {
  std::array<std::uint16_t, kKeySlots> slots{};
  int n = 0;
  for (const WeightedKey& k : kWeightedKeys)
    for (int i = 0; i < k.weight; ++i) slots[n++] = k.key;
  return n == kKeySlots ? slots : throw "the weights must fill the slots";
}

constexpr std::array<std::uint16_t, kKeySlots> kKeySlotTable = expand_keys();
constexpr const char kPunctuation[] = " .,'!?-;:\"09";

// One key from the input at `pos`:
//   00-3F  the program's keys, weighted       40-59  a-z        5A-73  A-Z
//   74-7F  space, punctuation, digits         80-E7  a-z again (letters are most of the work)
//   E8-FD  other printable characters         FE b   the character b (any byte)
//   FF l h the BIOS code h:l, whatever it is
std::optional<std::uint16_t> next_key(const std::uint8_t* data, std::size_t size,
                                      std::size_t& pos) {
  if (pos >= size) return std::nullopt;
  std::uint8_t b = data[pos++];
  auto typed = [](int c) { return console::bios_code_for_byte(static_cast<std::uint8_t>(c)); };
  if (b < 0x40) return kKeySlotTable[b];
  if (b < 0x5A) return typed('a' + (b - 0x40));
  if (b < 0x74) return typed('A' + (b - 0x5A));
  if (b < 0x80) return typed(kPunctuation[b - 0x74]);
  if (b < 0xE8) return typed('a' + (b - 0x80) % 26);
  if (b < 0xFE) return typed(0x21 + (b - 0xE8) * 4);
  if (b == 0xFE) return pos < size ? std::optional(typed(data[pos++])) : std::nullopt;
  if (pos + 2 > size) return std::nullopt;
  auto code = static_cast<std::uint16_t>(data[pos] | (data[pos + 1] << 8));
  pos += 2;
  return code;
}

// --- The scratch directory -------------------------------------------------------------------

// Made once per process, emptied before every input, and the current directory only while an
// input runs: between inputs the fuzzer's relative paths mean what they meant at its start (crash
// reports, written during an input, need an absolute prefix).
class Workspace {
 public:
  Workspace() {
    path_ = scratch_directory();
    state_ = scratch_directory();
    home_ = fs::current_path();
    // The assist mode keeps its solve file here, apart from the quote files.
    setenv("XDG_STATE_HOME", state_.c_str(), 1);
  }
  ~Workspace() {
    std::error_code ignored;
    fs::current_path(home_, ignored);
    fs::remove_all(path_, ignored);
    fs::remove_all(state_, ignored);
  }
  void enter() {
    for (const fs::path& dir : {path_, state_})
      for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    fs::current_path(path_);
  }
  void leave() { fs::current_path(home_); }
  const fs::path& state() const { return state_; }

 private:
  static fs::path scratch_directory() {
    std::string pattern = (fs::temp_directory_path() / "korvanex-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) fail("cannot make the scratch directory");
    return pattern;
  }

  fs::path path_, state_, home_;
};

Workspace& workspace() {
  static Workspace w;
  return w;
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool is_quote_file_name(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.starts_with("KORVANEX.");
}

// --- The checks ------------------------------------------------------------------------------

void check_state(const pc::ScreenMemory& screen) {
  require(abc[kLetterCount] == '\0', "abc not terminated");
  std::array<bool, kLetterCount> held{};
  for (int slot = 0; slot < kLetterCount; ++slot) {
    char c = abc[slot];
    if (c == ' ') continue;
    require(c >= 'A' && c <= 'Z', "a slot of abc holds neither a space nor a capital",
            std::string("slot ") + std::to_string(slot) + " byte " + std::to_string(c & 0xFF));
    require(!held[c - 'A'], "a capital stands in two slots of abc", std::string(abc));
    held[c - 'A'] = true;
  }
  for (int r = 0; r < kQuoteLines; ++r)
    require(quote[r][kRowTerminator] == '\0', "a shown row not terminated at 69",
            "row " + std::to_string(r));
  require(screen.cursor_row >= 0 && screen.cursor_row < pc::kRows && screen.cursor_col >= 0 &&
              screen.cursor_col < pc::kCols,
          "the cursor is off the screen",
          std::to_string(screen.cursor_row) + "," + std::to_string(screen.cursor_col));
}

// Whether the bytes of a file load back as written: the description is its 58 bytes and each
// row its 69. Loading writes desc and rows 0 to 6, so the caller keeps what they held.
void check_loads_back(const std::string& name, const std::string& bytes) {
  require(bytes.size() == kQuoteFileSize, "a quote file is not 611 bytes",
          name + " has " + std::to_string(bytes.size()));
  require(desc[kDescLength] == '\0', "description not terminated after loading", name);
  require(std::memcmp(desc, bytes.data(), kDescLength) == 0,
          "the description does not load back as written", name);
  for (int r = 0; r < kQuoteLines; ++r) {
    require(std::memcmp(quote[r], bytes.data() + kRowsOffset + r * kRowLength, kRowLength) == 0 &&
                quote[r][kRowTerminator] == '\0',
            "a row does not load back as written", name + " row " + std::to_string(r));
  }
}

// Nothing but solve files in the solves folder of the state directory, each one whole under the
// name its quote gives it; beside the folder only the store's summary index and its locks.
void check_state_directory() {
  const fs::path solves = solves_dir();
  const fs::path state = solves.parent_path(), locks = state / "locks";
  for (const auto& entry : fs::recursive_directory_iterator(workspace().state())) {
    const fs::path& path = entry.path();
    if (entry.is_directory() && (path == solves || path == state || path == locks)) continue;
    if (entry.is_regular_file() &&
        (path == state / "solves.index" || path == state / "solves.journal" ||
         (path.parent_path() == locks && fs::file_size(path) == 0)))
      continue;
    require(path.parent_path() == solves && entry.is_regular_file(),
            "a file other than a solve file is left in the state directory", path.string());
    int line = 0;
    auto record = decode_solve(read_bytes(path), &line);
    require(record.has_value(), "a solve file does not read back",
            path.string() + " line " + std::to_string(line));
    require(is_solve_of(path.filename().string(), solve_name_for(record->rows)),
            "a solve file is not named for its quote", path.string());
  }
}

// What a run sees of the directory. Files are looked at when a save has been confirmed, and
// when the run is over.
class Watch {
 public:
  Watch(const Setup& setup, const std::vector<std::uint16_t>& keys,
        const console::HeadlessConsole& console)
      : setup_(setup), keys_(keys), console_(console), seed_(seed_image(setup.seed)) {}

  void on_key_wait(const pc::ScreenMemory& screen) {
    check_state(screen);
    note_keys_read();
  }

  // The save confirmation is shown as a frame, after the file is in place.
  void on_frame(const pc::ScreenMemory& screen) {
    check_state(screen);
    note_keys_read();
    if (!save_pending_) return;
    save_pending_ = false;
    check_files(false);
  }

  void check_files(bool finished) {
    char saved_desc[kDescSize];
    char saved_quote[kQuoteRows][kRowSize];
    std::memcpy(saved_desc, desc, sizeof desc);
    std::memcpy(saved_quote, quote, sizeof quote);

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) {
      std::string name = entry.path().filename().string();
      // A save under way is over by a confirmation or the end of the run: nothing else stays.
      require(is_quote_file_name(name) && entry.is_regular_file(),
              "a file other than a quote file is left", name);
      names.push_back(name);
    }
    require(names.size() >= quote_files_, "a quote file was lost");
    quote_files_ = names.size();
    if (setup_.seed != Seed::kNone)
      require(std::find(names.begin(), names.end(), setup_.seed_file_name()) != names.end(),
              "the file that was there before is lost", setup_.seed_file_name());

    for (const std::string& name : names) {
      std::string bytes = read_bytes(name);
      if (setup_.seed != Seed::kNone && name == setup_.seed_file_name() && bytes == seed_)
        continue;  // as it was: not written by the program
      if (finished && name.size() < kQuoteNameSize) {
        set_typed_quote_name(name.c_str());
        std::strcpy(quote_name, name.c_str());
        for (char* p = quote_name; *p; ++p)
          *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        int result = load_quote();
        require(result == kLoaded, "a quote file does not load",
                name + " gives " + std::to_string(result));
      } else {
        require(bytes.size() == kQuoteFileSize, "a quote file is not 611 bytes",
                name + " has " + std::to_string(bytes.size()));
        require(parse_quote(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                      bytes.size())) == kLoaded,
                "a quote file does not parse", name);
      }
      check_loads_back(name, bytes);
    }

    std::memcpy(desc, saved_desc, sizeof desc);
    std::memcpy(quote, saved_quote, sizeof quote);
  }

 private:
  void note_keys_read() {
    std::size_t read = keys_.size() - console_.keys_left();
    for (; scanned_ < read; ++scanned_)
      if (keys_[scanned_] == bios::kF7) save_pending_ = true;
  }

  const Setup& setup_;
  const std::vector<std::uint16_t>& keys_;
  const console::HeadlessConsole& console_;
  const std::string seed_;
  std::size_t scanned_ = 0;
  std::size_t quote_files_ = 0;
  bool save_pending_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Setup setup(data[0]);
  std::vector<std::uint16_t> keys;
  std::size_t pos = 1;
  while (keys.size() < kMaxKeys) {
    auto key = next_key(data, size, pos);
    if (!key) break;
    keys.push_back(*key);
  }

  workspace().enter();
  if (setup.seed != Seed::kNone) write_bytes(setup.seed_file_name(), seed_image(setup.seed));

  console::HeadlessConsole console;
  console.set_colours(!setup.no_colours);
  for (std::uint16_t key : keys) console.push(key);
  pc::attach(console);
  kit::reset();
  reset_program_state();
  set_unnamed_temp_files(setup.environment != Environment::kHiddenTempNames);
  if (setup.environment == Environment::kLittleSpace)
    pc::hardware().free_space = [] { return std::optional<std::uint64_t>(500); };

  Watch watch(setup, keys, console);
  console.on_key_wait = [&](const pc::ScreenMemory& s) { watch.on_key_wait(s); };
  console.on_frame = [&](const pc::ScreenMemory& s) { watch.on_frame(s); };

  std::optional<int> status;
  try {
    status = run_korvanex(setup.arguments());
  } catch (const console::ScriptExhausted&) {
    // The keys ran out while the program waited for one: the end of this input.
  }
  // Only a quote file that is missing or not one ends the run with 1; nothing else ends it but 0.
  if (status)
    require(*status == (setup.cannot_load() ? 1 : 0), "unexpected exit status",
            std::to_string(*status));
  watch.check_files(true);
  check_state_directory();
  workspace().leave();
  return 0;
}
