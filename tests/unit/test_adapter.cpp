// Recognising the display adapter, row by row of its decision table.
#include <gtest/gtest.h>

#include "console/headless_console.h"
#include "hw/hw.h"
#include "pc/pc.h"

namespace {

// One row of the table: the state put into the emulated hardware and the letter getAdapter() must
// return for it.
struct AdapterCase {
  const char* name;
  bool functionality_call;
  int initial_mode;  // equipment bits 4-5
  int current_mode;
  int ega_info;
  // Counts the clear reads before the bit appears: 0 shows it on the first read, 4096 on the
  // 4097th.
  int retrace_after;  // reads until the status port shows bit 7; -1 never
  int want;
};

// Lets a failing row print its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const AdapterCase& c) { return os << c.name; }

class AdapterTest : public ::testing::TestWithParam<AdapterCase> {
 protected:
  console::HeadlessConsole console;
};

TEST_P(AdapterTest, DecisionTable) {
  const AdapterCase& c = GetParam();
  pc::attach(console);
  auto& hw = pc::hardware();
  // These settings follow attach(), which itself changes what getAdapter() finds, as the last test
  // shows.
  hw.functionality_call = c.functionality_call;
  // The mode sits in bits 4-5, so 3 becomes 0x30 and 2 becomes 0x20.
  hw.equipment = static_cast<std::uint16_t>(c.initial_mode << 4);
  hw.ega_info = static_cast<std::uint8_t>(c.ega_info);
  pc::video().mode = c.current_mode;
  int reads = 0;
  hw.port_3ba = [&] {
    ++reads;
    return std::uint8_t(c.retrace_after >= 0 && reads > c.retrace_after ? 0x80 : 0x00);
  };
  EXPECT_EQ(getAdapter(), c.want);
  if (c.want == 'H') {
    // Polling must stop at the first read with bit 7 set.
    EXPECT_EQ(reads, c.retrace_after + 1);
  } else if (c.want == 'M') {
    // Monochrome is settled only after 4097 clear reads, so hercules_last_read, answered on read
    // 4097, is the latest that still gives 'H'.
    EXPECT_EQ(reads, 4097);
  }
}

// The first rows also meet later conditions, which fixes the precedence: 'V' wins despite mode 7
// and an immediate retrace bit, and 'E' wins over 'H'. Names become test names, so they must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, AdapterTest,
    ::testing::Values(AdapterCase{"vga_whatever_else", true, 3, 7, 1, 0, 'V'},
                      AdapterCase{"ega_with_mono_equipment", false, 3, 7, 0x60, 0, 'E'},
                      AdapterCase{"hercules_first_read", false, 3, 7, 0, 0, 'H'},
                      AdapterCase{"hercules_last_read", false, 3, 7, 0, 4096, 'H'},
                      AdapterCase{"monochrome", false, 3, 7, 0, -1, 'M'},
                      AdapterCase{"colour_bw_mode", false, 2, 2, 0, -1, 'Q'},
                      AdapterCase{"cga", false, 2, 3, 0, -1, 'C'},
                      AdapterCase{"other_adapter_bw", false, 0, 2, 0, -1, 'Q'},
                      AdapterCase{"colour_40", false, 1, 3, 0, -1, 'O'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdapterObservations, FollowTheConsole) {
  console::HeadlessConsole colour, mono;
  mono.set_colours(false);
  pc::attach(colour);
  EXPECT_EQ(getAdapter(), 'V');
  EXPECT_EQ(mouse_present(), 0);
  // Attaching a second console must replace what the first one set up.
  pc::attach(mono);
  EXPECT_EQ(getAdapter(), 'M');
}

}  // namespace
