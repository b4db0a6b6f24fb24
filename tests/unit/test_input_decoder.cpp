// The terminal's bytes, with their arrival times, decoded into BIOS key codes.
#include <gtest/gtest.h>

#include <chrono>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "pc/bios_keys.h"
#include "translation/input_decoder.h"

namespace {

using console::InputDecoder;
using console::InputEvent;
using console::KeySource;
using console::KeyTable;
using console::TermInput;
using console::TermKey;
using std::chrono::milliseconds;

// Bytes read at a moment, in milliseconds from the start, that may have come as early as
// `since` (-1: when read).
struct Read {
  int ms;
  std::string bytes;
  int since = -1;
};

void feed(InputDecoder& decoder, const Read& r) {
  // A negative `since` falls back to the read time, so such bytes count as arriving when they were
  // read. For {300, "[Ab", 0} the decoder is told 300 and 0: read at 300 ms, but possibly there
  // from 0 ms on.
  decoder.feed(r.bytes, milliseconds(r.ms), milliseconds(r.since < 0 ? r.ms : r.since));
}

enum class Term { kXterm, kVt100, kCons25 };

// Emulator sequences and what xterm-256color's terminfo entry adds, or vt100's, or cons25's.
KeyTable table(Term term) {
  // The emulator keys go in first and the chosen terminal's own entries on top of them, as several
  // sequences stand in both. The source passed with each entry tells the table which kind of claim
  // it is, and the cases below depend on how such clashes come out.
  KeyTable keys;
  console::add_emulator_keys(keys);
  // Entries of this source are expected to give way to the keypad meaning: both ka1 lines name
  // Home, yet the cases want ESC O q to type 1 (0x0231) on vt100 and ESC O w to type 8 (0x0837) on
  // xterm.
  auto terminfo = [&](const char* seq, TermInput input) {
    keys.add(seq, input, KeySource::kTerminfo);
  };
  // Entries of this source are expected to win over other meanings: on vt100 ESC O t is F5
  // (0x3F00) and not the keypad's 5, and on cons25 ESC [ M is F1 and not the start of a mouse
  // report.
  auto function = [&](const char* seq, int n) {
    keys.add(seq, console::numbered_function_key(n), KeySource::kTerminfoFunction);
  };
  if (term == Term::kCons25) {
    function("\033[M", 1);
    function("\033[N", 2);
  } else if (term == Term::kVt100) {
    terminfo("\033Oq", TermInput::named(TermKey::kHome));  // ka1
    function("\033Ot", 5);
    function("\033Ov", 7);
    // Number 0 is expected to type nothing: the vt100 case sends five sequences, this one among
    // them, and lists four codes.
    function("\033Oy", 0);
  } else {
    terminfo("\033Ow", TermInput::named(TermKey::kHome));  // ka1
    terminfo("\033OM", TermInput::named(TermKey::kEnter));
    function("\033OP", 1);
    function("\033[15~", 5);
  }
  return keys;
}

// Four digits with leading zeros keep the codes the same width in a failure message: 0x231 becomes
// "0231".
std::string hex(unsigned value) {
  std::ostringstream out;
  out << std::hex << std::uppercase << std::setw(4) << std::setfill('0') << value;
  return out.str();
}

std::string describe(const pc::MouseEvent& m) {
  // The action's numeric value is the index, so these strings must stay in the order of the enum.
  static const char* const kActions[] = {"press", "release", "wheel-up", "wheel-down"};
  // Indexed by the button's value plus one, so a change to that enum must be carried over here.
  // Only a press or a release names its button; a wheel event prints its action and position
  // alone, as in "wheel-up@24,79".
  static const char* const kButtons[] = {"", " none", " left", " middle", " right"};
  return std::string(kActions[static_cast<int>(m.action)]) +
         (m.action == pc::MouseEvent::Action::kPress || m.action == pc::MouseEvent::Action::kRelease
              ? kButtons[static_cast<int>(m.button) + 1]
              : "") +
         "@" + std::to_string(m.row) + "," + std::to_string(m.col);
}

// Takes both the deque the decoder fills and the vector a case lists, so the two sides of a
// comparison go through the same text and a mismatch can be read in the failure message.
template <typename Events>
std::string describe(const Events& events) {
  std::string text;
  for (const InputEvent& e : events) {
    // There is no default, so a new kind needs a case of its own: without one it would add nothing
    // to the text, and two lists that differ only by that event would compare equal.
    switch (e.kind) {
      case InputEvent::Kind::kRepaint:
        text += "repaint ";
        break;
      case InputEvent::Kind::kSuspend:
        text += "suspend ";
        break;
      case InputEvent::Kind::kMouse:
        text += describe(e.mouse) + " ";
        break;
      case InputEvent::Kind::kPasteStart:
        text += "paste[ ";
        break;
      case InputEvent::Kind::kPasteEnd:
        text += "]paste ";
        break;
      case InputEvent::Kind::kKey:
        text += hex(e.code) + " ";
        break;
    }
  }
  return text;
}

// Decodes as the console does, after each read at its arrival, then at `end_ms`.
std::deque<InputEvent> decode_as_read(const std::vector<Read>& reads, int end_ms, Term term) {
  InputDecoder decoder(table(term));
  std::deque<InputEvent> out;
  for (const Read& r : reads) {
    feed(decoder, r);
    // Decoding at the read's own time makes the decoder keep an unfinished sequence from one call
    // to the next, which is what the split cases rely on.
    decoder.decode(milliseconds(r.ms), out);
  }
  // No bytes come with this call; only time has passed. It brings out what was still waiting, such
  // as a lone Esc in the last read.
  decoder.decode(milliseconds(end_ms), out);
  return out;
}

// The same bytes decoded only once at `end_ms`: as if they had waited unread.
std::deque<InputEvent> decode_late(const std::vector<Read>& reads, int end_ms, Term term) {
  InputDecoder decoder(table(term));
  std::deque<InputEvent> out;
  // Each read keeps its own arrival time although nothing is decoded yet. The decoder therefore
  // has to find the gaps between reads from those times, as the clock given to decode is already
  // past all of them.
  for (const Read& r : reads) feed(decoder, r);
  decoder.decode(milliseconds(end_ms), out);
  return out;
}

constexpr InputEvent key(std::uint16_t code) { return InputEvent::key(code); }
constexpr InputEvent kRepaint{InputEvent::Kind::kRepaint, 0};
constexpr InputEvent kSuspend{InputEvent::Kind::kSuspend, 0};
constexpr InputEvent kPasteStart{InputEvent::Kind::kPasteStart};
constexpr InputEvent kPasteEnd{InputEvent::Kind::kPasteEnd};
using Action = pc::MouseEvent::Action;
using Button = pc::MouseEvent::Button;
// Row comes first and both count from 0, while a report gives the column first and counts from 1:
// ESC [<0;10;5M is row 4, column 9.
constexpr InputEvent mouse(Action action, Button button, int row, int col) {
  return InputEvent::mouse_at({action, button, row, col});
}
// The high byte is the key's scan code and the low byte the character: 0x1E61 is scan code 0x1E
// with 'a' (0x61).
constexpr std::uint16_t kA = 0x1E61, kB = 0x3062, kX = 0x2D78;
// With Alt the scan code of X stays and the character byte is zero: 0x2D78 becomes 0x2D00.
constexpr std::uint16_t kAltX = 0x2D00;

std::string printable(const std::vector<Read>& reads) {
  std::ostringstream out;
  for (const Read& r : reads) {
    out << r.ms << "ms:\"";
    // Unsigned, because where plain char is signed a byte such as 0xC3 would be negative and print
    // as a long run of F digits. The stream goes back to decimal after each hex byte so that the
    // next read's time is not printed in hex.
    for (unsigned char c : r.bytes) {
      if (c == 0x1B)
        out << "\\e";
      else if (c < 0x20 || c >= 0x7F)
        out << "\\x" << std::hex << std::setw(2) << std::setfill('0') << int{c} << std::dec;
      else
        out << c;
    }
    out << "\" ";
  }
  return out.str();
}

TEST(InputDecoder, BytesByArrivalTime) {
  // The same `keys` are expected whether the bytes are decoded as they come or all at the end.
  // Inside a paste control bytes lose their meaning: 0x0C, 0x1A and Esc give no event there, while
  // outside one 0x0C repaints and 0x1A suspends. CR LF is one Enter in both places.
  struct Case {
    const char* what;
    // The times are picked around an escape delay of 100 ms. Esc and "x" 50 ms apart are Alt+X,
    // 150 ms apart two keys. The gap counts from the latest byte and not from the Esc: the
    // sequence split at 0, 90, 180 and so on up to 450 ms is still one Ctrl+Left. ESC [ 1 followed
    // after 150 ms by ";x" is given up, and the semicolon and x are typed.
    std::vector<Read> reads;
    // A legacy mouse report carries each value plus 32 in one byte, with positions counted from 1.
    // In ESC [ M # + , the '#' is 35 - 32 = 3, a release; '+' is column 43 - 33 = 10 and ',' row
    // 44 - 33 = 11. In the UTF-8 form C3 80 is the character 192, so column 159, and C3 81 is 193,
    // so row 160.
    std::vector<InputEvent> keys;
    // Only cases whose sequences clash with a terminal's own keys set this. On cons25 the bytes
    // ESC [ M, space, !, ! are F1 and three typed characters, where xterm would see a left press
    // at 0,0.
    Term term = Term::kXterm;
  };
  // Literals are cut after some hex escapes because \x takes in as many hex digits as follow:
  // "\x0Cb" would be one escape, not 0x0C and then 'b'. The octal \033 ends after three digits and
  // needs no cut. An Esc before a complete sequence is used up by it, even if the result types
  // nothing (ESC ESC [29~), but before a broken one, as in ESC ESC [1 and a gap, it comes out as
  // an Esc key.
  const Case cases[] = {
      // Esc and the escape delay.
      {"a lone Esc", {{0, "\033"}}, {key(bios::kEsc)}},
      {"Esc + letter within the delay is Alt", {{0, "\033"}, {50, "x"}}, {key(kAltX)}},
      {"Esc + letter past the delay are two keys",
       {{0, "\033"}, {150, "x"}},
       {key(bios::kEsc), key(kX)}},
      {"Esc then [A 60 ms later", {{0, "\033"}, {60, "[A"}}, {key(bios::kUp)}},
      {"a sequence split at every byte, gaps below the delay",
       {{0, "\033"}, {90, "["}, {180, "1"}, {270, ";"}, {360, "5"}, {450, "D"}, {460, "a"}},
       {key(bios::kCtrlLeft), key(kA)}},
      {"a sequence broken off by a long gap is dropped; what comes later types",
       {{0, "\033[1"}, {150, ";x"}},
       {key(0x273B), key(kX)}},
      {"Esc [ alone is Alt+[", {{0, "\033["}}, {key(0x1A00)}},
      {"the rest of a sequence read late, after a busy stretch, but there before it",
       {{0, "a\033"}, {300, "[Ab", 0}},
       {key(kA), key(bios::kUp), key(kB)}},
      // Esc pressed twice, joined by a multiplexer that held the first.
      {"Esc Esc is two Escs", {{0, "\033\033"}}, {key(bios::kEsc), key(bios::kEsc)}},
      {"Esc Esc Esc", {{0, "\033\033\033"}}, {key(bios::kEsc), key(bios::kEsc), key(bios::kEsc)}},
      {"Esc Esc, then a key after the delay",
       {{0, "\033\033"}, {150, "\033[A"}},
       {key(bios::kEsc), key(bios::kEsc), key(bios::kUp)}},
      // Alt with a key as rxvt sends it, Esc before the key's own sequence, is the key with Alt
      // as xterm sends it.
      {"Esc before a CSI, SS3 or function key sequence is Alt with that key",
       {{0,
         "\033\033[A\033[1;3A\033\033OA\033\033[5~\033[5;3~\033\033[13~\033\033[[C\033\033Ox\033"
         "\033[1;5D"}},
       {key(0x9800), key(0x9800), key(0x9800), key(0x9900), key(0x9900), key(0x6A00), key(0x6A00),
        key(0x7F00), key(0x9B00)}},
      {"Esc Esc, the sequence in the next read within the delay",
       {{0, "\033\033"}, {40, "OA"}},
       {key(0x9800)}},
      {"Esc before a sequence no table knows: Alt with a key the PC lacks",
       {{0, "\033\033[29~a"}},
       {key(kA)}},
      {"Esc before a sequence broken off by a gap, a paste or a mouse report is an Esc",
       {{0, "\033\033[1"},
        {150, "x\033\033[200~b\033[201~\033\033[<0;1;1M"},
        {300, "\033\033[" + std::string(100, '1') + "A"}},
       {key(bios::kEsc), key(kX), key(bios::kEsc), kPasteStart, key(kB), kPasteEnd, key(bios::kEsc),
        mouse(Action::kPress, Button::kLeft, 0, 0), key(bios::kEsc)}},
      {"Esc Esc and a letter: Esc, then Alt with the letter",
       {{0, "\033\033x"}},
       {key(bios::kEsc), key(kAltX)}},
      {"Esc Enter, Esc Ctrl+L", {{0, "\033\r"}, {200, "\033\x0C"}}, {key(0x1C00), key(0x2600)}},
      {"Esc before a character the PC lacks, or a byte that is none",
       {{0,
         "\033\xE2\x82\xAC"
         "a"},
        {200,
         "\033\xE9"
         "a"}},
       {key(kA), key(kA)}},

      // Sequences consumed whole by their grammar; the unknown ones do nothing.
      {"unknown CSI sequences",
       {{0, "\033[E\033[25~\033[29~\033[I\033[O\033[?1;2c\033[1;2;3;4 qa"}},
       {key(kA)}},

      // Mouse reports become events, whatever their form; what the program does not ask for
      // (motion, sideways wheel, extra buttons) and reports it cannot read do nothing.
      {"SGR reports",
       {{0, "\033[<0;10;5M\033[<2;10;5m\033[<1;1;1M\033[<64;80;25M\033[<65;3;2M\033[<4;7;8M"}},
       {mouse(Action::kPress, Button::kLeft, 4, 9), mouse(Action::kRelease, Button::kRight, 4, 9),
        mouse(Action::kPress, Button::kMiddle, 0, 0),
        mouse(Action::kWheelUp, Button::kNone, 24, 79),
        mouse(Action::kWheelDown, Button::kNone, 1, 2),
        mouse(Action::kPress, Button::kLeft, 7, 6)}},
      {"SGR reports that ask nothing of the program",
       {{0,
         "\033[<32;10;5M\033[<66;1;1M\033[<128;1;1M\033[<0;0;5M\033[<0;5M\033[<0;;5M\033[<0;1;1;"
         "1Ma"}},
       {key(kA)}},
      {"a legacy report: button, column and row as bytes",
       {{0, "\033[M !!\033[M#+,a"}},
       {mouse(Action::kPress, Button::kLeft, 0, 0), mouse(Action::kRelease, Button::kNone, 11, 10),
        key(kA)}},
      {"a legacy report in the UTF-8 form is consumed whole",
       {{0,
         "\033[M \xC3\x80\xC3\x81"
         "a"}},
       {mouse(Action::kPress, Button::kLeft, 160, 159), key(kA)}},
      {"the UTF-8 form split across reads",
       {{0, "\033[M \xC3"}, {10, "\x80!"}},
       {mouse(Action::kPress, Button::kLeft, 0, 159)}},
      {"a legacy report cut short is dropped; what comes later types",
       {{0, "\033[M !"}, {300, "a"}},
       {key(kA)}},
      {"where the terminal's key table has Esc [ M it is that key",
       {{0, "\033[M !!\033[N"}},
       {key(bios::kF1), key(bios::kSpace), key(0x0221), key(0x0221), key(0x3C00)},
       Term::kCons25},

      {"modified and Linux console keys",
       {{0, "\033[1;5C\033[[A\033[2$\033[Z\033[15~"}},
       {key(bios::kCtrlRight), key(bios::kF1), key(bios::kInsert), key(bios::kShiftTab),
        key(0x3F00)}},
      {"an overlong sequence is skipped to its end",
       {{0, "\033[" + std::string(200, '1') + "Ab"}},
       {key(kB)}},

      // The keypad types what its keys show.
      {"SS3 keypad sequences",
       {{0,
         "\033Op\033Oq\033Or\033Os\033Ot\033Ou\033Ov\033Ow\033Ox\033Oy"
         "\033Ok\033Om\033Oj\033Oo\033On\033OX\033OM"}},
       {key(0x0B30), key(0x0231), key(0x0332), key(0x0433), key(0x0534), key(0x0635), key(0x0736),
        key(0x0837), key(0x0938), key(0x0A39), key(0x0D2B), key(0x0C2D), key(0x092A), key(0x352F),
        key(0x342E), key(0x0D3D), key(bios::kEnter)}},
      {"vt100's function keys on its keypad stay function keys",
       {{0, "\033Ot\033Ov\033Oy\033Oq\033OP"}},
       {key(0x3F00), key(bios::kF7), key(0x0231), key(bios::kF1)},
       Term::kVt100},
      {"cursor keys in application mode",
       {{0, "\033OA\033OH\033OP"}},
       {key(bios::kUp), key(bios::kHome), key(bios::kF1)}},

      // Pastes and line ends.
      {"a bracketed paste with CR LF and an Esc inside",
       {{0, "\033[200~ab\r\nc\033d\r\n\x0C\x1A\033[201~\033"}},
       {kPasteStart, key(kA), key(kB), key(bios::kEnter), key(0x2E63), key(0x2064),
        key(bios::kEnter), kPasteEnd, key(bios::kEsc)}},
      {"a paste whose end marker is split across reads",
       {{0, "\033[200~a\033[2"}, {5, "01~\033"}, {300, "x"}},
       {kPasteStart, key(kA), kPasteEnd, key(bios::kEsc), key(kX)}},
      {"a paste whose end marker never comes ends after a silence",
       {{0, "\033[200~a"}, {1500, "b"}},
       {kPasteStart, key(kA), kPasteEnd, key(kB)}},
      {"CR LF outside a paste is one Enter, CR CR two, LF alone one",
       {{0, "a\r\nb\r\r\n\n"}},
       {key(kA), key(bios::kEnter), key(kB), key(bios::kEnter), key(bios::kEnter),
        key(bios::kEnter)}},
      {"a LF long after a CR is a key of its own",
       {{0, "\r"}, {150, "\n"}},
       {key(bios::kEnter), key(bios::kEnter)}},

      // Characters.
      {"UTF-8 split across reads",
       {{0, "\xC3"}, {5, "\xA9\xE2\x80"}, {10, "\x99"}},
       {key(0x0082), key(0x2827)}},
      {"invalid UTF-8 is dropped byte by byte",
       {{0,
         "\xFF\xFF\xFF"
         "a\xC3"
         "b\xED\xA0\x80\xC0\xAF\xF5\x80"},
        {10, "\xE2\x80"}},
       {key(kA), key(kB)}},
      {"typographic look-alikes",
       {{0, "\u2019\u2018\u2032\u201C\u201D\u2033\u2013\u2014\u2212\u00A0\u2026"}},
       {key(0x2827), key(0x2827), key(0x2827), key(0x2822), key(0x2822), key(0x2822), key(0x0C2D),
        key(0x0C2D), key(0x0C2D), key(bios::kSpace), key(0x342E), key(0x342E), key(0x342E)}},
      {"Ctrl+L repaints, Ctrl+Z suspends",
       {{0,
         "a\x0C"
         "b\x1A"}},
       {key(kA), kRepaint, key(kB), kSuspend}},
  };
  for (const Case& c : cases) {
    // One second is ten times the escape delay, so an Esc or an unfinished sequence in the last
    // read is settled by then. A case needs at least one read, since back() on an empty vector is
    // undefined.
    const int end = c.reads.back().ms + 1000;
    SCOPED_TRACE(testing::Message() << c.what << ": " << printable(c.reads));
    EXPECT_EQ(describe(decode_as_read(c.reads, end, c.term)), describe(c.keys));
    // The expectation does not change for the late run: if the decoder judged gaps by the time of
    // the decode call, Esc and "x" 150 ms apart would come out here as Alt+X.
    EXPECT_EQ(describe(decode_late(c.reads, end, c.term)), describe(c.keys)) << "read late";
  }
}

// A lone Esc waits for the delay, no longer, and is then delivered without another key.
TEST(InputDecoder, LoneEscIsDecidedWhenTheDelayPasses) {
  InputDecoder decoder(table(Term::kXterm));
  std::deque<InputEvent> out;
  decoder.feed("a\033", milliseconds(10));
  decoder.decode(milliseconds(10), out);
  // The 'a' is delivered at once; only the Esc is held back. The events are added to `out`, which
  // is not emptied before the later checks, so those count this key too.
  EXPECT_EQ(describe(out), describe(std::vector{key(kA)}));
  ASSERT_TRUE(decoder.deadline().has_value());
  // The deadline runs from the arrival of the Esc at 10 ms. It tells the caller when to decode
  // again even if no more bytes come.
  EXPECT_EQ(*decoder.deadline(), milliseconds(10) + console::kEscapeDelay);
  // 99 ms after the Esc it is still undecided; at 110 ms, exactly 100 ms after it, it is
  // delivered. The limit itself counts as passed.
  decoder.decode(milliseconds(109), out);
  EXPECT_EQ(out.size(), 1u);
  decoder.decode(milliseconds(110), out);
  EXPECT_EQ(describe(out), describe(std::vector{key(kA), key(bios::kEsc)}));
  EXPECT_FALSE(decoder.deadline().has_value());

  // Of two Escs the first waits too: a key's sequence may still follow.
  out.clear();
  decoder.feed("\033\033", milliseconds(200));
  // Again 99 ms after arrival. Delivering the first Esc here would lose the Alt of ESC ESC O A
  // when its last two bytes come a little later.
  decoder.decode(milliseconds(299), out);
  EXPECT_TRUE(out.empty());
  decoder.decode(milliseconds(300), out);
  EXPECT_EQ(describe(out), describe(std::vector{key(bios::kEsc), key(bios::kEsc)}));
}

// The console stops reading while the key queue is full. The bytes it reads afterwards were
// waiting all along: however long that took, a sequence or a paste goes on in them.
TEST(InputDecoder, BytesLeftUnreadAtAFullQueueContinueWhatCameBefore) {
  // `first` is what was read before the queue filled up and `rest` what was still unread, cut at a
  // place where the decoder has to remember something: an Esc, a half sequence, an open paste or a
  // CR.
  struct Case {
    const char* what;
    std::string first, rest;
    std::vector<InputEvent> keys;
  };
  const Case cases[] = {
      {"an arrow cut after its Esc", "a\033", "[Ab", {key(kA), key(bios::kUp), key(kB)}},
      {"an arrow cut inside", "\033[1;", "5D", {key(bios::kCtrlLeft)}},
      {"a paste cut before its end marker",
       "\033[200~a",
       "b\033[201~",
       {kPasteStart, key(kA), key(kB), kPasteEnd}},
      {"a CR LF cut in two", "a\r", "\n", {key(kA), key(bios::kEnter)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputDecoder decoder(table(Term::kXterm));
    std::deque<InputEvent> out;
    decoder.feed(c.first, milliseconds(0));
    // The last argument says that more bytes may be waiting unread, so silence must not decide
    // anything. Without it ESC [ 1 ; would be given up by 500 ms, and the "5D" that follows would
    // be typed as characters.
    for (int ms : {0, 500, 3000}) decoder.decode(milliseconds(ms), out, true);
    // The rest is fed with its read time alone, with no earlier arrival given. What joins it to
    // the first part is the state kept through the decodes above.
    decoder.feed(c.rest, milliseconds(3000));
    decoder.decode(milliseconds(3000), out);
    // Long after the last byte, anything wrongly still held, such as a second Enter for the LF,
    // would come out here and break the comparison.
    decoder.decode(milliseconds(9000), out);
    EXPECT_EQ(describe(out), describe(c.keys));
  }

  // Nothing was waiting after all: once the queue has room, the Esc is decided by its time.
  InputDecoder decoder(table(Term::kXterm));
  std::deque<InputEvent> out;
  decoder.feed("\033", milliseconds(0));
  // 500 ms is far past the delay, yet the Esc has to stay held as long as the flag is set.
  decoder.decode(milliseconds(500), out, true);
  EXPECT_TRUE(out.empty());
  // Without the flag the usual rule is back, and the Esc, now 600 ms old, is delivered by this
  // call.
  decoder.decode(milliseconds(600), out);
  EXPECT_EQ(describe(out), describe(std::vector{key(bios::kEsc)}));
}

TEST(InputDecoder, SingleByteLocale) {
  console::SingleByteSet latin1{};
  // The set starts at byte 0x80, hence the offset, and Latin-1 gives each byte the code point of
  // the same number: 0xE9 goes to entry 0x69 as U+00E9. The counter is an int because an 8-bit one
  // could not get past 0xFF to end the loop.
  for (int b = 0x80; b <= 0xFF; ++b) latin1[b - 0x80] = static_cast<char32_t>(b);
  InputDecoder decoder(table(Term::kXterm), latin1);
  std::deque<InputEvent> out;
  // Read as UTF-8, 0xE9 0xA0 would be a broken character and only the 'a' would be typed, so the
  // three keys expected below show that the set is in use.
  decoder.feed(
      "\xE9\xA0"
      "a",
      milliseconds(0));  // é, a no-break space
  decoder.decode(milliseconds(0), out);
  EXPECT_EQ(describe(out), describe(std::vector{key(0x0082), key(bios::kSpace), key(kA)}));
}

}  // namespace
