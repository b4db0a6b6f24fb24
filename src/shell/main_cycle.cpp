// Start-up, the command line, the main enter-and-solve cycle and shut-down.
#include <cctype>
#include <cstring>
#include <string>

#include "help/help.h"
#include "hw/checksum.h"
#include "hw/hw.h"
#include "puzzle/assist.h"
#include "puzzle/puzzle.h"
#include "puzzle/quote_layout.h"
#include "quotefile/quotefile.h"
#include "shell/shell.h"

namespace {

constexpr int kMonoMode = 7;
constexpr int kColourMode = 3;
constexpr unsigned char kDarkShade = 0xB2; /* ▓ */
constexpr int kShadeAttr = 0x39;
constexpr int kMonoAttr = 0x07;
constexpr const char* kAssistMark = "Assist";  // at the title bar's right end
constexpr int kAssistMarkCol = 71;

bool is_help_word(const char* arg) {
  for (const char* word : {"HELP", "/HELP", "/H", "/?", "?"})
    if (std::strcmp(arg, word) == 0) return true;
  return false;
}

// The screen is cleared, the reason goes to standard error and the message comes last.
[[noreturn]] void quote_load_failed(const std::string& reason) {
  pc::dos_clear_screen();
  pc::dos_write_stderr("korvanex: " + reason + "\n");
  pc::dos_write_stdout("\nError loading quote!\n\n");
  pc::dos_exit(1);
}

// A quote option names the file from its fourth character on. When a resume takes the place of
// the quote, a quote that does not load is no reason to stop.
void load_named_quote(const char* arg, const char* typed, bool resuming) {
  const char* name = std::strlen(arg) >= 3 ? arg + 3 : "";
  auto failed = [&](const std::string& reason) {
    if (!resuming) quote_load_failed(reason);
  };
  if (*name == '\0') return failed(std::string(typed) + " names no quote file");
  // A name that does not fit is refused rather than cut to some other file's name.
  if (std::strlen(name) >= kQuoteNameSize)
    return failed(std::string(typed + 3) + ": name longer than 12 characters");
  the_puzzle.set_name(name);
  if (load_quote() != kLoaded) return failed(load_failure());
  the_puzzle.recompute_lengths();
}

// Whether any argument asks for a resume, or a made puzzle, wherever it stands: either takes
// the place of a loaded quote.
bool resume_asked(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    for (char& c : arg) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (arg == "/R" || arg == "/N" || arg == "/D" || arg.starts_with("/N=") ||
        arg.starts_with("/D=") || arg.starts_with("/P="))
      return true;
  }
  return false;
}

void read_command_line(int argc, char* argv[]) {
  const bool resuming = resume_asked(argc, argv);
  for (int i = 1; i < argc; ++i) {
    char* arg = argv[i];
    const std::string typed = arg;
    // Where no file has the upper-case name, the name as typed is tried.
    if (arg[0] != '\0' && std::toupper(static_cast<unsigned char>(arg[1])) == 'Q')
      set_typed_quote_name(std::strlen(arg) >= 3 ? arg + 3 : "");
    for (char* p = arg; *p; ++p)
      *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    if (std::strcmp(arg, "/M") == 0) adapter = 'M';
    note_assist_argument(arg);
    note_puzzle_argument(arg, typed.c_str());
    if (arg[0] != '\0' && arg[1] == 'Q') load_named_quote(arg, typed.c_str(), resuming);
  }
}

void paint_background() {
  bool mono = wns_mtflg == 7;
  for (int row = 0; row < pc::kRows; ++row) {
    v_locate(0, row, 0);
    v_wca(0, mono ? ' ' : kDarkShade, mono ? kMonoAttr : kShadeAttr, pc::kCols);
  }
}

void clear_quote_and_name() {
  clear_quote_rows();
  the_puzzle.set_name(kBlankQuoteName);
}

}  // namespace

void korvanex_main(int argc, char* argv[]) {
  // However the run ends, the solve in progress is kept.
  struct KeepSolve {
    ~KeepSolve() { keep_solve_now(); }
  } keep_solve;
  self_check();
  clear_quote_rows();
  the_puzzle.clear_lengths();
  mouse_present();
  adapter = getAdapter();
  read_command_line(argc, argv);
  resume_or_exit();
  start_puzzle_or_exit();
  v_smode(adapter == 'H' || adapter == 'M' ? kMonoMode : kColourMode);
  wn_init();
  v_cls(0x13);
  v_border(0);
  wn_dmaflg = 1;
  wn_sbit = 1;
  wn_dmode(0);
  if (argc > 1 && is_help_word(argv[1])) {
    opening_splash();
    helper(assist_mode);
  }
  paint_background();
  WINDOWPTR wtitle = wn_open(kExplodePage, 0, 0, 78, 1, 0x17, 0x17);
  wn_puts(wtitle, 0, 28, "GLYPHWRIGHT");
  if (assist_mode) wn_puts(wtitle, 0, kAssistMarkCol, kAssistMark);

  int not_finished = 0;
  while (not_finished != kStageEnd) {
    quote_wn = wn_open(kExplodePage, quote_layout::kRow, quote_layout::kCol, quote_layout::kWidth,
                       quote_layout::kHeight, quote_layout::kAttr, quote_layout::kFrameAttr);
    display_abc_box();
    // A resumed solve goes straight to solving.
    const bool resumed = resume_pending();
    not_finished = resumed ? kStageGoOn : enter_quote();
    // A quote without letters ends the run, even after Home.
    if (count_abc() == 0 && !resumed) not_finished = kStageEnd;
    if (not_finished != kStageEnd) not_finished = solve_quote();
    clear_quote_and_name();
    if (not_finished != kStageEnd) {
      wn_close(abc_wn);
      wn_close(quote_wn);
    }
  }
  wn_close(abc_wn);
  wn_close(quote_wn);
  wn_exit();
  pc::dos_exit(0);
}
