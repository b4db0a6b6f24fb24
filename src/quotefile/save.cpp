// Saving a quote with its description, to its own file or to the lowest free numbered one.
#include <cctype>
#include <cstring>
#include <vector>

#include "pc/pc.h"
#include "quotefile/names.h"
#include "quotefile/quotefile.h"
#include "quotefile/safe_file.h"
#include "quotefile/source.h"

namespace {

constexpr std::uint64_t kSpaceNeeded = 800;
constexpr int kBlankDescLength = 60;

using cryptoquote::kNameSize;
constexpr const char* kBlankQuoteName = cryptoquote::kBlankName;

// The puzzle being saved.
cryptoquote::Puzzle* g_saving = nullptr;
// The name whose file the last save did not replace, or empty.
std::string g_refused_file;
char* name_of_quote() { return g_saving->quote_name; }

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
  const cryptoquote::Puzzle& puzzle = *g_saving;
  const auto& desc = puzzle.desc;
  const auto& quote = puzzle.quote;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kQuoteFileSize);
  append_field(bytes, desc, kDescLength);
  bytes.push_back(kEndOfDesc);
  for (const auto& row : quote) append_field(bytes, row, kRowLength);
  return bytes;
}

}  // namespace

const std::string& refused_quote_file() { return g_refused_file; }

int save_quote_file(cryptoquote::Puzzle& puzzle, SaveDialog& dialog) {
  g_saving = &puzzle;
  char* const quote_name = name_of_quote();
  char* const desc = puzzle.desc;
  auto free_bytes = pc::dos_free_bytes(pc::dos_current_drive() + 1);
  if (!free_bytes) return kNoDrive;
  if (*free_bytes < kSpaceNeeded) return kNoSpace;

  upper_case_name();
  g_refused_file.clear();
  bool new_file = is_blank_name();
  // The quote's folder is opened once, here or when its file was loaded; the file is written
  // through it, whatever its path comes to name meanwhile.
  SaveTarget target;
  bool ready = new_file || target_to_save(quote_name, target);
  if (ready && target.refused) {
    // A file a kept solve named that is no quote file (now): left alone, the quote takes a new
    // number and keeps its description.
    g_refused_file = quote_name;
    new_file = true;
  }
  int number = 0;
  if (new_file) {
    number = free_number(kFirstQuoteNumber);
    if (number == 0) {
      set_name(kBlankQuoteName);
      return kTooManyQuotes;
    }
    set_name(numbered_name(number));
    if (g_refused_file.empty()) {
      std::memset(desc, ' ', kBlankDescLength);  // the field starts empty
      desc[kBlankDescLength] = '\0';
    }
    target = SaveTarget{};
    target.name = target.path = quote_name;
    ready = target.folder.open(".");
  }

  // The temporary file is made before the description is asked for, so a save that cannot
  // write fails before the person types; nothing on disk changes until it is complete.
  SafeFile file;
  if (!ready || !file.create(target.folder, target.name, !new_file)) {
    // The number was only chosen: kept, the next F7 would replace whatever file has it by then.
    if (new_file) set_name(kBlankQuoteName);
    return kCannotCreate;
  }

  dialog.ask_description(puzzle);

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
    if (new_file) set_name(kBlankQuoteName);
    return result == SafeFile::Result::kNameTaken ? kTooManyQuotes : kCannotWrite;
  }
  remember_loaded_file(quote_name, new_file ? std::string(quote_name) : target.path,
                       std::move(target.folder));
  // The file is complete under its name, so the quote keeps it (a new number is not given back);
  // only whether it survives a power loss is in doubt, and that is what the person is told.
  if (unsynced) return kWrittenUnsynced;

  dialog.saved(quote_name);
  return 0;
}
