// What a terminal of 23 or 24 rows leaves out: the rows each screen names as spare must hold
// nothing a person reads, on every screen and every frame of its animations.
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "program_fixture.h"
#include "screen_dump.h"

namespace {

using namespace bios;

// A row that holds only background, frame lines and blanks: no character to read.
std::string readable_in(const pc::ScreenMemory& s, int row) {
  std::string found;
  for (const pc::Cell& cell : s.cells[row])
    if (std::isgraph(cell.ch)) found += static_cast<char>(cell.ch);
  return found;
}

class ShortTerminalTest : public ProgramTest {
 protected:
  // Types one key at each wait, and looks at every screen shown on the way.
  void run(std::vector<std::string> args, const std::vector<std::uint16_t>& keys) {
    std::size_t next = 0;
    auto look = [this](const pc::ScreenMemory& s) {
      for (int row : s.spare_rows) {
        ASSERT_GE(row, 0);
        ASSERT_LT(row, pc::kRows);
        ASSERT_EQ(readable_in(s, row), "") << "spare row " << row << "\n" << dump_screen(s);
      }
      if (text_region(s, 0, 25, 1, 29) == "< KORVANEX    by .. Dorvane >\n") {
        EXPECT_EQ(s.spare_rows, (pc::SpareRows{23, 1})) << "the help window's own rows";
      }
      const std::string text = text_region(s, 0, 0, pc::kRows, pc::kCols);
      std::erase_if(
          unseen, [&](const std::string& sight) { return text.find(sight) != std::string::npos; });
    };
    console.on_frame = look;
    console.on_key_wait = [&, look](const pc::ScreenMemory& s) {
      look(s);
      if (next < keys.size()) console.push(keys[next++]);
    };
    EXPECT_EQ(run_program(std::move(args)), 0);
    EXPECT_EQ(next, keys.size()) << "every key was read";
  }

  std::vector<std::string> unseen;  // texts the screens are still to show
};

// Keys from text and key codes in turn.
std::vector<std::uint16_t> script(
    std::initializer_list<std::variant<const char*, std::uint16_t>> parts) {
  std::vector<std::uint16_t> keys;
  for (const auto& part : parts) {
    if (const auto* code = std::get_if<std::uint16_t>(&part)) {
      keys.push_back(*code);
      continue;
    }
    for (const char* p = std::get<const char*>(part); *p; ++p)
      keys.push_back(static_cast<std::uint8_t>(*p));
  }
  return keys;
}

TEST_F(ShortTerminalTest, SpareRowsHoldNothingToReadOnAnyScreen) {
  ScratchDir dir;
  // The assist mode keeps its solve file in the scratch directory.
  const char* state_home = std::getenv("XDG_STATE_HOME");
  const std::optional<std::string> old_state_home =
      state_home ? std::optional<std::string>(state_home) : std::nullopt;
  setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::uint16_t> keys;
    std::vector<std::string> sights;  // on the screens passed on the way
  };
  const std::uint16_t kF2 = function_key(2);
  const Case cases[] = {
      {"titles, help, entry",
       {"/?"},
       script({"xyuryyb", kF1, "xy", kEsc}),
       {"Presenting", "by .. Dorvane", "Command Line", "KORVANEX.EXE", "uryyb"}},
      {"solving, description, saved, editor again",
       {},
       script({"uryyb jbeyq", kHome, "h", kF7, "a quote", kEnter, kF10, kEsc, kF1, "xy", kEsc}),
       {"Solve Quote", "ABCDEFG IJ", "Enter Description", "SAVED!", "Enter Quote to Solve",
        "Command Line"}},
      {"assist: the counts window",
       {"/A"},
       script({"uryyb jbeyq", kHome, "h", kF2, "x", kEsc}),
       {"any other key closes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    pc::attach(console);
    reset_program_state();
    unseen = c.sights;
    run(c.args, c.keys);
    EXPECT_TRUE(unseen.empty()) << "never shown: " << testing::PrintToString(unseen);
  }
  if (old_state_home)
    setenv("XDG_STATE_HOME", old_state_home->c_str(), 1);
  else
    unsetenv("XDG_STATE_HOME");
}

}  // namespace
