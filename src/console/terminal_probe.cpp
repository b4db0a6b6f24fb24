// What terminfo tells about the terminal before program mode.
#include <unistd.h>

#include <cstdlib>

#include "console/terminal_impl.h"

// Last: terminfo's header defines a macro for every capability name.
#include <curses.h>
#include <term.h>

namespace console {

namespace {

std::string* g_expansion = nullptr;

int append_char(int ch) {
  g_expansion->push_back(static_cast<char>(ch));
  return ch;
}

const char* string_cap(const char* name) {
  const char* text = tigetstr(name);
  if (text == nullptr || text == reinterpret_cast<const char*>(-1)) return nullptr;
  return text;
}

// A capability as bytes to send (padding resolved), empty when the terminal lacks it.
std::string expand(const char* text) {
  std::string out;
  if (text == nullptr) return out;
  g_expansion = &out;
  tputs(text, 1, append_char);
  g_expansion = nullptr;
  return out;
}

std::string expand_cap(const char* name) { return expand(string_cap(name)); }

// terminfo writes RGB as a flag, a number or a string, depending on the entry.
bool has_rgb() { return tigetflag("RGB") > 0 || tigetnum("RGB") > 0 || string_cap("RGB"); }

// DECSCUSR (CSI Ps SP q): Ps 0 is the terminal's default shape. Terminfo's Se for it usually
// names a steady block instead, which is only xterm's default.
bool is_decscusr(std::string_view sequence) {
  return sequence.starts_with("\033[") && sequence.ends_with(" q");
}

}  // namespace

std::optional<TerminalInfo> probe_terminal(std::string& error) {
  const char* name = std::getenv("TERM");
  if (name == nullptr || *name == '\0') {
    error = "the TERM environment variable is not set";
    return std::nullopt;
  }
  int status = 0;
  if (setupterm(name, STDOUT_FILENO, &status) != OK) {
    error = std::string("unknown terminal type \"") + name + "\"";
    return std::nullopt;
  }
  TerminalInfo info;
  if (string_cap("cup") == nullptr) {
    error = std::string("terminal type \"") + name + "\" cannot position the cursor";
    del_curterm(cur_term);
    return std::nullopt;
  }
  info.colours = string_cap("setaf") ? tigetnum("colors") : 0;
  info.pairs = tigetnum("pairs");
  info.rgb = has_rgb();
  info.alt_screen = string_cap("smcup") != nullptr;
  info.clear = expand_cap("clear");
  if (info.clear.empty()) info.clear = expand(tiparm(string_cap("cup"), 0, 0)) + expand_cap("ed");
  if (!info.alt_screen) info.leave_blank = info.clear;
  if (const char* shape = string_cap("Ss")) {
    info.shape_underline = expand(tiparm(shape, 4));
    if (is_decscusr(info.shape_underline))
      info.shape_reset = "\033[0 q";
    else
      info.shape_reset = expand_cap("Se");
    if (info.shape_reset.empty()) info.shape_underline.clear();  // no way back: never change it
  }
  info.show_cursor = expand_cap("cnorm");
  info.ansi = std::string_view(string_cap("cup")).starts_with("\033[");
  const char* eight_bit_input = string_cap("smm");
  info.xterm_meta = eight_bit_input && std::string_view(eight_bit_input) == "\033[?1034h";
  // For a crash, which cannot know whether the shape was changed: the default shape anyway.
  info.restore = expand_cap("sgr0") + expand_cap("rmkx") + expand_cap("rmcup") + info.leave_blank +
                 info.shape_reset + info.show_cursor;
  // Program mode sets the terminal up again from the name.
  del_curterm(cur_term);
  return info;
}

}  // namespace console
