// Quote files: KORVANEX.nnn in the current directory, 611 bytes, no header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cryptoquote/cryptoquote.h"

constexpr std::size_t kDescLength = 58;    // description bytes in a file
constexpr std::uint8_t kEndOfDesc = 0x1A;  // DOS end-of-file mark after the description
// Every row of the buffer, the spare included, without its terminator.
constexpr std::size_t kRowLength = cryptoquote::kRowTerminator;
constexpr std::size_t kQuoteFileSize = kDescLength + 1 + cryptoquote::kRows * kRowLength;
static_assert(kQuoteFileSize == 611);

// load_quote results.
constexpr int kLoaded = 0;
constexpr int kNoName = 1;
constexpr int kCannotOpen = 2;
constexpr int kNotAQuoteFile = 3;

// The /Q= name as typed on the command line, before it was upper-cased.
void set_typed_quote_name(const char* typed);

// Reads the file named by the puzzle's quote_name into its desc and rows 0 to 6.
int load_quote(cryptoquote::Puzzle& puzzle);
// Why the last load_quote failed, as "NAME: reason"; empty after a success.
const std::string& load_failure();
// Reads the quote file at `path` into desc and rows 0 to 6 of `puzzle`; on failure (kCannotOpen
// or kNotAQuoteFile) `why` tells the reason.
int read_quote_file(const std::string& path, cryptoquote::Puzzle& puzzle, std::string& why);
// Parses the bytes of a quote file into desc and rows 0 to 6: kLoaded or kNotAQuoteFile, with the
// check that failed in `why` when it is given. A capital in a row is read as its cipher letter.
int parse_quote(std::span<const std::uint8_t> bytes, cryptoquote::Puzzle& puzzle,
                std::string* why = nullptr);

// A numbered quote file (KORVANEX.nnn in any case) of a directory, as a listing shows it.
struct QuoteFileEntry {
  int number;
  std::string name;  // as it is on disk
  bool loads;
  std::string text;  // the description without its trailing spaces, or why it does not load
};
// The numbered quote files of `dir` in ascending number order; false (errno set) when the
// directory cannot be read.
bool list_quote_files(const std::string& dir, std::vector<QuoteFileEntry>& entries);

// Save error codes, as the error window tells them.
constexpr int kTooManyQuotes = 1;
constexpr int kCannotCreate = 2;
constexpr int kNoDrive = 3;
constexpr int kNoSpace = 4;
constexpr int kCannotWrite = 5;
constexpr int kWrittenUnsynced = 6;  // in place, but its folder could not be synced

// What a save asks of the screen that opened it, at its two moments.
class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  // The file can be written: the description is asked for, into the puzzle's desc.
  virtual void ask_description(cryptoquote::Puzzle& puzzle) = 0;
  // The file is in place under `name`.
  virtual void saved(const char* name) = 0;
};

// Saves `puzzle` to its own file, or to the lowest free numbered one (which names it, its
// description starting blank); 0, or the save error code. Nothing on disk changes until the
// file is complete.
int save_quote_file(cryptoquote::Puzzle& puzzle, SaveDialog& dialog);

// The quote_name whose file the last save left alone because a kept solve had named it and it
// no longer loads as a quote file (the save took a new number instead); empty otherwise.
const std::string& refused_quote_file();

// What the quote file code keeps between calls, back as at process start (for tests).
void reset_quotefile_state();
