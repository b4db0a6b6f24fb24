// Pop-up text boxes and the opening splash: where the boxes slide, what they show, the pauses.
#include <chrono>
#include <optional>
#include <vector>

#include "program_fixture.h"
#include "screen_dump.h"

namespace {

constexpr std::uint16_t kCtrlA = 0x1E01;
constexpr std::uint8_t kTopLeft = 0xC9; /* ╔ */

using pc::ticks_at;

struct Frame {
  pc::ScreenMemory screen;
  pc::Nanos at;
};

class SplashTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    console.on_frame = [this](const pc::ScreenMemory& s) { frames.push_back({s, console.now()}); };
  }

  // The screen the splash starts on: the kit running, blank cyan on blue.
  void start_screen(int mode = 3) {
    v_smode(mode);
    wn_init();
    v_cls(0x13);
  }

  // Where the frame corner of the box drawn in `frame_attr` stands in a frame, if anywhere.
  static std::optional<std::pair<int, int>> corner(const pc::ScreenMemory& s, int frame_attr) {
    for (int r = 0; r < pc::kRows; ++r)
      for (int c = 0; c < pc::kCols; ++c)
        if (s.cells[r][c].ch == kTopLeft && s.cells[r][c].attr == frame_attr) return {{r, c}};
    return std::nullopt;
  }

  // Index of the first frame that shows the second box.
  std::size_t first_frame_of_second_box() const {
    for (std::size_t i = 0; i < frames.size(); ++i)
      if (corner(frames[i].screen, 0x47)) return i;
    return frames.size();
  }

  std::vector<Frame> frames;
};

TEST_F(SplashTest, BoxesSlideIntoPlaceAndLeaveTheScreenAsItWas) {
  start_screen();
  const std::string before = dump_screen(pc::video());
  opening_splash();

  // Every step is a frame of its own: the first box from the corner to 10, 20, then the second
  // to 7, 42.
  std::vector<std::pair<int, int>> first, second;
  std::size_t split = first_frame_of_second_box();
  ASSERT_LT(split, frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    auto box = corner(frames[i].screen, i < split ? 0x78 : 0x47);
    ASSERT_TRUE(box) << "frame " << i << "\n" << dump_screen(frames[i].screen);
    (i < split ? first : second).push_back(*box);
  }
  std::vector<std::pair<int, int>> want_first, want_second;
  for (int i = 0; i <= 10; ++i) want_first.push_back({i, 2 * i});
  for (int i = 0; i <= 7; ++i) want_second.push_back({i, 6 * i});
  EXPECT_EQ(first, want_first);
  EXPECT_EQ(second, want_second);

  // Both boxes in place, as they stand during the second pause.
  const pc::ScreenMemory& end = frames.back().screen;
  EXPECT_EQ(text_region(end, 7, 20, 11, 54),
            "                      ╔══════════════════════════════╗\n"
            "                      ║                              ║\n"
            "                      ║  The                         ║\n"
            "╔════════════════╗    ║                              ║\n"
            "║                ║    ║     GLYPHWRIGHT              ║\n"
            "║  Presenting    ║    ║                              ║\n"
            "║                ║    ║                              ║\n"
            "╚════════════════╝    ║        by .. Dorvane         ║\n"
            "                      ║                              ║\n"
            "                      ║                              ║\n"
            "                      ╚══════════════════════════════╝\n")
      << dump_screen(end);
  struct Attr {
    int row, col, attr;
  };
  for (Attr a : {Attr{10, 20, 0x78}, Attr{14, 37, 0x78}, Attr{12, 23, 0x74}, Attr{11, 21, 0x74},
                 Attr{7, 42, 0x47}, Attr{17, 73, 0x47}, Attr{9, 45, 0x4F}, Attr{16, 72, 0x4F},
                 Attr{12, 40, 0x13}, Attr{6, 50, 0x13}})
    EXPECT_EQ(end.cells[a.row][a.col].attr, a.attr) << "cell " << a.row << ", " << a.col;

  // The second box passed over the first: it shows whole again, as before the second box came.
  EXPECT_EQ(dump_region(end, 10, 20, 5, 18), dump_region(frames[split - 1].screen, 10, 20, 5, 18));

  EXPECT_TRUE(kit::windows().empty());
  EXPECT_EQ(dump_screen(pc::video()), before);
}

// The skip key cuts a pause short; any other key, Esc included, leaves it its full length.
TEST_F(SplashTest, SkipKeyCutsThePauseItIsPressedIn) {
  struct Case {
    const char* name;
    std::vector<std::uint16_t> before_first, during_second_slide;
    bool first_cut, second_cut;
  };
  const Case cases[] = {
      {"no key", {}, {}, false, false},
      {"Esc", {bios::kEsc, bios::kEsc}, {bios::kEsc}, false, false},
      {"Ctrl+A in the first pause", {kCtrlA}, {}, true, false},
      {"Ctrl+A while the second box slides", {}, {kCtrlA}, false, true},
      {"Ctrl+A twice", {kCtrlA, kCtrlA}, {}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frames.clear();
    kit::reset();
    pc::attach(console);
    start_screen();
    for (auto key : c.before_first) console.push(key);
    bool pushed = false;
    console.on_frame = [&](const pc::ScreenMemory& s) {
      frames.push_back({s, console.now()});
      if (!pushed && corner(s, 0x47)) {
        for (auto key : c.during_second_slide) console.push(key);
        pushed = true;
      }
    };
    opening_splash();
    pc::Nanos end = console.now();

    std::size_t split = first_frame_of_second_box();
    ASSERT_LT(split, frames.size());
    // In ticks of the virtual clock. A cut pause may still wait out the tick it began in: a
    // second read of the tick word within one tick waits for the next.
    std::uint64_t first_pause = ticks_at(frames[split].at) - ticks_at(frames[split - 1].at);
    std::uint64_t second_pause = ticks_at(end) - ticks_at(frames.back().at);
    if (c.first_cut)
      EXPECT_LE(first_pause, 1u);
    else
      EXPECT_GE(first_pause, 18u);
    if (c.second_cut)
      EXPECT_LE(second_pause, 1u);
    else
      EXPECT_GE(second_pause, 90u);
    EXPECT_EQ(console.keys_left(), 0u);
    EXPECT_FALSE(pc::key_waiting());
  }
}

TEST_F(SplashTest, MonochromeBoxesInTheKitsRenderings) {
  console.set_colours(false);
  pc::attach(console);
  start_screen(7);
  opening_splash();
  const pc::ScreenMemory& end = frames.back().screen;
  struct Attr {
    int row, col, attr;
  };
  for (Attr a : {Attr{10, 20, 0x70}, Attr{12, 23, 0x70}, Attr{7, 42, 0x07}, Attr{9, 45, 0x0F}})
    EXPECT_EQ(end.cells[a.row][a.col].attr, a.attr) << "cell " << a.row << ", " << a.col;
}

TEST_F(SplashTest, PopupWritesItsLinesUpToTheEndMarker) {
  start_screen();
  pmenu menu{};
  menu.scrn[0] = {0, 0, "top", 0};
  menu.scrn[1] = {2, 4, "abcdefghij", 0};  // cut at the right edge
  menu.scrn[2] = {3, 0, "below", 0};       // row 3 of a 3-row interior: not shown
  menu.scrn[3] = {9, 0, "far below", 0};
  menu.scrn[4] = {1, 0, "mid", 0};
  menu.scrn[5] = {99, 99, "", 99};
  menu.scrn[6] = {1, 5, "after", 0};  // past the end marker
  WINDOWPTR wn = qpopup(0, 2, 3, 10, 3, 0x74, 0x78, &menu);
  ASSERT_NE(wn, nullptr);
  EXPECT_EQ(text_region(pc::video(), 1, 2, 7, 14),
            "              \n"
            " ╔══════════╗ \n"
            " ║top       ║ \n"
            " ║mid       ║ \n"
            " ║    abcdef║ \n"
            " ╚══════════╝ \n"
            "              \n")
      << dump_screen(pc::video());
  EXPECT_EQ(attr_at(3, 4), 0x74);
  EXPECT_EQ(attr_at(2, 3), 0x78);

  // A table whose first item ends the list: an empty framed box.
  pmenu empty{};
  empty.scrn[0] = {99, 99, "", 99};
  empty.scrn[1] = {0, 0, "never", 0};
  ASSERT_NE(qpopup(0, 10, 30, 6, 1, 0x4F, 0x47, &empty), nullptr);
  EXPECT_EQ(text_region(pc::video(), 10, 30, 3, 8),
            "╔══════╗\n"
            "║      ║\n"
            "╚══════╝\n");

  // A box the kit cannot open is no window at all.
  EXPECT_EQ(qpopup(0, 23, 0, 10, 3, 0x74, 0x78, &menu), nullptr);
  EXPECT_EQ(kit::windows().size(), 2u);
}

}  // namespace
