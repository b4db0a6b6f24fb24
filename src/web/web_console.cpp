/*
 * Carries screens, output, keys and file requests between the program and the page. Each stub made
 * with EM_JS or EM_ASYNC_JS forwards to one function of Module.page, and the WebConsole methods
 * reduce C++ types to the numbers and pointers the stubs take. Input comes the other way:
 * poll_keys drains the page's events into the program's key queue, and wait_keys repeats that
 * between waits. The EM_ASYNC_JS stubs suspend the program until the page's promise settles; the
 * EM_JS ones run straight through without yielding to the browser.
 */
#include "web/web_console.h"

#include <emscripten.h>

#include <string>

#include "cryptoquote/look_alike.h"
#include "translation/keymap.h"
#include "translation/terminal_keys.h"
#include "web/page_events.h"

// The page's side of each call is in web/page/page.js (Module.page).
EM_JS(void, web_start, (), { Module.page.start(); });
// subarray gives the page a view of the program's own memory, not a copy, so what the page wants
// to keep after the call it has to copy.
EM_JS(void, web_present,
      (const void* cells, int cursor_row, int cursor_col, int cursor_visible, int cursor_start,
       int cursor_end, int mode, int border),
      {
        Module.page.present(HEAPU8.subarray(cells, cells + 4000), cursor_row, cursor_col,
                            cursor_visible, cursor_start, cursor_end, mode, border);
      });
// Returns an EventKind and fills the ints at `out`. HEAP32 is indexed by int, not by byte, hence
// the shift: address 4096 is index 1024.
EM_JS(int, web_next_event, (int* out), { return Module.page.nextEvent(HEAP32, out >> 2); });
EM_JS(void, web_take_text, (char* buffer, int length),
      { Module.page.takeText(HEAPU8, buffer, length); });
EM_ASYNC_JS(void, web_wait, (double ms), { await Module.page.wait(ms); });
EM_ASYNC_JS(void, web_sleep, (double ms), { await Module.page.sleep(ms); });
EM_JS(void, web_mouse_reporting, (int on), { Module.page.mouseReporting(Boolean(on)); });
EM_JS(double, web_now_ms, (), { return Module.page.nowMs(); });
EM_JS(void, web_bell, (), { Module.page.bell(); });
EM_JS(void, web_print, (const char* text, int length, int is_error),
      { Module.page.print(UTF8ToString(text, length), is_error); });
EM_JS(void, web_clear_print, (), { Module.page.clearPrint(); });
EM_ASYNC_JS(int, web_store_file, (const char* written, const char* path, int replace), {
  return await Module.page.storeFile(UTF8ToString(written), UTF8ToString(path), Boolean(replace));
});
EM_ASYNC_JS(int, web_hold_name, (const char* name),
            { return await Module.page.holdName(UTF8ToString(name)) ? 1 : 0; });
EM_JS(void, web_let_go_name, (const char* name), { Module.page.letGoName(UTF8ToString(name)); });
EM_JS(void, web_file_removed, (const char* path), { Module.page.fileRemoved(UTF8ToString(path)); });
EM_JS(void, web_pause_keys, (int watched), { Module.page.pauseKeys(Boolean(watched)); });

namespace web {

namespace {

using console::TermInput;
using console::TermKey;

constexpr double kFrameMs = 16;

// `value` is read according to the key: a character for kChar, a number for kFunction, ignored for
// the rest. Tab (9) with Shift (1) becomes kBackTab with no modifiers left, because named() sets
// them to 0.
TermInput input_of(int key, int value, int mods) {
  TermInput in;
  in.key = static_cast<TermKey>(key);
  if (in.key == TermKey::kChar) in.ch = static_cast<char32_t>(value);
  if (in.key == TermKey::kFunction) in.number = value;
  in.mods = static_cast<std::uint8_t>(mods);
  // The PC's Shift+Tab is a key of its own.
  if (in.key == TermKey::kChar && in.ch == '\t' && (in.mods & console::term_mod::kShift))
    in = TermInput::named(TermKey::kBackTab);
  return in;
}

}  // namespace

WebConsole::WebConsole() : paste_decoder_(console::KeyTable{}) {}

void WebConsole::start() { web_start(); }

void WebConsole::present(const pc::ScreenMemory& s) {
  web_present(s.cells.data(), s.cursor_row, s.cursor_col, s.cursor_visible ? 1 : 0, s.cursor_start,
              s.cursor_end, s.mode, s.border);
}

// The sleep gives the thread back to the browser, which cannot paint while the program runs;
// without it a run of frames would show only its last.
void WebConsole::present_frame(const pc::ScreenMemory& screen) {
  present(screen);
  web_sleep(kFrameMs);
}

// Loops until the page reports kNoEvent, whose 0 ends the loop. What the four slots mean depends
// on the kind, so each branch reads them its own way.
void WebConsole::poll_keys(pc::KeyQueue& keys) {
  int event[4];
  while (int kind = web_next_event(event)) {
    if (kind == kKeyEvent) {
      TermInput in = input_of(event[0], event[1], event[2]);
      // A character code page 437 lacks but an ASCII keyboard has a look-alike for.
      if (in.key == TermKey::kChar && in.mods == 0) {
        std::string_view alike = cryptoquote::ascii_look_alike(in.ch);
        // A look-alike may be several characters, each queued as a key of its own. An empty one
        // means there is none, and the input goes on to the ordinary translation.
        for (char c : alike)
          keys.push_back(console::bios_code_for_byte(static_cast<std::uint8_t>(c)));
        if (!alike.empty()) continue;
      }
      if (auto code = console::bios_code_for_input(in)) keys.push_back(*code);
    } else if (kind == kPasteEvent) {
      // The string gets its full length first, because the page writes the bytes straight into it.
      // The length counts UTF-8 bytes, not characters.
      std::string text(static_cast<std::size_t>(event[0]), '\0');
      web_take_text(text.data(), event[0]);
      const pc::Nanos at = now();
      // These are the marks a terminal puts round a bracketed paste. Feeding both with the text in
      // one call lets the decode below see the whole paste at once.
      paste_decoder_.feed("\033[200~" + text + "\033[201~", at);
      std::deque<console::InputEvent> decoded;
      paste_decoder_.decode(at, decoded);
      for (const auto& e : decoded) {
        using Kind = console::InputEvent::Kind;
        if (e.kind == Kind::kKey) keys.push_back(e.code);
        if (e.kind == Kind::kPasteStart) keys.push_back(pc::Input::paste_start());
        if (e.kind == Kind::kPasteEnd) keys.push_back(pc::Input::paste_end());
      }
    } else if (kind == kMouseEvent) {
      pc::MouseEvent m;
      // The casts rely on the page sending the same numbers as the pc::MouseEvent enumerators.
      m.action = static_cast<pc::MouseEvent::Action>(event[0]);
      m.button = static_cast<pc::MouseEvent::Button>(event[1]);
      m.row = event[2];
      m.col = event[3];
      keys.push_back(pc::Input::mouse_event(m));
    }
  }
}

void WebConsole::wait_keys(pc::KeyQueue& keys, std::optional<pc::Nanos> deadline) {
  // Keys already queued do not end the wait: a timed pause with keys typed ahead must still yield
  // to the browser until its deadline, or the page would freeze for it.
  const std::size_t queued = keys.size();
  // Polling comes before the deadline check, so even a deadline already past collects the events
  // that are there. The test is whether the queue grew: an event that gives no key leaves the wait
  // running.
  for (;;) {
    poll_keys(keys);
    if (keys.size() > queued) return;
    // A negative time tells the page that there is no deadline.
    double ms = -1;
    if (deadline) {
      // Worked out afresh on each round, since an event without a key can end web_wait early and
      // only the remainder may be waited for.
      const pc::Nanos left = *deadline - now();
      if (left <= pc::Nanos::zero()) return;
      ms = std::chrono::duration<double, std::milli>(left).count();
    }
    web_wait(ms);
  }
}

void WebConsole::set_mouse_reporting(bool on) { web_mouse_reporting(on ? 1 : 0); }

// Deadlines given to wait_keys are compared with this clock, so they must be reckoned from it.
pc::Nanos WebConsole::now() {
  return std::chrono::duration_cast<pc::Nanos>(
      std::chrono::duration<double, std::milli>(web_now_ms()));
}

void WebConsole::bell() { web_bell(); }

void WebConsole::write_stdout(std::string_view text) {
  // The length goes along because a string_view need not end in a zero byte.
  web_print(text.data(), static_cast<int>(text.size()), 0);
}

void WebConsole::write_stderr(std::string_view text) {
  web_print(text.data(), static_cast<int>(text.size()), 1);
}

void WebConsole::clear_plain() { web_clear_print(); }

pc::FileStore WebConsole::store_file(const std::string& written, const std::string& path,
                                     bool replace) {
  switch (web_store_file(written.c_str(), path.c_str(), replace ? 1 : 0)) {
    case kStored:
      return pc::FileStore::kStored;
    case kNameTaken:
      return pc::FileStore::kNameTaken;
    // Any answer other than the two above counts as a failure, so an unexpected number is never
    // taken for a stored file.
    default:
      return pc::FileStore::kFailed;
  }
}

void WebConsole::file_removed(const std::string& path) { web_file_removed(path.c_str()); }

pc::NameHold WebConsole::hold_name(const std::string& name) {
  return web_hold_name(name.c_str()) != 0 ? pc::NameHold::kHeld : pc::NameHold::kHeldElsewhere;
}

void WebConsole::let_go_name(const std::string& name) { web_let_go_name(name.c_str()); }

void WebConsole::set_pause_keys(bool watched) { web_pause_keys(watched ? 1 : 0); }

}  // namespace web
