// Timed pauses: ticks counted as changes of the tick word, and the keys watched meanwhile.
#include <chrono>
#include <climits>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "program_fixture.h"

namespace {

// Runs the pause functions hiber and nap and the key check chkesc against a virtual clock and
// scripted keys, so a pause can be measured exactly in ticks. The usual path is to queue keys, run
// the pause through ticks_during, then read on with v_getch to see which keys were consumed. Tests
// that loop over several pauses attach the console again in each round, so that one round does not
// affect the next.
constexpr std::uint16_t kCtrlA = 0x1E01;
constexpr std::uint16_t kCtrlC = 0x2E03;

using pc::ticks_at;

// A moment just after tick `n` has begun.
pc::Nanos within_tick(std::uint64_t n) {
  return pc::start_of_tick(n) + std::chrono::microseconds(9);
}

class PauseTest : public ProgramTest {
 protected:
  // Ticks of the virtual clock that pass while `wait` runs.
  template <typename Wait>
  std::uint64_t ticks_during(Wait wait) {
    // The tick count is wider than the 16-bit tick word, so this difference stays right when the
    // low word wraps during the wait.
    std::uint64_t before = ticks_at(console.now());
    wait();
    return ticks_at(console.now()) - before;
  }

  // A screen with the kit running and a window open, as during the splash.
  void splash_like_screen() {
    v_smode(3);
    wn_init();
    v_cls(0x13);
    // The box is left open, so that the quit test can tell from the window list whether the kit
    // was shut down.
    WINDOWPTR box = wn_open(0, 3, 4, 16, 3, 0x74, 0x78);
    wn_puts(box, 1, 2, "Presenting");
  }
};

TEST_F(PauseTest, HiberWaitsEighteenTicksASecondWithinSixteenBits) {
  struct Case {
    int seconds;
    std::uint64_t ticks;
  };
  // 1820 * 18 = 32760 still fits the limit of 32767, while 1821 * 18 = 32778 is cut to it. INT_MAX
  // * 18 does not even fit an int, and negative seconds give no wait.
  for (Case c : {Case{1, 18}, Case{5, 90}, Case{0, 0}, Case{-1, 0}, Case{1820, 32760},
                 Case{1821, 32767}, Case{100000, 32767}, Case{INT_MAX, 32767}, Case{INT_MIN, 0}}) {
    SCOPED_TRACE(testing::Message() << "hiber(" << c.seconds << ")");
    pc::attach(console);  // each pause starts without an earlier read of the tick word
    EXPECT_EQ(ticks_during([&] { hiber(c.seconds); }), c.ticks);
  }
}

TEST_F(PauseTest, NothingToWaitForReadsNoKey) {
  for (int ticks : {0, -1, -30000}) {
    SCOPED_TRACE(testing::Message() << "nap(" << ticks << ", 'Y')");
    pc::attach(console);
    // Ctrl-C would end the program if the pause looked at it, so reading both keys back shows that
    // the queue was left alone.
    console.push({'a', kCtrlC});
    EXPECT_EQ(ticks_during([&] { nap(ticks, 'Y'); }), 0u);
    EXPECT_EQ(v_getch(), 'a');
    EXPECT_EQ(v_getch(), kCtrlC);
  }
}

TEST_F(PauseTest, OtherKeysAreDroppedWithoutShorteningThePause) {
  // The key 0x0000 is a real entry and must not be taken for an empty queue.
  console.push({bios::kEsc, 'a', bios::kUp, bios::kEnter, bios::kF1, 0x0000});
  EXPECT_EQ(ticks_during([] { hiber(1); }), 18u);
  EXPECT_EQ(console.keys_left(), 0u);
  EXPECT_FALSE(pc::key_waiting()) << "every key was read and dropped";
}

TEST_F(PauseTest, SkipKeyEndsThePauseAndKeysAfterItStay) {
  // The two keys before Ctrl-A are dropped and Ctrl-A ends the pause, all at tick 0 because they
  // are queued beforehand.
  console.push({'x', bios::kEsc, kCtrlA, 'y'});
  EXPECT_EQ(ticks_during([] { hiber(5); }), 0u);
  EXPECT_EQ(v_getch(), 'y');
}

TEST_F(PauseTest, WithoutKeyflushTypedKeysStayForTheNextReader) {
  console.push({'a', kCtrlA, kCtrlC});
  // With 'N' neither the skip key nor the quit key acts, so the pause runs its full five ticks.
  EXPECT_EQ(ticks_during([] { nap(5, 'N'); }), 5u);
  EXPECT_EQ(v_getch(), 'a');
  EXPECT_EQ(v_getch(), kCtrlA);
  EXPECT_EQ(v_getch(), kCtrlC);
}

TEST_F(PauseTest, WrapOfTheTickWordIsOneTick) {
  constexpr std::uint64_t kWrap = 10 * 65536;  // the low word goes from 0xFFFF to 0 here
  console.set_clock(within_tick(kWrap - 5));
  ASSERT_EQ(ticks_at(console.now()) & 0xFFFF, 0xFFFBu);
  EXPECT_EQ(ticks_during([] { hiber(1); }), 18u);
  // Five of the 18 ticks lead up to the wrap, which leaves 13 after it.
  EXPECT_EQ(ticks_at(console.now()) & 0xFFFF, 13u);
}

// chkesc looks at the character byte modulo 128 only.
TEST_F(PauseTest, ChkescTellsTheSkipKeyAndDropsTheOthers) {
  struct Case {
    std::uint16_t key;
    int result;
  };
  // 0x81 modulo 128 is 1, the same as Ctrl-A. The letters 0x61 and 0x41 would also give 1 under a
  // narrower modulo 32, so they pin the modulus down.
  for (Case c :
       {Case{kCtrlA, 1}, Case{0x0081 /* ü: 0x81 */, 1}, Case{bios::kEsc, 0},
        Case{0x1E61 /* a */, 0}, Case{0x1E41 /* A */, 0}, Case{bios::kF1, 0}, Case{0x0000, 0}}) {
    SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << c.key);
    console.push(c.key);
    EXPECT_EQ(chkesc(), c.result);
    // A result of 0 means either a dropped key or no key at all, so the queue is checked
    // separately.
    EXPECT_FALSE(pc::key_waiting()) << "the key is read";
  }
  EXPECT_EQ(chkesc(), 0) << "no key waiting";
}

TEST_F(PauseTest, QuitKeyBlanksTheScreenAndEndsWithStatusZero) {
  for (std::uint16_t quit : {kCtrlC, std::uint16_t{0x0083} /* â: 0x83 */}) {
    SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << quit);
    // The previous round left by an exception with its window still open, so the kit has to start
    // afresh.
    kit::reset();
    pc::attach(console);
    splash_like_screen();
    console.push({'a', quit, 'b'});
    std::optional<pc::ScreenMemory> shown;
    // Each wait overwrites the copy, so after the exit it holds the screen of the last wait.
    console.on_key_wait = [&](const pc::ScreenMemory& s) { shown = s; };
    // -1 tells a pause that simply returned from an exit with status 0.
    int status = -1;
    try {
      hiber(5);
    } catch (const pc::ProgramExit& e) {
      status = e.status;
    }
    EXPECT_EQ(status, 0);
    const auto& screen = pc::video();
    for (int r = 0; r < pc::kRows; ++r)
      for (int c = 0; c < pc::kCols; ++c)
        ASSERT_EQ(screen.cells[r][c], (pc::Cell{' ', 0x07})) << "cell " << r << ", " << c;
    ASSERT_TRUE(shown) << "the blank screen is shown before the end";
    EXPECT_EQ(shown->cells, screen.cells);
    EXPECT_EQ(screen.cursor_row, 0);
    EXPECT_EQ(screen.cursor_col, 0);
    EXPECT_FALSE(kit::windows().empty()) << "the kit is not shut down";
    EXPECT_EQ(v_getch(), 'b') << "the keys after the quit key are not read";
  }
}

// The headless console, counting the waits that have a deadline.
class CountingConsole final : public pc::Console {
 public:
  explicit CountingConsole(console::HeadlessConsole& inner) : inner_(inner) {}
  int timed_waits = 0;

  void start() override { inner_.start(); }
  void present(const pc::ScreenMemory& s) override { inner_.present(s); }
  void present_frame(const pc::ScreenMemory& s) override { inner_.present_frame(s); }
  void poll_keys(pc::KeyQueue& keys) override { inner_.poll_keys(keys); }
  void wait_keys(pc::KeyQueue& keys, std::optional<pc::Nanos> deadline) override {
    // Waits without a deadline are passed on but not counted.
    if (deadline) ++timed_waits;
    inner_.wait_keys(keys, deadline);
  }
  void set_mouse_reporting(bool on) override { inner_.set_mouse_reporting(on); }
  pc::Nanos now() override { return inner_.now(); }
  void bell() override { inner_.bell(); }
  void write_stdout(std::string_view text) override { inner_.write_stdout(text); }
  void write_stderr(std::string_view text) override { inner_.write_stderr(text); }
  void clear_plain() override { inner_.clear_plain(); }
  bool has_colours() const override { return inner_.has_colours(); }

 private:
  console::HeadlessConsole& inner_;
};

// A pause sleeps once to its end instead of waking at every tick; keys typed during it are
// looked at as they come, without waking it more.
TEST_F(PauseTest, APauseWaitsOnceForItsEnd) {
  struct Case {
    const char* name;
    void (*pause)();
    std::vector<std::uint16_t> typed;
    std::uint64_t ticks;
  };
  const Case cases[] = {
      {"hiber(5)", [] { hiber(5); }, {}, 90},
      {"nap(40, 'Y')", [] { nap(40, 'Y'); }, {}, 40},
      {"nap(40, 'N')", [] { nap(40, 'N'); }, {}, 40},
      {"hiber(1) with keys", [] { hiber(1); }, {'a', bios::kEsc, bios::kF1}, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingConsole counting(console);
    pc::attach(counting);
    for (auto key : c.typed) console.push(key);
    // The clock is read from the inner console, which works because the wrapper forwards its waits
    // and its time there.
    EXPECT_EQ(ticks_during(c.pause), c.ticks);
    // Waking at every tick would give 90 timed waits for hiber(5) instead of one.
    EXPECT_EQ(counting.timed_waits, 1);
    // The wrapper is destroyed at the end of this round, so the fixture's console takes over
    // before that.
    pc::attach(console);
  }
}

}  // namespace
