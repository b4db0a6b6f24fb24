// Saving a quote with its description, to its own file or to the lowest free numbered one.
#include <cctype>
#include <cstring>
#include <vector>

#include "kit/kit.h"
#include "quotefile/names.h"
#include "quotefile/quotefile.h"
#include "quotefile/safe_file.h"
#include "quotefile/source.h"

namespace {

constexpr int kWindowRow = 16, kWindowCol = 8, kWindowWidth = 62, kWindowHeight = 4;
constexpr int kGreenOnBlack = 2, kRedOnBlack = 4;
constexpr std::uint64_t kSpaceNeeded = 800;
constexpr int kDescFieldRow = 2, kDescFieldCol = 1;
constexpr char kBell = 7;
constexpr int kBeepTicks = 9;  // about half a second
constexpr int kBlankDescLength = 60;

// Save error codes.
constexpr int kTooManyQuotes = 1;
constexpr int kCannotCreate = 2;
constexpr int kNoDrive = 3;
constexpr int kNoSpace = 4;
constexpr int kCannotWrite = 5;
constexpr int kWrittenUnsynced = 6;  // in place, but its folder could not be synced

using cryptoquote::kNameSize;
constexpr const char* kBlankQuoteName = cryptoquote::kBlankName;

// The parts of the puzzle that a save reads and writes.
char* name_of_quote() { return quote_puzzle().quote_name; }

bool is_blank_name() { return std::strcmp(name_of_quote(), kBlankQuoteName) == 0; }

void upper_case_name() {
  char* quote_name = name_of_quote();
  for (char* p = quote_name; *p; ++p)
    *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
}

void set_name(const std::string& name) {
  char* quote_name = name_of_quote();
  std::strncpy(quote_name, name.c_str(), kNameSize - 1);
  quote_name[kNameSize - 1] = '\0';
}

// The lowest number from `from` on whose name no entry holds; 0 when there is none up to 999.
int free_number(int from) {
  for (int n = from; n <= kLastQuoteNumber; ++n)
    if (!name_taken(numbered_name(n))) return n;
  return 0;
}

// Bytes are written as the buffer holds them, byte 0 included. Only a line feed, which would end
// the field early when the file is loaded and shift everything after it, is written as a space,
// so every saved file keeps its layout and loads back.
void append_field(std::vector<std::uint8_t>& bytes, const char* field, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    char c = field[i];
    bytes.push_back(c == '\n' ? ' ' : static_cast<std::uint8_t>(c));
  }
}

std::vector<std::uint8_t> file_image() {
  const cryptoquote::Puzzle& puzzle = quote_puzzle();
  const auto& desc = puzzle.desc;
  const auto& quote = puzzle.quote;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kQuoteFileSize);
  append_field(bytes, desc, kDescLength);
  bytes.push_back(kEndOfDesc);
  for (const auto& row : quote) append_field(bytes, row, kRowLength);
  return bytes;
}

void ask_description(WINDOWPTR wn) {
  char* desc = quote_puzzle().desc;
  wn_printf(wn, "\n Enter Description for quote :\n ");
  wn_gtext(2, 0, 0, wn, kDescFieldRow, kDescFieldCol, "", kGreenOnBlack, ' ',
           static_cast<int>(kDescLength), desc, "", "");
}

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

int save_quote() {
  char* const quote_name = name_of_quote();
  char* const desc = quote_puzzle().desc;
  auto free_bytes = pc::dos_free_bytes(pc::dos_current_drive() + 1);
  if (!free_bytes) return save_error(kNoDrive);
  if (*free_bytes < kSpaceNeeded) return save_error(kNoSpace);

  upper_case_name();
  bool new_file = is_blank_name();
  int number = 0;
  if (new_file) {
    number = free_number(kFirstQuoteNumber);
    if (number == 0) {
      set_name(kBlankQuoteName);
      return save_error(kTooManyQuotes);
    }
    set_name(numbered_name(number));
    std::memset(desc, ' ', kBlankDescLength);  // the field starts empty
    desc[kBlankDescLength] = '\0';
  }

  // The temporary file is made before the description is asked for, so a save that cannot
  // write fails before the person types; nothing on disk changes until it is complete.
  // The quote's folder is opened once, here or when its file was loaded; the file is written
  // through it, whatever its path comes to name meanwhile.
  SafeFile file;
  SaveTarget target;
  if (new_file) target.name = target.path = quote_name;
  const bool ready = new_file ? target.folder.open(".") : target_to_save(quote_name, target);
  if (!ready || !file.create(target.folder, target.name, !new_file)) {
    // The number was only chosen: kept, the next F7 would replace whatever file has it by then.
    if (new_file) set_name(kBlankQuoteName);
    return save_error(kCannotCreate);
  }

  WINDOWPTR wn =
      wn_open(0, kWindowRow, kWindowCol, kWindowWidth, kWindowHeight, kGreenOnBlack, kGreenOnBlack);
  ask_description(wn);

  SafeFile::Result result = file.commit(file_image());
  // A new number taken by someone else meanwhile: the next free one.
  while (result == SafeFile::Result::kNameTaken) {
    number = free_number(number + 1);
    if (number == 0) break;
    set_name(numbered_name(number));
    result = file.place_at(quote_name);
  }
  const bool unsynced = result == SafeFile::Result::kUnsynced;
  if (result != SafeFile::Result::kDone && !unsynced) {
    wn_close(wn);
    if (new_file) set_name(kBlankQuoteName);
    return save_error(result == SafeFile::Result::kNameTaken ? kTooManyQuotes : kCannotWrite);
  }
  remember_loaded_file(quote_name, new_file ? std::string(quote_name) : target.path,
                       std::move(target.folder));
  // The file is complete under its name, so the quote keeps it (a new number is not given back);
  // only whether it survives a power loss is in doubt, and that is what the person is told.
  if (unsynced) {
    wn_close(wn);
    return save_error(kWrittenUnsynced);
  }

  wn_printf(wn, "\n SAVED!    (File Name : %s) %c", quote_name, kBell);
  // The confirmation stays for as long as a PC's beep held the machine, so it can be read even
  // where the bell is silent; keys typed meanwhile wait their turn.
  pc::present_frame();
  nap(kBeepTicks, 'N');
  wn_close(wn);
  return 0;
}
