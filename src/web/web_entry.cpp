// The page's entry: the program on the web console, its end reported to the page. The page
// passes the DOS arguments its address asked for; the self-check has no program file to read
// here, so no path is set and it is skipped.
#include <emscripten.h>

#include <exception>
#include <new>
#include <string>

#include "pc/pc.h"
#include "puzzle/assist.h"
#include "puzzlemaker/puzzlemaker.h"
#include "quotefile/quotefile.h"
#include "shell/shell.h"
#include "web/web_console.h"

EM_JS(void, web_ended, (int status), { Module.page.ended(status); });
EM_JS(void, web_failed, (const char* what), { Module.page.failed(UTF8ToString(what)); });

int main(int argc, char* argv[]) {
  static web::WebConsole console;
  pc::attach(console);
  try {
    korvanex_main(argc, argv);
  } catch (const pc::ProgramExit& exit) {
    web_ended(exit.status);
    return exit.status;
  } catch (const std::bad_alloc&) {
    web_failed("out of memory");
  } catch (const std::exception& e) {
    web_failed(e.what());
  } catch (...) {
    web_failed("an unexpected failure");
  }
  return 1;
}

// The quote files of the working directory as --list prints them into a pipe: name, a tab,
// the description or why the file does not load. For the page's file list.
extern "C" EMSCRIPTEN_KEEPALIVE const char* korvanex_list_quote_files() {
  static std::string listing;
  char program[] = "korvanex";
  char list[] = "--list";
  char* argv[] = {program, list, nullptr};
  auto outcome = unix_options(2, argv, false);
  listing = outcome && outcome->status == 0 ? outcome->out : std::string();
  return listing.c_str();
}

// Why the file at `path` does not load as a quote file (the loader's reason), or an empty string
// when it does. For the page's upload, which stores only quote files.
extern "C" EMSCRIPTEN_KEEPALIVE const char* korvanex_quote_file_problem(const char* path) {
  static std::string why;
  cryptoquote::Puzzle scratch;
  why.clear();
  if (read_quote_file(path, scratch, why) == kLoaded) why.clear();
  return why.c_str();
}

// The made puzzle on the screen as a share link's address names it: "d=2027-01-04" for a puzzle
// of the day, "p=" and its id for another; empty for a typed quote. For the page's share link.
extern "C" EMSCRIPTEN_KEEPALIVE const char* korvanex_share_query() {
  static std::string query;
  const puzzlemaker::MadePuzzle* made = made_puzzle();
  query = made == nullptr ? ""
          : made->day     ? "d=" + puzzlemaker::date_text(*made->day)
                          : "p=" + puzzlemaker::encode(*made);
  return query.c_str();
}
