// The window kit: composition over the background, frames, output, titles, monochrome,
// the text field and the direct video services.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "console/headless_console.h"
#include "kit/kit.h"
#include "kit/state.h"
#include "pc/pc.h"
#include "screen_dump.h"

namespace {

// Gives each test a headless console and a freshly initialised kit. The v_ and wn_ calls name no
// console, so they work on whichever one is attached, and the helpers read results straight from
// the video memory behind it.
class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::attach(console);
    // GoogleTest builds a new fixture for each test, but the kit's window list is not part of it;
    // without the reset, windows that an earlier test left open would still be listed.
    kit::reset();
    v_smode(3);
    wn_init();
  }

  // A background that any leftover of a window would disturb.
  static void paint_background() {
    for (int row = 0; row < pc::kRows; ++row) {
      v_locate(0, row, 0);
      v_wca(0, 0xB2 /* ▓ */, 0x39, pc::kCols);
    }
    // Five cells that differ from the rest in character and attribute. On a uniform fill, a
    // restore that is off by a row or a column would go unnoticed.
    v_locate(0, 7, 30);
    v_wca(0, 'x', 0x4E, 5);
  }

  static std::string screen() { return dump_screen(pc::video()); }
  static std::string region(int row, int col, int rows, int cols) {
    return dump_region(pc::video(), row, col, rows, cols);
  }
  static std::string text(int row, int col, int rows, int cols) {
    return text_region(pc::video(), row, col, rows, cols);
  }
  static std::string bytes(int row, int col, int count) {
    std::string s;
    for (int c = col; c < col + count; ++c) s += static_cast<char>(pc::video().cells[row][c].ch);
    return s;
  }
  static int attr(int row, int col) { return pc::video().cells[row][col].attr; }
  static std::pair<int, int> cursor() { return {pc::video().cursor_row, pc::video().cursor_col}; }

  console::HeadlessConsole console;
};

TEST_F(KitTest, FramedWindowHasDoubleLineFrameAndClearedInterior) {
  // The arguments are page, row, column, width, height, window attribute and frame attribute.
  // Width and height are those of the interior: 4 x 2 at 2,3 covers rows 2 to 5 and columns 3 to 8
  // with its frame.
  WINDOWPTR wn = wn_open(0, 2, 3, 4, 2, 0x17, 0x1E);
  ASSERT_NE(wn, nullptr);
  EXPECT_EQ(text(2, 3, 4, 6),
            "╔════╗\n"
            "║    ║\n"
            "║    ║\n"
            "╚════╝\n");
  for (int r = 2; r <= 5; ++r) {
    for (int c = 3; c <= 8; ++c) {
      bool interior = r >= 3 && r <= 4 && c >= 4 && c <= 7;
      EXPECT_EQ(attr(r, c), interior ? 0x17 : 0x1E) << r << "," << c;
    }
  }
  EXPECT_EQ(kit::windows(), std::vector<WINDOWPTR>{wn});
}

TEST_F(KitTest, ClosingRestoresTheScreenExactly) {
  paint_background();
  const std::string before = screen();
  // All three windows overlap one another, and a and c also lie over the x cells of row 7, so the
  // closes have both window cells and background to bring back.
  WINDOWPTR a = wn_open(0, 3, 5, 30, 6, 0x17, 0x1E);
  WINDOWPTR b = wn_open(kNoFramePage, 5, 20, 30, 2, 0x31, 0x31);
  WINDOWPTR c = wn_open(kExplodePage, 6, 28, 10, 3, 0x4F, 0x47);
  wn_printf(a, "text in a");
  wn_puts(b, 0, 0, "text in b");
  wn_title(c, "c");
  EXPECT_NE(screen(), before);
  wn_close(b);  // from the middle of the stack
  wn_close(a);
  EXPECT_EQ(kit::windows(), std::vector<WINDOWPTR>{c});
  wn_close(c);
  EXPECT_EQ(screen(), before);
  EXPECT_TRUE(kit::windows().empty());
}

TEST_F(KitTest, MoveCarriesContentsAndUncoversWhatWasBeneath) {
  paint_background();
  WINDOWPTR lower = wn_open(0, 2, 2, 30, 8, 0x17, 0x1E);
  wn_puts(lower, 3, 4, "the lower window");
  const pc::ScreenMemory lower_alone = pc::video();
  WINDOWPTR upper = wn_open(0, 4, 10, 12, 3, 0x4F, 0x47);
  wn_puts(upper, 1, 1, "upper");
  const pc::ScreenMemory with_upper = pc::video();

  EXPECT_EQ(wn_move(upper, 15, 50), upper);
  // The screen without the upper window, with its 5 x 14 cells at their new place.
  pc::ScreenMemory expected = lower_alone;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 14; ++c) expected.cells[15 + r][50 + c] = with_upper.cells[4 + r][10 + c];
  EXPECT_EQ(screen(), dump_screen(expected));
  wn_close(upper);
  EXPECT_EQ(screen(), dump_screen(lower_alone));
}

TEST_F(KitTest, MoveOffTheScreenIsRefused) {
  WINDOWPTR wn = wn_open(0, 2, 2, 10, 3, 0x17, 0x17);
  const std::string before = screen();
  // The framed window takes 5 rows and 12 columns of the 25 x 80 screen: 21 + 5 = 26 and 69 + 12 =
  // 81 pass the edge, while 20 + 5 and 68 + 12 just reach it. A refused move returns null and
  // leaves the window where it was.
  EXPECT_EQ(wn_move(wn, 21, 0), nullptr);  // 5 rows from row 21 pass the bottom
  EXPECT_EQ(wn_move(wn, 0, 69), nullptr);
  EXPECT_EQ(wn_move(wn, -1, 0), nullptr);
  EXPECT_EQ(screen(), before);
  EXPECT_EQ(wn_move(wn, 20, 68), wn);  // the last place that fits
}

TEST_F(KitTest, OutputIsCutAtTheRightEdgeAndNeverWraps) {
  WINDOWPTR wn = wn_open(0, 2, 3, 6, 3, 0x17, 0x1E);
  wn_locate(wn, 0, 2);
  wn_printf(wn, "abcdefgh");
  wn_puts(wn, 1, 3, "123456");
  EXPECT_EQ(text(2, 3, 5, 8),
            "╔══════╗\n"
            "║  abcd║\n"
            "║   123║\n"
            "║      ║\n"
            "╚══════╝\n");
}

TEST_F(KitTest, FrameRowsAreAddressedAsRowMinusOneAndHeight) {
  paint_background();
  WINDOWPTR wn = wn_open(0, 2, 3, 6, 2, 0x17, 0x1E);
  wn_locate(wn, -1, 0);
  // Row -1 is the top frame row and row 2, the height, the bottom one. Output there still stops at
  // the interior's columns: of eight characters six land, and both corners stay.
  wn_printf(wn, "%c%c%c%c%c%c%c%c", 0xCB, 0xCB, 0xCB, 0xCB, 0xCB, 0xCB, 0xCB, 0xCB);
  wn_locate(wn, 2, 1);
  wn_printf(wn, "bottom!");
  wn_locate(wn, 3, 0);  // beyond the frame: dropped
  wn_printf(wn, "zz");
  wn_locate(wn, -2, 0);
  wn_printf(wn, "zz");
  wn_puts(wn, -1, 0, "no");  // wn_puts keeps to the interior
  wn_puts(wn, 2, 0, "no");
  EXPECT_EQ(text(1, 3, 6, 8),
            "▓▓▓▓▓▓▓▓\n"
            "╔╦╦╦╦╦╦╗\n"
            "║      ║\n"
            "║      ║\n"
            "╚═botto╝\n"
            "▓▓▓▓▓▓▓▓\n");
  EXPECT_EQ(attr(5, 5), 0x17);  // written in the window attribute
  EXPECT_EQ(attr(5, 3), 0x1E);
}

TEST_F(KitTest, FramelessWindowIsJustItsInterior) {
  paint_background();
  const std::string before = screen();
  WINDOWPTR wn = wn_open(kNoFramePage, 23, 25, 30, 1, 0x31, 0x31);
  ASSERT_NE(wn, nullptr);
  EXPECT_EQ(console.frames(), 0);
  wn_puts(wn, 0, 2, "abc");
  wn_locate(wn, -1, 0);
  wn_printf(wn, "dropped");
  wn_locate(wn, 1, 0);
  wn_printf(wn, "dropped");
  // 32 cells from column 24: one of background, the 30 of the window, one of background. The two
  // ends catch a write that is one column too wide.
  EXPECT_EQ(bytes(23, 24, 32), "\xB2  abc" + std::string(25, ' ') + "\xB2");
  EXPECT_EQ(attr(23, 25), 0x31);
  EXPECT_EQ(attr(23, 54), 0x31);
  EXPECT_EQ(attr(23, 55), 0x39);
  EXPECT_EQ(bytes(22, 25, 30), std::string(30, '\xB2'));
  EXPECT_EQ(bytes(24, 25, 30), std::string(30, '\xB2'));
  wn_close(wn);
  EXPECT_EQ(screen(), before);
}

TEST_F(KitTest, TitleIsCentredOnTheTopFrameRow) {
  struct Case {
    int width;
    const char* title;
    int first_screen_col;  // frame at column 6
  };
  // The first column is 6, plus 1 for the frame, plus half the free width rounded down: for abc
  // (10 - 3) / 2 is 3, and for abcd (10 - 4) / 2 is 3 as well. A title as wide as the interior
  // starts right after the corner.
  const Case cases[] = {
      {66, "< Enter Quote to Solve >", 28},  // 6 + 1 + (66 - 24) / 2
      {10, "abc", 6 + 1 + 3},
      {10, "abcd", 6 + 1 + 3},
      {10, "0123456789", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " \"" << c.title << "\"");
    WINDOWPTR wn = wn_open(0, 4, 6, c.width, 2, 0x17, 0x1E);
    wn_title(wn, c.title);
    int length = static_cast<int>(std::strlen(c.title));
    EXPECT_EQ(bytes(4, c.first_screen_col, length), c.title);
    EXPECT_EQ(bytes(4, 6, 1), "\xC9");  // the corners stay
    EXPECT_EQ(bytes(4, 7 + c.width, 1), "\xBB");
    EXPECT_EQ(attr(4, c.first_screen_col), 0x1E);
    wn_close(wn);
  }
  WINDOWPTR wn = wn_open(0, 4, 6, 10, 2, 0x17, 0x1E);
  wn_title(wn, "a much longer title");  // cut at the interior's right edge
  EXPECT_EQ(bytes(4, 6, 12),
            "\xC9"
            "a much lon\xBB");
  wn_titla(wn, "ab", 0x4F);
  EXPECT_EQ(bytes(4, 11, 2), "ab");
  EXPECT_EQ(attr(4, 11), 0x4F);
}

TEST_F(KitTest, MonochromeAttributeTable) {
  struct Case {
    int colour, mono;
  };
  // The bright bit survives, so 0x1E gives 0x0F, and so does the blink bit, 0x9E giving 0x8F. A
  // background of 7 becomes reverse video, 0x70, where brightness is lost: 0x74 and 0x78 give the
  // same.
  const Case cases[] = {
      {0x17, 0x07}, {0x47, 0x07}, {0x1E, 0x0F}, {0x4F, 0x0F}, {0x74, 0x70},
      {0x78, 0x70}, {0x02, 0x07}, {0x31, 0x07}, {0x39, 0x0F}, {0x9E, 0x8F},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kit::mono_attribute(c.colour), c.mono) << std::hex << c.colour;
}

TEST_F(KitTest, MonochromeDisplayTurnsWindowAttributesButNotDirectWrites) {
  v_smode(7);
  wn_init();
  EXPECT_EQ(wns_mtflg, 7u);
  v_locate(0, 0, 0);
  v_wca(0, 0xB2, 0x39, 80);
  // v_wca stores the attribute as given. Only what goes through a window is turned by the
  // monochrome table, as 0x17 to 0x07 and 0x74 to 0x70 below.
  EXPECT_EQ(attr(0, 79), 0x39);
  WINDOWPTR wn = wn_open(0, 2, 2, 10, 2, 0x17, 0x1E);
  wn_titla(wn, "t", 0x74);
  EXPECT_EQ(attr(3, 3), 0x07);
  EXPECT_EQ(attr(2, 2), 0x0F);
  EXPECT_EQ(attr(2, 7), 0x70);

  v_smode(3);
  wn_init();
  EXPECT_EQ(wns_mtflg, 0u);
  wn = wn_open(0, 2, 2, 10, 2, 0x17, 0x1E);
  EXPECT_EQ(attr(3, 3), 0x17);
}

TEST_F(KitTest, ExplodeShowsGrowingFramesAndEndsAsAPlainOpen) {
  paint_background();
  WINDOWPTR plain = wn_open(0, 4, 6, 66, 9, 0x17, 0x1E);
  const std::string opened = screen();
  // The plain window is closed first so that the exploding one opens over the same background; its
  // final screen must equal the one saved here.
  wn_close(plain);
  EXPECT_EQ(console.frames(), 0);

  std::vector<pc::ScreenMemory> frames;
  console.on_frame = [&](const pc::ScreenMemory& s) { frames.push_back(s); };
  wn_open(kExplodePage, 4, 6, 66, 9, 0x17, 0x1E);
  EXPECT_EQ(screen(), opened);
  ASSERT_GE(frames.size(), 3u);
  // Each frame shows a smaller box than the next, all centred in the final one.
  int previous_left = 80;
  // The box in a picture is found by its upper left corner, searched for within the final window's
  // cells, columns 6 to 73 and rows 4 to 14. Starting previous_left at 80 lets the first picture
  // pass, and each later one must have its corner further left.
  for (const auto& frame : frames) {
    int left = -1;
    for (int c = 6; c <= 73 && left < 0; ++c)
      for (int r = 4; r <= 14; ++r)
        if (frame.cells[r][c].ch == 0xC9 /* ╔ */) left = c;
    // Column 6 would be the finished window, which is not among the pictures; -1, no corner found,
    // fails here too.
    ASSERT_GT(left, 6) << dump_screen(frame);
    EXPECT_LT(left, previous_left);
    previous_left = left;
  }
}

TEST_F(KitTest, NonsenseSizesOpenNothing) {
  struct Case {
    int page, row, col, width, height;
  };
  // A frame adds 2 to each size, so a width of 79 needs 81 columns and a height of 24 needs 26
  // rows. Position counts as well: a 1 x 1 window with its frame is 3 rows high and cannot start
  // on row 24.
  const Case cases[] = {
      {0, 0, 0, 0, 1},  {0, 0, 0, 1, 0},   {0, 0, 0, -3, 2},
      {0, 0, 0, 79, 1}, {0, 0, 0, 10, 24}, {kNoFramePage, 0, 0, 81, 1},
      {0, 24, 0, 1, 1}, {0, 0, -1, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wn_open(c.page, c.row, c.col, c.width, c.height, 0x17, 0x17), nullptr)
        << c.page << " " << c.row << "," << c.col << " " << c.width << "x" << c.height;
  }
  EXPECT_TRUE(kit::windows().empty());
  EXPECT_NE(wn_open(0, 0, 0, 78, 23, 0x17, 0x17), nullptr);  // the whole screen
  EXPECT_NE(wn_open(kNoFramePage, 24, 0, 80, 1, 0x17, 0x17), nullptr);
}

// A closed handle stays harmless for good, also once new windows have opened after it (where
// memory is reused, one of them would sit at its address).
TEST_F(KitTest, NullAndClosedHandlesAreIgnored) {
  WINDOWPTR closed = wn_open(0, 2, 2, 10, 2, 0x17, 0x17);
  wn_close(closed);
  WINDOWPTR newer = wn_open(0, 2, 2, 10, 2, 0x17, 0x17);
  const std::string before = screen();
  // The same calls run for a null handle and a closed one: each returns its failure value, -1 or
  // null, and changes neither the screen nor the newer window.
  for (WINDOWPTR wn : {static_cast<WINDOWPTR>(nullptr), closed}) {
    EXPECT_EQ(wn_close(wn), -1);
    EXPECT_EQ(wn_move(wn, 1, 1), nullptr);
    EXPECT_EQ(wn_activate(wn), -1);
    EXPECT_EQ(wn_title(wn, "t"), -1);
    EXPECT_EQ(wn_titla(wn, "t", 7), -1);
    EXPECT_EQ(wn_puts(wn, 0, 0, "t"), -1);
    EXPECT_EQ(wn_printf(wn, "t"), -1);
    EXPECT_EQ(wn_glyphs(wn, "t", 1), -1);
    EXPECT_EQ(wn_locate(wn, 0, 0), -1);
    EXPECT_EQ(wn_sync(wn, 1), -1);
    EXPECT_EQ(wn_clr(wn), -1);
    char buf[4] = "abc";
    // No key is scripted. A read would throw, so the -1 also shows that the field is refused
    // before it asks for input.
    EXPECT_EQ(wn_gtext(2, 0, 0, wn, 0, 0, "", 2, ' ', 3, buf, "", ""), -1);
  }
  EXPECT_EQ(screen(), before);
  EXPECT_EQ(kit::windows(), std::vector<WINDOWPTR>{newer});
}

TEST_F(KitTest, DrawingBringsTheWindowToTheFront) {
  WINDOWPTR a = wn_open(0, 2, 2, 10, 3, 0x17, 0x17);
  WINDOWPTR b = wn_open(0, 3, 4, 10, 3, 0x4F, 0x4F);
  // Cell 4,6 lies inside both windows, so its attribute tells which one is in front: 0x17 for a,
  // 0x4F for b.
  EXPECT_EQ(attr(4, 6), 0x4F);
  // Even an empty string raises the window. kit::windows() lists from back to front, so a moves to
  // the end.
  wn_puts(a, 2, 0, "");  // any drawing operation raises
  EXPECT_EQ(kit::windows(), (std::vector<WINDOWPTR>{b, a}));
  EXPECT_EQ(attr(4, 6), 0x17);
  wn_activate(b);
  EXPECT_EQ(kit::windows(), (std::vector<WINDOWPTR>{a, b}));
  EXPECT_EQ(attr(4, 6), 0x4F);
  wn_locate(a, 0, 0);
  EXPECT_EQ(kit::windows().back(), a);
  wn_printf(b, "x");
  EXPECT_EQ(kit::windows().back(), b);
}

TEST_F(KitTest, PrintfShowsControlBytesAsGlyphsAndSoundsBell) {
  WINDOWPTR wn = wn_open(0, 2, 2, 20, 3, 0x17, 0x17);
  // A %c of 0 puts a zero byte into the text, so output has to go by the formatted length and not
  // stop at the first zero; six cells are filled.
  wn_printf(wn, "%c%c%c%c%c|", 0, 8, 9, 13, 27);
  EXPECT_EQ(bytes(3, 3, 6), std::string("\0\x08\x09\x0D\x1B|", 6));
  // The bell takes no cell, so a and b land side by side in columns 9 and 10, after the six cells
  // above. The line feed goes on at column 0 of the next interior row.
  wn_printf(wn, "a\ab\nnext");
  EXPECT_EQ(console.bells(), 1);
  EXPECT_EQ(bytes(3, 9, 2), "ab");
  EXPECT_EQ(bytes(4, 3, 5), "next ");
  // Longer than any fixed buffer: the text after the line feed still lands.
  wn_printf(wn, "%s\nend", std::string(400, 'y').c_str());
  EXPECT_EQ(bytes(5, 3, 4), "end ");
  wn_clr(wn);
  wn_glyphs(wn, "\n\a", 2);  // no control acts here
  EXPECT_EQ(bytes(3, 3, 3), "\x0A\x07 ");
  EXPECT_EQ(console.bells(), 1);
}

TEST_F(KitTest, CursorFollowsTheOutputPositionWhileTracking) {
  WINDOWPTR wn = wn_open(0, 5, 10, 20, 3, 0x17, 0x17);
  wn_locate(wn, 2, 3);
  // The interior starts at 6,11, one cell in from the window's corner, so row 2, column 3 is
  // screen 8,14. The later positions follow the same sum, with the length of the text added.
  EXPECT_EQ(cursor(), std::make_pair(8, 14));
  wn_printf(wn, "ab");
  EXPECT_EQ(cursor(), std::make_pair(8, 16));
  wn_locate(wn, -1, 0);  // the frame row
  EXPECT_EQ(cursor(), std::make_pair(5, 11));
  wn_puts(wn, 1, 4, "xyz");
  EXPECT_EQ(cursor(), std::make_pair(7, 18));

  // With tracking off the output position still moves, only the cursor stays. Turning it on again
  // brings the cursor to that position at once: row 6, column 11 + 3.
  wn_sync(wn, 0);
  wn_locate(wn, 0, 0);
  wn_printf(wn, "abc");
  EXPECT_EQ(cursor(), std::make_pair(7, 18));
  wn_sync(wn, 1);
  EXPECT_EQ(cursor(), std::make_pair(6, 14));

  WINDOWPTR strip = wn_open(kNoFramePage, 23, 25, 30, 1, 0x31, 0x31);
  wn_locate(strip, 0, 2);
  EXPECT_EQ(cursor(), std::make_pair(23, 27));
}

// --- Keys and input events ------------------------------------------------------------------

TEST_F(KitTest, KeyReadsSkipInputEventsWhichInputReadsSeeInArrivalOrder) {
  using Input = pc::Input;
  constexpr std::uint16_t kA = 0x1E61;  // a
  const pc::MouseEvent click{pc::MouseEvent::Action::kPress, pc::MouseEvent::Button::kLeft, 24, 79};
  const pc::MouseEvent wheel{pc::MouseEvent::Action::kWheelDown, pc::MouseEvent::Button::kNone, 3,
                             0};
  auto script = [&] {
    console.push_mouse(click);
    console.push(bios::kUp);
    console.push_paste("a");
    console.push_mouse(wheel);
  };

  script();  // reporting off: the mouse events never arrive
  std::vector<Input> seen;
  while (kit::input_waiting()) seen.push_back(kit::read_input());
  EXPECT_EQ(seen, (std::vector<Input>{bios::kUp, Input::paste_start(), kA, Input::paste_end()}));

  kit::set_mouse_reporting(true);
  EXPECT_TRUE(console.mouse_reporting());
  script();
  seen.clear();
  while (kit::input_waiting()) seen.push_back(kit::read_input());
  EXPECT_EQ(seen, (std::vector<Input>{Input::mouse_event(click), bios::kUp, Input::paste_start(),
                                      kA, Input::paste_end(), Input::mouse_event(wheel)}));

  script();
  // v_getch passes over the click and the paste marks, but a pasted character is an ordinary key
  // to it.
  EXPECT_EQ(v_getch(), bios::kUp);
  EXPECT_EQ(v_getch(), kA);
  EXPECT_FALSE(v_kstat()) << "only events are left, and a key poll drops them";
  EXPECT_EQ(console.keys_left(), 0u);
  EXPECT_THROW(v_getch(), console::ScriptExhausted);
}

// --- The text field ------------------------------------------------------------------------

class FieldTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    wn = wn_open(0, 16, 8, 62, 4, 2, 2);
  }
  // Runs a field of `len` cells over `initial`, with `keys` scripted; returns the ending key.
  int run(const char* initial, int len, const std::vector<std::uint16_t>& keys) {
    // Room for the field, its terminator and some junk. The initial text may be longer than the
    // field but has to fit in len + 8 with its zero byte: abcdefgh takes 9 of the 11 for a field
    // of 3.
    buf.assign(static_cast<std::size_t>(len) + 8, 'Q');  // what lies past the text is junk
    std::memcpy(buf.data(), initial, std::strlen(initial) + 1);
    for (auto key : keys) console.push(key);
    return wn_gtext(2, 0, 0, wn, 2, 1, "", 2, ' ', len, buf.data(), "", "");
  }
  // Reads up to the first zero byte, so an unterminated field would bring the Q filler into the
  // comparison.
  std::string result() const { return buf.data(); }

  WINDOWPTR wn = nullptr;
  std::string buf;
};

TEST_F(FieldTest, Editing) {
  using namespace bios;
  auto ch = [](char c) { return static_cast<std::uint16_t>(c); };  // character, no scan code
  struct Case {
    const char* name;
    const char* initial;
    int len;
    std::vector<std::uint16_t> keys;
    const char* expected;
  };
  // The result has exactly len characters, padded with blanks. Typing overwrites: in four cells
  // the fifth key replaces the fourth, giving 1235. Backspace and Delete close the gap, so abcde
  // without its b is acde and a blank. End goes behind the last character, or stays on the last
  // cell of a full field. 0x1C0A has Enter's scan code but does not end the field.
  const Case cases[] = {
      {"overtype", "abcde", 5, {0x2D58 /* X */, 0x1559 /* Y */}, "XYcde"},
      {"typing stops on the last cell",
       "",
       4,
       {ch('1'), ch('2'), ch('3'), ch('4'), ch('5')},
       "1235"},
      {"space and tilde", "abc", 4, {kSpace, ch('~')}, " ~c "},
      {"left and right", "abcd", 4, {kRight, kRight, kLeft, ch('X')}, "aXcd"},
      {"left stops at the start", "abcd", 4, {kLeft, ch('X')}, "Xbcd"},
      {"right stops at the end", "ab", 3, {kRight, kRight, kRight, ch('X')}, "abX"},
      {"backspace", "abcde", 5, {kRight, kRight, kBackspace}, "acde "},
      {"backspace moves back", "abcde", 5, {kRight, kRight, kBackspace, ch('X')}, "aXde "},
      {"backspace at the start", "abc", 3, {kBackspace}, "abc"},
      {"delete", "abcde", 5, {kRight, kDelete}, "acde "},
      {"delete on the last cell", "abcde", 5, {kEnd, kDelete}, "abcd "},
      {"end after the last character", "ab d", 6, {kEnd, ch('X')}, "ab dX "},
      {"end of a full field", "abcde", 5, {kEnd, ch('X')}, "abcdX"},
      {"end of an empty field", "", 3, {kRight, kEnd, ch('X')}, "X  "},
      {"home", "abc", 3, {kRight, kRight, kHome, ch('X')}, "Xbc"},
      {"others ignored",
       "abc",
       3,
       {kF1, kInsert, kPgUp, kCtrlLeft, 0x1E01 /* Ctrl-A */, 0x0082 /* é */, 0x1C0A},
       "abc"},
      {"text longer than the field", "abcdefgh", 3, {}, "abc"},
      {"short text padded", "a", 4, {}, "a   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint16_t> keys = c.keys;
    keys.push_back(kEnter);
    EXPECT_EQ(run(c.initial, c.len, keys), kEnter);
    EXPECT_EQ(result(), c.expected);
    EXPECT_EQ(console.keys_left(), 0u);
  }
}

TEST_F(FieldTest, EndKeys) {
  for (std::uint16_t key :
       {bios::kEnter, bios::kEsc, bios::kTab, bios::kShiftTab, bios::kUp, bios::kDown}) {
    // z replaces a, Page Down does nothing, and then the key ends the field. The typed text stays
    // in the buffer whichever key that was, Esc included.
    EXPECT_EQ(run("ab", 4, {static_cast<std::uint16_t>('z'), bios::kPgDn, key}), key)
        << std::hex << key;
    EXPECT_EQ(result(), "zb  ");
  }
}

// A paste types its first line, as far as the field reaches, and nothing else: its other lines
// would reach the screen behind the field as keys.
TEST_F(FieldTest, PasteTypesItsFirstLineOnly) {
  struct Case {
    const char* name;
    const char* initial;
    int len;
    std::vector<std::uint16_t> before;  // typed before the paste
    std::string paste;
    std::vector<std::uint16_t> after;  // typed after it
    const char* expected;
  };
  const auto x = static_cast<std::uint16_t>('x');
  // In the third row the paste starts at cell 1, puts a and b in cells 1 and 2 and leaves the
  // cursor on 3, where x replaces the 4: 1abx5. A line end stops the typing for the rest of that
  // paste, so an empty first line changes nothing.
  const Case cases[] = {
      {"later lines dropped", "", 8, {}, "one\rtwo\rthree", {}, "one     "},
      {"as far as the field reaches", "", 5, {}, "abcdefgh\rij", {}, "abcde"},
      {"from the cursor, which typing then goes on from",
       "12345",
       5,
       {bios::kRight},
       "ab",
       {x},
       "1abx5"},
      {"ending keys and controls in it do nothing", "", 6, {}, "a\tb\x1B\bc", {}, "abc   "},
      {"an empty first line types nothing", "keep", 4, {}, "\rlater", {}, "keep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The queue is filled here in order, and run() gets no keys of its own because it would add
    // them behind the Enter.
    for (auto key : c.before) console.push(key);
    console.push_paste(c.paste);
    for (auto key : c.after) console.push(key);
    console.push(bios::kEnter);
    EXPECT_EQ(run(c.initial, c.len, {}), bios::kEnter);
    EXPECT_EQ(result(), c.expected);
    EXPECT_EQ(console.keys_left(), 0u) << "nothing left for the screen behind";
  }
  // A second paste types its own first line.
  console.push_paste("ab\rcd");
  console.push_paste("ef");
  console.push(bios::kEnter);
  EXPECT_EQ(run("", 6, {}), bios::kEnter);
  EXPECT_EQ(result(), "abef  ");
}

TEST_F(FieldTest, ShowsTheFieldWithItsFillAndTheCursorOnIt) {
  std::vector<std::pair<int, int>> cursors;
  console.on_key_wait = [&](const pc::ScreenMemory& s) {
    cursors.emplace_back(s.cursor_row, s.cursor_col);
  };
  buf = std::string("a b\0QQQQ", 8);
  console.push({static_cast<std::uint16_t>('X'), bios::kEnter});
  // The fill replaces blanks on the screen only: the blank inside the text shows as a dot too, yet
  // the buffer ends up with spaces there and at its end.
  wn_gtext(2, 0, 0, wn, 2, 1, "", 0x1E, '.', 5, buf.data(), "", "");
  // Interior row 2, column 1 of the window at 16, 8: screen row 19, column 10.
  EXPECT_EQ(bytes(19, 9, 7), " X.b.. ");
  EXPECT_EQ(attr(19, 10), 0x1E);
  EXPECT_EQ(attr(19, 9), 0x02);
  EXPECT_EQ(cursors, (std::vector<std::pair<int, int>>{{19, 10}, {19, 11}}));
  EXPECT_EQ(result(), "X b  ");
}

// --- Direct video ----------------------------------------------------------------------------

TEST_F(KitTest, WriteCharacterRunsOnToLaterRowsAndStopsAtTheEnd) {
  v_locate(0, 3, 78);
  // Two cells fit on row 3 and two run on to row 4. The cursor stays at 3,78, so a caller that
  // wants to write on has to move it.
  v_wca(0, 'a', 0x1E, 4);
  EXPECT_EQ(bytes(3, 77, 3), " aa");
  EXPECT_EQ(bytes(4, 0, 3), "aa ");
  EXPECT_EQ(attr(4, 1), 0x1E);
  EXPECT_EQ(cursor(), std::make_pair(3, 78));
  v_locate(0, 24, 78);
  v_wca(0, 'b', 0x1E, 10);
  EXPECT_EQ(bytes(24, 77, 3), " bb");
  EXPECT_EQ(bytes(0, 0, 2), "  ");
}

TEST_F(KitTest, DirectWritesShowAtOnceAndLieBeneathWindows) {
  WINDOWPTR wn = wn_open(0, 2, 2, 10, 3, 0x17, 0x17);
  v_locate(0, 3, 3);
  // The write goes to the visible screen and to the background beneath the windows. Drawing in the
  // window hides it, and closing the window brings it back.
  v_wca(0, 'Z', 0x4E, 1);
  EXPECT_EQ(bytes(3, 3, 1), "Z");  // over the window until it is drawn again
  wn_puts(wn, 0, 5, "w");
  EXPECT_EQ(bytes(3, 3, 1), " ");
  wn_close(wn);
  EXPECT_EQ(bytes(3, 3, 1), "Z");
  EXPECT_EQ(attr(3, 3), 0x4E);
  v_cls(0x13);
  EXPECT_EQ(bytes(3, 3, 1), " ");
  EXPECT_EQ(attr(24, 79), 0x13);
}

TEST_F(KitTest, CursorShape) {
  v_sctype(0, 6, 8);
  EXPECT_FALSE(pc::video().cursor_visible);
  v_sctype(1, 6, 8);
  EXPECT_TRUE(pc::video().cursor_visible);
  EXPECT_EQ(pc::video().cursor_start, 6);
  EXPECT_EQ(pc::video().cursor_end, 8);
}

TEST_F(KitTest, ExitClosesEveryWindowAndPutsBackTheRecordedScreen) {
  paint_background();
  v_locate(0, 12, 34);
  // A second wn_init records the painted screen and the cursor at 12,34; wn_exit returns to this
  // record and not to the empty screen of SetUp.
  wn_init();
  const std::string recorded = screen();
  WINDOWPTR wn = wn_open(kExplodePage, 3, 3, 40, 10, 0x17, 0x1E);
  wn_open(kNoFramePage, 20, 0, 80, 2, 0x31, 0x31);
  wn_printf(wn, "text");
  v_locate(0, 1, 1);
  v_wca(0, '#', 0x70, 30);  // a direct write after the recording is undone too
  wn_exit();
  EXPECT_TRUE(kit::windows().empty());
  EXPECT_EQ(screen(), recorded);
  EXPECT_EQ(cursor(), std::make_pair(12, 34));
}

// Positions and counts from the caller at the ends of int: what lies past the screen is dropped
// or refused, and no sum on the way overflows (the sanitizer build checks the arithmetic).
TEST_F(KitTest, ExtremePositionsAndCountsStayInRange) {
  constexpr int kMax = INT_MAX, kMin = INT_MIN;
  v_locate(0, 24, 70);
  v_wca(0, 'x', 0x07, kMax);  // runs on to the end of the screen
  EXPECT_EQ(bytes(24, 68, 12), "  xxxxxxxxxx");
  v_wca(0, 'y', 0x07, kMin);
  EXPECT_EQ(bytes(24, 70, 10), "xxxxxxxxxx");

  // kMax and kMax - 1 both pass the end of int if the frame's 2 is added to them, so the size has
  // to be checked before any such sum.
  for (int size : {kMax, kMax - 1, kMin}) {
    EXPECT_EQ(wn_open(0, 0, 0, size, 1, 0x17, 0x17), nullptr) << size;
    EXPECT_EQ(wn_open(0, 0, 0, 1, size, 0x17, 0x17), nullptr) << size;
    EXPECT_EQ(wn_open(kNoFramePage, 0, 0, size, 1, 0x17, 0x17), nullptr) << size;
  }
  EXPECT_EQ(wn_open(0, kMax, kMax, 10, 2, 0x17, 0x17), nullptr);
  EXPECT_TRUE(kit::windows().empty());

  WINDOWPTR wn = wn_open(0, 2, 2, 10, 3, 0x17, 0x17);
  const std::string before = screen();
  EXPECT_EQ(wn_move(wn, kMax, kMax), nullptr);
  EXPECT_EQ(wn_move(wn, kMax - 1, 0), nullptr);
  EXPECT_EQ(wn_puts(wn, 0, kMax - 1, "abc"), 0);
  EXPECT_EQ(wn_puts(wn, 0, kMin, "abc"), 0);
  wn_locate(wn, kMax, kMax);
  // The result counts the characters formatted, the line feed included, not those that reached a
  // cell: a, b, line feed, c and d make 5.
  EXPECT_EQ(wn_printf(wn, "ab\ncd"), 5);
  wn_locate(wn, kMax - 1, kMax - 1);
  EXPECT_EQ(wn_glyphs(wn, "ab", 2), 2);
  wn_locate(wn, kMin, kMin);
  EXPECT_EQ(wn_printf(wn, "ab"), 2);
  char field[4] = "abc";
  // A field that lies off the screen still runs until an ending key, so an Enter is queued for
  // each call. In the second, kMax - 2 plus the two characters of the prompt comes to INT_MAX
  // before the field's 3 cells are counted.
  console.push(bios::kEnter);
  EXPECT_EQ(wn_gtext(2, 0, 0, wn, 0, kMax - 1, "", 0x17, ' ', 3, field, "", ""), bios::kEnter);
  console.push(bios::kEnter);
  EXPECT_EQ(wn_gtext(2, 0, 0, wn, 0, kMax - 2, "pr", 0x17, ' ', 3, field, "", ""), bios::kEnter);
  EXPECT_EQ(screen(), before);
}

// --- Composing only what changed ---------------------------------------------------------------

// The screen each operation leaves is the one a composition of the whole screen gives.
TEST_F(KitTest, EveryOperationLeavesTheScreenAsAWholeComposition) {
  paint_background();
  std::vector<WINDOWPTR> open;
  std::uint32_t seed = 12345;
  // A small generator with a fixed seed, so the same build repeats the same steps and a failing
  // one can be found again. Unsigned arithmetic wraps by definition, and the result is drawn from
  // the upper 16 bits. bound must not be 0, which is why an empty window list is tested before an
  // index into it is drawn.
  auto next = [&](std::uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % bound);
  };
  for (int step = 0; step < 3000; ++step) {
    const int op = next(9);
    WINDOWPTR wn =
        open.empty()
            ? nullptr
            : open[static_cast<std::size_t>(next(static_cast<std::uint32_t>(open.size())))];
    std::string what = "step " + std::to_string(step) + " op " + std::to_string(op);
    // Also opens whenever fewer than two windows exist, so the later branches have an open handle
    // and another window to overlap.
    if (op == 0 || open.size() < 2) {
      const int page = next(3) == 0 ? kNoFramePage : 0;
      const int attrib = 0x10 + next(0x60);
      if (WINDOWPTR added =
              wn_open(page, next(20), next(60), 1 + next(30), 1 + next(8), attrib, attrib + 1))
        open.push_back(added);
    } else if (op == 1 && open.size() > 3) {
      // The handle leaves the list together with its window; a closed one would make later steps
      // do nothing. With three or fewer windows op 1 does not come here but ends up in the wn_puts
      // of the last branch.
      wn_close(wn);
      std::erase(open, wn);
    } else if (op == 2) {
      wn_move(wn, next(22), next(70));
    } else if (op == 3) {
      wn_activate(wn);
    } else if (op == 4) {
      wn_printf(wn, "%c", 'a' + next(26));  // one row: the window comes forward whole
    } else if (op == 5) {
      wn_locate(wn, next(4), next(10));
      wn_printf(wn, "%d\nx", step);
    } else if (op == 6) {
      wn_title(wn, "t");
    } else if (op == 7) {
      wn_clr(wn);
    } else {
      wn_puts(wn, next(3), next(8), "pq");
    }
    // Taken before compose(), which redraws everything and would cover up a cell the operation had
    // left stale. ASSERT stops at the first step that differs, as the later ones build on it.
    const std::string shown = screen();
    kit::detail::compose();
    ASSERT_EQ(shown, screen()) << what;
  }
}

TEST_F(KitTest, DirectWritesOverAWindowAreCoveredAgainByTheNextComposition) {
  WINDOWPTR under = wn_open(0, 2, 2, 20, 5, 0x17, 0x17);
  WINDOWPTR elsewhere = wn_open(0, 15, 50, 10, 2, 0x4F, 0x4F);
  v_locate(0, 4, 6);
  v_wca(0, 'Z', 0x4E, 3);
  EXPECT_EQ(bytes(4, 6, 3), "ZZZ");
  wn_close(elsewhere);  // composes far from the direct write
  EXPECT_EQ(bytes(4, 6, 3), "   ");
  EXPECT_EQ(attr(4, 6), 0x17);
  wn_close(under);
  EXPECT_EQ(bytes(4, 6, 3), "ZZZ");
}

// --- Memory --------------------------------------------------------------------------------

// Each closed window is freed, however many have come and gone; handles kept from before find
// nothing, also once a new window lives where an old one did.
TEST_F(KitTest, WindowMemoryStaysFlatOverManyOpensAndCloses) {
  WINDOWPTR behind = wn_open(0, 1, 1, 70, 20, 0x17, 0x1E);
  WINDOWPTR first = wn_open(0, 3, 3, 60, 15, 0x4F, 0x47);
  wn_close(first);
  // Measured after a window of the loop's largest size has been opened and closed once, so
  // whatever the kit keeps for reuse is already counted.
  const std::size_t settled = kit::window_bytes();
  for (int i = 0; i < 10000; ++i) {
    // Frames alternate, widths run from 1 to 60 and heights from 1 to 15, none larger than the
    // first window. Each is closed before the next opens, so the byte count must not rise above
    // the settled one.
    WINDOWPTR wn = wn_open(i % 2 == 0 ? kNoFramePage : 0, 3, 3, 1 + i % 60, 1 + i % 15, 0x4F, 0x47);
    ASSERT_NE(wn, nullptr);
    wn_printf(wn, "%d", i);
    wn_close(wn);
    ASSERT_LE(kit::window_bytes(), settled) << "after " << i + 1 << " windows";
  }
  EXPECT_EQ(wn_puts(first, 0, 0, "stale"), -1);
  EXPECT_EQ(wn_close(first), -1);
  EXPECT_EQ(kit::windows(), std::vector<WINDOWPTR>{behind});
}

}  // namespace
