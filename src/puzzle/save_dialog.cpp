// The save's windows: the description asked for in the tally box's place, the confirmation with
// a beep, and the error window.
#include "puzzle/save_dialog.h"

#include "puzzle/state.h"
#include "quotefile/quotefile.h"

namespace {

constexpr int kWindowRow = 16, kWindowCol = 8, kWindowWidth = 62, kWindowHeight = 4;
constexpr int kGreenOnBlack = 2, kRedOnBlack = 4;
constexpr int kDescFieldRow = 2, kDescFieldCol = 1;
constexpr char kBell = 7;
constexpr int kBeepTicks = 9;  // about half a second

class DescriptionWindow final : public SaveDialog {
 public:
  void ask_description(cryptoquote::Puzzle& puzzle) override {
    wn_ = wn_open(0, kWindowRow, kWindowCol, kWindowWidth, kWindowHeight, kGreenOnBlack,
                  kGreenOnBlack);
    wn_printf(wn_, "\n Enter Description for quote :\n ");
    wn_gtext(2, 0, 0, wn_, kDescFieldRow, kDescFieldCol, "", kGreenOnBlack, ' ',
             static_cast<int>(kDescLength), puzzle.desc, "", "");
  }

  void saved(const char* name) override {
    wn_printf(wn_, "\n SAVED!    (File Name : %s) %c", name, kBell);
    // The confirmation stays for as long as a PC's beep held the machine, so it can be read even
    // where the bell is silent; keys typed meanwhile wait their turn.
    pc::present_frame();
    nap(kBeepTicks, 'N');
  }

  void close() {
    if (wn_ == nullptr) return;
    wn_close(wn_);
    wn_ = nullptr;
  }

 private:
  WINDOWPTR wn_ = nullptr;
};

}  // namespace

int save_error(int code) {
  WINDOWPTR wn =
      wn_open(0, kWindowRow, kWindowCol, kWindowWidth, kWindowHeight, kRedOnBlack, kRedOnBlack);
  wn_printf(wn, "\n An error has occurred while saving.  Error Code : %d", code);
  static const char* const lines[] = {
      nullptr,
      "\n \"Too many quotes in directory!\"",
      "\n \"Could not open file for saving!\"",
      "\n \"Could not access drive\"",
      "\n \"No space left on drive!\"",
      "\n \"Could not write quote file!\"",
      "\n \"Quote file written, but it may not survive a power loss!\"",
  };
  if (code >= kTooManyQuotes && code <= kWrittenUnsynced) wn_printf(wn, "%s", lines[code]);
  if (pc::dos_getch() == 0) pc::dos_getch();  // the second code of an extended key
  wn_close(wn);
  return code;
}

int save_quote(cryptoquote::Puzzle& puzzle) {
  DescriptionWindow window;
  const int code = save_quote_file(puzzle, window);
  window.close();
  return code == 0 ? 0 : save_error(code);
}

int save_quote() { return save_quote(the_puzzle); }
