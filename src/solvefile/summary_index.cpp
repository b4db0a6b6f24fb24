// The summary index: what --solves shows of every solve file, kept in the state folder beside
// the solves folder, so that listing the solves or finding solve N reads no solve file and
// takes a time that does not grow with their number.
//
//   solves.index     the summaries as of one moment, the newest solve first:
//                      KORVANEX SOLVE INDEX 1
//                      folder <sec> <nsec>          the solves folder's time of change then
//                      <entry>                      one line per solve file
//   solves.journal   the changes since, a line each, appended under a lock on the journal:
//                      set <sec> <nsec> <entry>     the folder's time of change after it
//                      del <sec> <nsec> <name>
//                      stale                        a change the journal does not tell
//
// Fields are separated by a tab. An entry is "<name> <sec> <nsec> <size> <inode>" (the file's
// time of change, size and inode) and then "good <assigned> <in use> :<quote name> :<desc>"
// (for a made puzzle one more field, "p<clock>", or "s<clock>" once it is solved: its solving
// time in milliseconds), "damaged <line>" or "refused :<why>"; in a string a control byte, a
// backslash and DEL are written \xHH. The index tells the folder as it is while its last time of
// change is the folder's: a change that was not entered (another program, a run killed between the
// two, a run that found the index out of date) leaves them differing, and the next reader builds
// the index again, reading only the files whose time of change, size or inode is not the one it
// holds. A file changed in place, without a new name (which the program never does), is seen once
// the folder changes next.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <map>
#include <span>

#include "quotefile/safe_file.h"
#include "solvefile/store_internal.h"

namespace solvestore {

namespace {

constexpr const char* kIndexFile = "solves.index";
constexpr const char* kJournalFile = "solves.journal";
constexpr std::string_view kIndexHeader = "KORVANEX SOLVE INDEX 1";
// The journal is folded into the index once it has this many lines.
constexpr std::size_t kFoldAt = 200;
// A journal held by another run is waited for this often, a millisecond each time.
constexpr int kLockTries = 50;
constexpr int kJournalFlags = O_RDWR | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY;

struct Entry {
  KeptSolve solve;
  long long size = 0;
  unsigned long long inode = 0;
};

bool same_time(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The newest first, as --solves numbers them; a tie by name.
bool before(const Entry& a, const Entry& b) {
  const timespec &x = a.solve.changed, &y = b.solve.changed;
  if (x.tv_sec != y.tv_sec) return x.tv_sec > y.tv_sec;
  if (x.tv_nsec != y.tv_nsec) return x.tv_nsec > y.tv_nsec;
  return a.solve.name < b.solve.name;
}

bool matches(const Entry& e, const struct stat& st) {
  return same_time(e.solve.changed, st.st_mtim) && e.size == static_cast<long long>(st.st_size) &&
         e.inode == static_cast<unsigned long long>(st.st_ino);
}

std::optional<timespec> folder_time() {
  struct stat st {};
  if (fstat(folders().solves.fd(), &st) != 0) return std::nullopt;
  return st.st_mtim;
}

// --- Text ------------------------------------------------------------------------------------

void append_string(std::string& out, std::string_view s) {
  out += ':';
  for (unsigned char c : s) {
    if (c >= 0x20 && c != 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> string_of(std::string_view field) {
  if (field.empty() || field[0] != ':') return std::nullopt;
  field.remove_prefix(1);
  std::string out;
  out.reserve(field.size());
  for (std::size_t escape; (escape = field.find('\\')) != std::string_view::npos;) {
    out.append(field.substr(0, escape));
    if (escape + 3 >= field.size() || field[escape + 1] != 'x') return std::nullopt;
    const int hi = hex_value(field[escape + 2]), lo = hex_value(field[escape + 3]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    field.remove_prefix(escape + 4);
  }
  out.append(field);
  return out;
}

template <typename T>
bool number_of(std::string_view field, T& out) {
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), out);
  return error == std::errc() && end == field.data() + field.size();
}

void append_time(std::string& out, const timespec& t) {
  out += std::to_string(t.tv_sec);
  out += '\t';
  out += std::to_string(t.tv_nsec);
}

std::optional<timespec> time_of(std::string_view sec, std::string_view nsec) {
  timespec t{};
  long long s = 0, n = 0;
  if (!number_of(sec, s) || !number_of(nsec, n) || n < 0 || n > 999999999) return std::nullopt;
  t.tv_sec = static_cast<time_t>(s);
  t.tv_nsec = static_cast<long>(n);
  return t;
}

std::string entry_text(const Entry& e) {
  const KeptSolve& k = e.solve;
  std::string out = k.name + '\t';
  append_time(out, k.changed);
  out += '\t' + std::to_string(e.size) + '\t' + std::to_string(e.inode) + '\t';
  switch (k.state) {
    case KeptSolve::State::kGood:
      out += "good\t" + std::to_string(k.assigned) + '\t' + std::to_string(k.in_use) + '\t';
      append_string(out, k.quote_name);
      out += '\t';
      append_string(out, k.desc);
      if (k.made) out += (k.solved ? "\ts" : "\tp") + std::to_string(k.clock_ms);
      break;
    case KeptSolve::State::kDamaged:
      out += "damaged\t" + std::to_string(k.bad_line);
      break;
    case KeptSolve::State::kRefused:
      out += "refused\t";
      append_string(out, k.refusal);
      break;
  }
  return out;
}

// The space-separated fields of a line; a line of more than there is room for gets none.
struct Fields {
  std::array<std::string_view, 16> at;
  std::size_t count = 0;
  std::span<const std::string_view> all() const { return std::span(at).first(count); }
};

Fields fields_of(std::string_view line) {
  Fields f;
  while (!line.empty()) {
    if (f.count == f.at.size()) return Fields{};
    const std::size_t space = line.find('\t');
    f.at[f.count++] = line.substr(0, space);
    if (space == std::string_view::npos) break;
    line.remove_prefix(space + 1);
  }
  return f;
}

// The entry in fields [at, end).
std::optional<Entry> entry_of(std::span<const std::string_view> f) {
  if (f.size() < 6 || !is_solve_file_name(f[0])) return std::nullopt;
  Entry e;
  KeptSolve& k = e.solve;
  k.name = f[0];
  auto changed = time_of(f[1], f[2]);
  if (!changed || !number_of(f[3], e.size) || !number_of(f[4], e.inode)) return std::nullopt;
  k.changed = *changed;
  if (f[5] == "good" && (f.size() == 10 || f.size() == 11)) {
    auto name = string_of(f[8]), desc = string_of(f[9]);
    if (!number_of(f[6], k.assigned) || !number_of(f[7], k.in_use) || !name || !desc)
      return std::nullopt;
    if (f.size() == 11) {
      const std::string_view made = f[10];
      if (made.empty() || (made[0] != 'p' && made[0] != 's') ||
          !number_of(made.substr(1), k.clock_ms) || k.clock_ms < 0)
        return std::nullopt;
      k.made = true;
      k.solved = made[0] == 's';
    }
    k.quote_name = *name;
    k.desc = *desc;
  } else if (f[5] == "damaged" && f.size() == 7 && number_of(f[6], k.bad_line)) {
    k.state = KeptSolve::State::kDamaged;
  } else if (f[5] == "refused" && f.size() == 7) {
    auto why = string_of(f[6]);
    if (!why) return std::nullopt;
    k.state = KeptSolve::State::kRefused;
    k.refusal = *why;
  } else {
    return std::nullopt;
  }
  return e;
}

// --- Files -----------------------------------------------------------------------------------

std::optional<std::string> read_all(int fd) {
  if (fd < 0) return std::nullopt;
  std::string text;
  char buf[65536];
  for (;;) {
    ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return text;
    text.append(buf, static_cast<std::size_t>(got));
  }
}

// The journal: the changes it tells, in order, and whether every line of it was whole.
struct Journal {
  bool whole = true;
  std::optional<timespec> last;  // the folder's time of change after its last change
  std::size_t lines = 0;
  std::vector<std::pair<std::string, std::optional<Entry>>> changes;  // nothing: deleted
};

Journal journal_of(std::string_view text) {
  Journal j;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      j.whole = false;  // a line still being written, or one cut short
      break;
    }
    const Fields fields = fields_of(text.substr(0, end));
    const std::span<const std::string_view> f = fields.all();
    text.remove_prefix(end + 1);
    ++j.lines;
    std::optional<timespec> after = f.size() >= 4 ? time_of(f[1], f[2]) : std::nullopt;
    if (after && f[0] == "set") {
      auto entry = entry_of(f.subspan(3));
      if (!entry) {
        j.whole = false;
        continue;
      }
      j.changes.emplace_back(entry->solve.name, std::move(entry));
    } else if (after && f[0] == "del" && f.size() == 4 && is_solve_file_name(f[3])) {
      j.changes.emplace_back(std::string(f[3]), std::nullopt);
    } else {
      j.whole = false;  // "stale", or a damaged line
      continue;
    }
    j.last = after;
  }
  return j;
}

// The index file, read a piece at a time: its header, then its entries in order.
class IndexReader {
 public:
  IndexReader() : fd_(folders().state.open_file(kIndexFile, O_RDONLY | O_NONBLOCK | O_NOCTTY)) {
    std::string_view line;
    whole_ = fd_ >= 0 && next(line) && line == kIndexHeader && next(line);
    if (!whole_) return;
    const Fields fields = fields_of(line);
    const std::span<const std::string_view> f = fields.all();
    if (f.size() == 3 && f[0] == "folder") folder_ = time_of(f[1], f[2]);
    whole_ = folder_.has_value();
  }
  ~IndexReader() {
    if (fd_ >= 0) close(fd_);
  }
  IndexReader(const IndexReader&) = delete;
  IndexReader& operator=(const IndexReader&) = delete;

  bool whole() const { return whole_; }
  const std::optional<timespec>& folder() const { return folder_; }
  // The next entry; nothing at the end, or where a line is damaged (whole() then false).
  std::optional<Entry> entry() {
    std::string_view line;
    if (!whole_ || !next(line)) return std::nullopt;
    auto e = entry_of(fields_of(line).all());
    if (!e) whole_ = false;
    return e;
  }

 private:
  bool next(std::string_view& line) {
    for (;;) {
      const std::size_t end = buffer_.find('\n', at_);
      if (end != std::string::npos) {
        line = std::string_view(buffer_).substr(at_, end - at_);
        at_ = end + 1;
        return true;
      }
      buffer_.erase(0, at_);
      at_ = 0;
      char piece[16384];
      ssize_t got = read(fd_, piece, sizeof piece);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        if (!buffer_.empty()) whole_ = false;  // a last line without its line feed
        return false;
      }
      buffer_.append(piece, static_cast<std::size_t>(got));
    }
  }

  int fd_;
  bool whole_ = false;
  std::optional<timespec> folder_;
  std::string buffer_;
  std::size_t at_ = 0;
};

// The index and its journal as they are read now, and whether together they tell the solves
// folder as it is.
struct Snapshot {
  Journal journal;
  bool current = false;
};

Snapshot look(IndexReader& index, int journal_fd) {
  Snapshot s;
  auto text = read_all(journal_fd);
  if (text) s.journal = journal_of(*text);
  const std::optional<timespec> last = s.journal.last ? s.journal.last : index.folder();
  const std::optional<timespec> now = folder_time();
  s.current = text && index.whole() && s.journal.whole && last && now && same_time(*last, *now);
  return s;
}

// The journal's latest word on each file it names, and the files it sets, in order.
struct Changes {
  std::map<std::string, bool> named;  // true: set, false: deleted
  std::vector<Entry> set;
};

Changes changes_of(const Journal& j) {
  Changes c;
  std::map<std::string, Entry> latest;
  for (const auto& [name, entry] : j.changes) {
    c.named[name] = entry.has_value();
    if (entry)
      latest[name] = *entry;
    else
      latest.erase(name);
  }
  for (auto& [name, entry] : latest) c.set.push_back(std::move(entry));
  std::sort(c.set.begin(), c.set.end(), before);
  return c;
}

// Entries of the index and of the journal's changes, merged in order, until `keep` says stop
// (false); whether the index was whole to its end or to the stop.
template <typename Keep>
bool merged(IndexReader& index, const Changes& changes, Keep keep) {
  std::size_t next_set = 0;
  std::optional<Entry> from_index;
  auto next_of_index = [&] {
    for (from_index = index.entry(); from_index; from_index = index.entry())
      if (!changes.named.count(from_index->solve.name)) return;
  };
  next_of_index();
  while (from_index || next_set < changes.set.size()) {
    const bool take_set = next_set < changes.set.size() &&
                          (!from_index || before(changes.set[next_set], *from_index));
    if (take_set) {
      if (!keep(changes.set[next_set++])) return true;
    } else {
      if (!keep(*from_index)) return index.whole();
      next_of_index();
    }
  }
  return index.whole();
}

// The journal opened and locked, waiting a moment for a run that holds it; -1 when it cannot
// be had.
int locked_journal() {
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = folders().state.open_file(kJournalFile, kJournalFlags, 0600);
    if (fd < 0) return -1;
    int tries = 0;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK || ++tries == kLockTries) {
        close(fd);
        return -1;
      }
      const timespec pause{0, 1000000};
      nanosleep(&pause, nullptr);
    }
    struct stat held {
    }, named{};
    if (fstat(fd, &held) == 0 && folders().state.stat(kJournalFile, named) &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev)
      return fd;
    close(fd);  // replaced meanwhile: the lock is on the one named now
  }
  return -1;
}

// The index written anew from `entries` (in order), for the folder as it was at `folder`, and
// the journal emptied; under the journal's lock.
void write_index(const std::vector<Entry>& entries, const timespec& folder, int journal_fd) {
  std::string text(kIndexHeader);
  text += "\nfolder\t";
  append_time(text, folder);
  text += '\n';
  for (const Entry& e : entries) {
    text += entry_text(e);
    text += '\n';
  }
  SafeFile file;
  if (!file.create(folders().state, kIndexFile, true, SafeFile::Links::kRefuse)) return;
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  const SafeFile::Result result = file.commit(bytes);
  if (result == SafeFile::Result::kDone || result == SafeFile::Result::kUnsynced) {
    [[maybe_unused]] int emptied = ftruncate(journal_fd, 0);
  }
}

// Every entry that the index and journal hold now, whether they are current or not.
std::vector<Entry> known_entries(int journal_fd) {
  std::vector<Entry> out;
  IndexReader index;
  lseek(journal_fd, 0, SEEK_SET);
  Snapshot s = look(index, journal_fd);
  merged(index, changes_of(s.journal), [&](const Entry& e) {
    out.push_back(e);
    return true;
  });
  return out;
}

// The index built again from the solve files, reading only those it does not know as they
// are; written where the journal's lock can be had. What runs that were killed left (temporary
// files, locks) goes first.
std::vector<Entry> rebuilt() {
  const int journal = locked_journal();
  std::map<std::string, Entry> known;
  if (journal >= 0) {
    // Another reader may have built it while this one waited for the lock.
    IndexReader index;
    Snapshot s = look(index, journal);
    if (s.current) {
      std::vector<Entry> out;
      if (merged(index, changes_of(s.journal), [&](const Entry& e) {
            out.push_back(e);
            return true;
          })) {
        close(journal);
        return out;
      }
    }
    for (Entry& e : known_entries(journal)) known[e.solve.name] = std::move(e);
  }
  remove_stale_temp_files(folders().solves);
  remove_stale_temp_files(folders().state);
  remove_stale_locks();
  std::vector<Entry> out;
  if (auto names = folders().solves.names()) {
    for (const std::string& name : *names) {
      struct stat st {};
      if (!is_solve_file_name(name) || !folders().solves.stat(name, st)) continue;
      auto it = known.find(name);
      if (it != known.end() && matches(it->second, st)) {
        out.push_back(std::move(it->second));
        continue;
      }
      Entry e;
      read_solve(name, e.solve, st);
      e.size = static_cast<long long>(st.st_size);
      e.inode = static_cast<unsigned long long>(st.st_ino);
      out.push_back(std::move(e));
    }
  }
  std::sort(out.begin(), out.end(), before);
  if (journal >= 0) {
    if (auto folder = folder_time()) write_index(out, *folder, journal);
    close(journal);
  }
  return out;
}

// The entries in order, each given to `keep` until it says stop: from the index where it is
// current, else from the index built again.
template <typename Keep>
void each_solve(Keep keep) {
  {
    IndexReader index;
    const int journal = folders().state.open_file(kJournalFile, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    Snapshot s = look(index, journal);
    if (journal >= 0) close(journal);
    if (s.current) {
      bool stopped = false;
      std::size_t given = 0;
      const bool whole = merged(index, changes_of(s.journal), [&](const Entry& e) {
        ++given;
        stopped = !keep(e);
        return !stopped;
      });
      if (whole || stopped) return;
      // A damaged line further on: given again from the index built anew, after those given.
      std::size_t skip = given;
      for (const Entry& e : rebuilt()) {
        if (skip > 0) {
          --skip;
          continue;
        }
        if (!keep(e)) return;
      }
      return;
    }
  }
  for (const Entry& e : rebuilt())
    if (!keep(e)) return;
}

}  // namespace

IndexUpdate::IndexUpdate() {
  if (!folders().ready()) return;
  journal_ = locked_journal();
  if (journal_ < 0) {
    // Unlocked: the change is marked as one the journal does not tell.
    journal_ = folders().state.open_file(kJournalFile, kJournalFlags, 0600);
    return;
  }
  IndexReader index;
  Snapshot s = look(index, journal_);
  current_ = s.current;
  lines_ = s.journal.lines;
  locked_ = true;
}

IndexUpdate::~IndexUpdate() {
  if (journal_ >= 0) close(journal_);
}

void IndexUpdate::append(const std::string& line) {
  [[maybe_unused]] ssize_t written = write(journal_, line.data(), line.size());
}

void IndexUpdate::written(const std::string& name, const SolveRecord& record) {
  if (journal_ < 0) return;
  if (!locked_) return append("stale\n");
  if (!current_) return;  // out of date already: the next reader builds it again
  struct stat st {};
  const std::optional<timespec> folder = folder_time();
  if (!folders().solves.stat(name, st) || !folder) return append("stale\n");
  Entry e;
  e.solve.name = name;
  e.solve.changed = st.st_mtim;
  e.size = static_cast<long long>(st.st_size);
  e.inode = static_cast<unsigned long long>(st.st_ino);
  summarize(record, e.solve);
  std::string line = "set\t";
  append_time(line, *folder);
  line += '\t' + entry_text(e) + '\n';
  append(line);
  if (++lines_ >= kFoldAt) {
    std::vector<Entry> all = known_entries(journal_);
    write_index(all, *folder, journal_);
  }
}

void IndexUpdate::removed(const std::string& name) {
  if (journal_ < 0) return;
  if (!locked_) return append("stale\n");
  if (!current_) return;
  const std::optional<timespec> folder = folder_time();
  if (!folder) return append("stale\n");
  std::string line = "del\t";
  append_time(line, *folder);
  line += '\t' + name + '\n';
  append(line);
  ++lines_;
}

}  // namespace solvestore

std::vector<KeptSolve> kept_solves() {
  std::vector<KeptSolve> out;
  if (open_solve_store()) return out;
  const std::string dir = solves_dir() + "/";
  solvestore::each_solve([&](const solvestore::Entry& e) {
    out.push_back(e.solve);
    out.back().path = dir + e.solve.name;
    return true;
  });
  return out;
}

std::optional<KeptSolve> kept_solve(int number, int& count) {
  count = 0;
  std::optional<KeptSolve> found;
  if (number < 1 || open_solve_store()) return found;
  solvestore::each_solve([&](const solvestore::Entry& e) {
    if (++count < number) return true;
    found = e.solve;
    found->path = solves_dir() + "/" + e.solve.name;
    return false;
  });
  return found;
}
