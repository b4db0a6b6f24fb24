// The self-check of the program file as packaging and users treat it: stripped copies and a start
// through the dynamic loader run; a changed byte of code stops the run with the message and
// status 2, while a changed byte that nothing loads does not.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "entry_screen.h"
#include "pty_terminal.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector and no error, so the caller checks the size
// before reading a header from it.
std::vector<char> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_program(const fs::path& path, const std::vector<char>& file) {
  // The temporary stream closes at the end of this statement. The bytes are then on file before
  // the mode changes, and no writer is left open, which on Linux would make starting the program
  // fail with ETXTBSY.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(file.data(), static_cast<std::streamsize>(file.size()));
  fs::permissions(path, fs::perms::owner_all);
}

// Offset of a byte in the middle of the largest section that `wanted` accepts.
std::size_t byte_of_section(const std::vector<char>& file, bool (*wanted)(const Elf64_Shdr&)) {
  Elf64_Ehdr header;
  // Copying into a local header avoids reading the char buffer through a misaligned pointer. The
  // file must hold at least a whole ELF header.
  std::memcpy(&header, file.data(), sizeof header);
  EXPECT_EQ(header.e_ident[EI_CLASS], ELFCLASS64);
  std::size_t best = 0, best_size = 0;
  for (int i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section;
    std::memcpy(&section, file.data() + header.e_shoff + i * header.e_shentsize, sizeof section);
    // A NOBITS section such as .bss has a size but no bytes in the file, so its offset could point
    // into other content.
    if (section.sh_type == SHT_NOBITS || !wanted(section)) continue;
    if (section.sh_size > best_size) {
      // A section at offset 0x1000 with size 0x200 gives 0x1100. Of equally large sections the
      // first one wins.
      best = section.sh_offset + section.sh_size / 2;
      best_size = section.sh_size;
    }
  }
  EXPECT_GT(best_size, 0u) << "no such section";
  return best;
}

bool is_code(const Elf64_Shdr& s) { return (s.sh_flags & SHF_EXECINSTR) != 0; }
bool is_unloaded(const Elf64_Shdr& s) { return (s.sh_flags & SHF_ALLOC) == 0; }

// The dynamic loader the program names, as `readelf` reports it.
std::string loader_of(const std::string& binary) {
  // sed prints only the path from the interpreter line, and nothing for a program without one,
  // which leaves the result empty.
  std::string command = "readelf -l '" + binary + "' | sed -n 's/.*interpreter: \\(.*\\)]/\\1/p'";
  FILE* pipe = ::popen(command.c_str(), "r");
  char buf[256] = {};
  std::size_t n = pipe ? std::fread(buf, 1, sizeof buf - 1, pipe) : 0;
  if (pipe) ::pclose(pipe);
  std::string path(buf, n);
  while (!path.empty() && path.back() == '\n') path.pop_back();
  return path;
}

void expect_entry_screen(const Launch& launch) {
  PtyTerminal term(launch);
  ASSERT_TRUE(wait_for_entry(term)) << "the self-check must pass\n" << term.screen_text();
  term.key(VTERM_KEY_ESCAPE);
  ExitStatus status = term.wait_exit();
  EXPECT_TRUE(status.exited && status.code == 0) << status;
}

TEST(SelfCheck, StrippedCopiesAndALoaderStartRun) {
  TempDir dir;
  const fs::path copy = dir.path() / "korvanex";
  for (const char* strip :
       {"strip", "strip --remove-section=.comment --strip-unneeded", "objcopy --strip-debug"}) {
    SCOPED_TRACE(strip);
    // The tools rewrite the copy in place, so each round starts from the unstripped binary. The
    // copy from the last round stays for the loader start below.
    fs::copy_file(KORVANEX_BINARY, copy, fs::copy_options::overwrite_existing);
    ASSERT_EQ(std::system((std::string(strip) + " '" + copy.string() + "'").c_str()), 0);
    ASSERT_LT(fs::file_size(copy), fs::file_size(KORVANEX_BINARY)) << "nothing was stripped";
    expect_entry_screen(Launch{.binary = copy.string(), .cwd = dir.path()});
  }

  const std::string loader = loader_of(KORVANEX_BINARY);
  ASSERT_FALSE(loader.empty());
  SCOPED_TRACE(loader);
  // Here the kernel executes the loader and the program is only its argument, so the self-check
  // has to find the program's file, not the loader's.
  expect_entry_screen(Launch{.binary = loader, .args = {copy.string()}, .cwd = dir.path()});
}

TEST(SelfCheck, AChangedByteOfCodeStopsWithStatus2AndOneLine) {
  TempDir dir;
  const fs::path copy = dir.path() / "korvanex";
  std::vector<char> file = read_bytes(KORVANEX_BINARY);
  ASSERT_GT(file.size(), sizeof(Elf64_Ehdr));

  // A byte that nothing loads, as in a symbol table, changes nothing the program does.
  std::vector<char> unloaded = file;
  // XOR with 0x20 flips one bit, so the byte differs whatever it was: 0x41 becomes 0x61.
  unloaded[byte_of_section(file, is_unloaded)] ^= 0x20;
  write_program(copy, unloaded);
  expect_entry_screen(Launch{.binary = copy.string(), .cwd = dir.path()});

  // The earlier change went into a separate vector, so this file differs from the binary in the
  // code byte alone.
  file[byte_of_section(file, is_code)] ^= 0x20;
  write_program(copy, file);
  const std::string loader = loader_of(KORVANEX_BINARY);
  for (const Launch& launch :
       {Launch{.binary = copy.string(), .cwd = dir.path()},
        Launch{.binary = loader, .args = {copy.string()}, .cwd = dir.path()}}) {
    SCOPED_TRACE(launch.binary);
    PtyTerminal term(launch);
    ExitStatus status = term.wait_exit();
    EXPECT_TRUE(status.exited && status.code == 2) << status << "\n" << term.output();
    const std::string& out = term.output();
    EXPECT_EQ(out.find('\033'), std::string::npos) << "plain text expected: " << out;
    EXPECT_TRUE(term.row_text(0).starts_with(
        "KORVANEX: the program file has been altered; reinstall it.  "))
        << out;
    // The first newline must also be the last byte, so a second line or an unfinished one fails.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line expected: " << out;
  }
}

}  // namespace
}  // namespace e2e
