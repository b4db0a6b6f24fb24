// The assist mode's pencil work: tentative assignments typed as capitals, partners of the
// letters a quote lacks given in the key window, both kept with the solve, and the key that
// closes a window acting as well.
#include "assist_fixture.h"
#include "screen_dump.h"
#include "solvefile/solvefile.h"

namespace {

using namespace bios;
using namespace assist_test;

constexpr std::uint16_t kF4 = function_key(4);

// "uryyb jbeyq" on quote line 1: the screen column of buffer column k.
constexpr int kLineRow = 6;
constexpr int column(int k) { return 7 + k; }

struct PencilCase {
  int mode;
  int tentative, tentative_highlighted, sure, sure_highlighted;
};

class TentativeTest : public AssistTest, public ::testing::WithParamInterface<PencilCase> {};

TEST_P(TentativeTest, ACapitalPencilsALetterInAndASmallOneMakesItSure) {
  const PencilCase& c = GetParam();
  open_screens(c.mode);
  set_quote(0, "uryyb jbeyq");  // the cursor starts on b
  console.push({'O', kDown, 'l', kF4, kEnter, kUp, 'o', kF4, kEnter});
  std::vector<std::array<int, 2>> o_cells, l_cells;  // the first b's and e's cells, each wait
  std::vector<std::string> pencil_lines;
  console.on_key_wait = [&](const pc::ScreenMemory& s) {
    o_cells.push_back({s.cells[kLineRow][column(5)].attr, s.cells[kLineRow][column(8)].attr});
    l_cells.push_back({s.cells[kLineRow][column(9)].attr, 0});
    std::string window = text_region(s, 5, 4, 14, 72);
    const std::size_t at = window.find("Pencil   ");
    pencil_lines.push_back(at == std::string::npos ? "" : window.substr(at, 20));
  };
  solve();
  ASSERT_EQ(o_cells.size(), 10u);
  EXPECT_EQ(line(1).substr(0, 11), "uryyO jOLyq");
  EXPECT_EQ(o_cells[1][0], c.tentative_highlighted) << "O pencilled in, under the cursor";
  EXPECT_EQ(o_cells[2][0], c.tentative) << "the cursor on e";
  EXPECT_EQ(l_cells[3][0], c.sure_highlighted) << "L typed as a small letter is sure";
  EXPECT_EQ(pencil_lines[4], "Pencil   b=O        ") << "F4 lists it apart";
  EXPECT_EQ(o_cells[7][0], c.sure_highlighted) << "o typed over it: sure";
  EXPECT_EQ(o_cells[7][1], c.sure_highlighted);
  EXPECT_EQ(pencil_lines[8], "") << "nothing pencilled in any more";
  EXPECT_EQ(o_cells[9][0], c.sure_highlighted);
  EXPECT_EQ(l_cells[9][0], c.sure);
}

INSTANTIATE_TEST_SUITE_P(Displays, TentativeTest,
                         ::testing::Values(PencilCase{3, 0x1E, 0x3E, 0x17, 0x30},
                                           PencilCase{7, 0x0F, 0x70, 0x07, 0x70}));

// The partners given in the key window and the letters pencilled in are kept with the solve:
// through F7's save and into a run that /R resumes.
TEST_F(AssistTest, PencilWorkKeptThroughASaveAndResume) {
  console.push_text("uryyb jbeyq");
  console.push(kHome);
  console.push({'O'});                            // b := O, pencilled in
  console.push({kF4, '=', 'a', 'J', kEsc});       // a, which the quote lacks, is given J
  console.push({kF4, '=', 'u', 'o', 'H', kEsc});  // u occurs: refused; o is given H
  console.push({kF7, kEnter, kEsc});
  assist_mode = false;
  int bells_before_f7 = 0;
  console.on_key_wait = [&](const pc::ScreenMemory&) {
    if (console.keys_left() == 3) bells_before_f7 = console.bells();
  };
  ASSERT_EQ(run_program({"/a"}), 0);
  EXPECT_EQ(bells_before_f7, 1) << "the partner for u refused";
  const std::vector<KeptSolve> kept = kept_solves();
  ASSERT_EQ(kept.size(), 1u);
  KeptSolve problem;
  const std::optional<SolveRecord> record = read_kept_solve(kept[0].name, problem);
  ASSERT_TRUE(record);
  EXPECT_EQ(workbench::encode_absent(record->absent),
            "absent J" + std::string(13, '.') + "H" + std::string(11, '.'));
  EXPECT_EQ(workbench::encode_tentative(record->tentative), "tentative .b" + std::string(24, '.'));

  restart();
  std::string window;
  int o_attr = 0;
  console.on_key_wait = [&](const pc::ScreenMemory& s) {
    if (window.empty() && text_region(s, 5, 4, 14, 72).find("The key") != std::string::npos)
      window = text_region(s, 5, 4, 14, 72);
    o_attr = s.cells[kLineRow][column(5)].attr;
  };
  console.push({kDown, kF4, kEnter, kEsc});
  ASSERT_EQ(run_program({"/R"}), 0) << console.stderr_text();
  EXPECT_NE(window.find("Absent   a=J o=H"), std::string::npos) << window;
  EXPECT_NE(window.find("Pencil   b=O"), std::string::npos) << window;
  EXPECT_NE(window.find("Plain    JO"), std::string::npos) << "the partner in the key" << window;
  EXPECT_EQ(o_attr, 0x1E) << "still pencilled in";
}

}  // namespace
