// The tally box: its grid, its entries and the recount.
#include "program_fixture.h"

namespace {

class TallyTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    clear_quote_rows();
    open_quote_screens();
  }
  void fill(int row, const char* text) {
    std::memcpy(&quote[row][1], text, std::strlen(text));
    len[row] = static_cast<int>(std::strlen(text));
  }
  // Text of tally interior row `row` (screen row 17 + row), all 62 columns.
  static std::string interior(int row) { return screen_text(17 + row, 9, 62); }
};

TEST_F(TallyTest, EmptyBoxShowsGridAndHint) {
  EXPECT_EQ(count_abc(), 0);
  const std::string top = "\xC9" + std::string() +
                          "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
                          "\xCB\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
                          "\xCD\xCB\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xCD\xCD\xCD"
                          "\xCD\xCD\xCB\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB";
  EXPECT_EQ(screen_text(16, 8, 64), top);
  std::string bottom = top;
  for (char& c : bottom)
    if (c == '\xCB') c = '\xCA';
  bottom.front() = '\xC8';
  bottom.back() = '\xBC';
  EXPECT_EQ(screen_text(21, 8, 64), bottom);
  const std::string sep = "        \xBA";
  EXPECT_EQ(interior(0), sep + sep + sep + sep + sep + sep + "        ");
  EXPECT_EQ(interior(3), sep + sep + sep + sep + sep + sep + " F1=Help");
  EXPECT_EQ(screen_text(17, 71, 1), "\xBA");  // the right frame stays whole
  for (int r = 16; r <= 21; ++r)
    for (int c = 8; c <= 71; ++c) ASSERT_EQ(attr_at(r, c), 0x17) << r << "," << c;
}

TEST_F(TallyTest, EntriesShowCountsAtTheirPlaces) {
  fill(0, "Qz.zE1");  // a capital is not a cipher letter
  fill(3, "aaa");
  fill(7, "bbbb");  // the spare row is never counted
  len[7] = 4;
  EXPECT_EQ(count_abc(), 5);
  EXPECT_EQ(interior(0).substr(0, 9), " 3 a=   \xBA");
  EXPECT_EQ(interior(1).substr(0, 8), "        ");   // b
  EXPECT_EQ(interior(1).substr(54, 8), " 2 z=   ");  // z: row 1 of the seventh column
  EXPECT_EQ(abcs['q' - 'a'], 0);
  EXPECT_EQ(abcs['e' - 'a'], 0);
}

TEST_F(TallyTest, CountOfHundredTakesThreePlaces) {
  for (int r = 0; r < 2; ++r) {
    for (int k = 1; k <= 50; ++k) quote[r][k] = 'f';
    len[r] = 50;
  }
  count_abc();
  // f is entry 5: interior row 1, column 9; the separator at column 17 survives.
  EXPECT_EQ(interior(1).substr(9, 9), "100 f=  \xBA");
}

TEST_F(TallyTest, RecountScansOnlyUpToLength) {
  quote[0][10] = 'k';
  len[0] = 9;
  EXPECT_EQ(count_abc(), 0);
  len[0] = 10;
  EXPECT_EQ(count_abc(), 1);
  EXPECT_EQ(interior(2).substr(18, 7), " 1 k=  ");
  quote[0][10] = ' ';
  EXPECT_EQ(count_abc(), 0);
  EXPECT_EQ(interior(2).substr(18, 7), "       ");
}

// A zero byte ends its row for the tally as it does for the screen and the substitution: the
// letters after it are neither shown nor reached by an assignment, so they are not counted.
TEST_F(TallyTest, ZeroByteEndsTheRow) {
  fill(0, "ab cd");
  quote[0][3] = '\0';
  EXPECT_EQ(count_abc(), 2);
  EXPECT_EQ(interior(2).substr(0, 7), "       ") << "c";
  EXPECT_EQ(interior(3).substr(0, 7), "       ") << "d";
  EXPECT_EQ(interior(0).substr(0, 7), " 1 a=  ");
}

}  // namespace
