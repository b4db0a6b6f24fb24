// A made puzzle as a short run of URL-safe characters: each character one 6-bit symbol, the
// cipher text one symbol a character, a checksum at the end.
#include <algorithm>

#include "puzzlemaker/puzzlemaker.h"

namespace puzzlemaker {

namespace {

constexpr std::string_view kSymbols =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr int kVersion = 1;
constexpr int kSeedSymbols = 11;  // 66 bits, the top two zero
constexpr int kChecksumSymbols = 6;

// Text symbols: the letters, space, the end of a row, the digits, common punctuation, and an
// escape before the index of the rarer punctuation.
constexpr int kSpace = 26, kRowEnd = 27, kDigit0 = 28, kPunct0 = 38, kEscape = 63;
constexpr std::string_view kPunct = ".,'\"-!?;:()/&$%*+=@#[]_<>";
constexpr std::string_view kRarePunct = "^\\{|}~`";
static_assert(kPunct0 + kPunct.size() == kEscape);

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

std::uint32_t checksum(const std::vector<int>& symbols) {
  std::uint32_t h = 0x811C9DC5u;
  for (int s : symbols) h = (h ^ static_cast<std::uint32_t>(s)) * 0x01000193u;
  return h;
}

class Writer {
 public:
  // Only what a made puzzle holds is written; anything else becomes a symbol the decoder refuses
  // or, in a field, other bits that its checks refuse.
  void put(int s) { symbols_.push_back(s & 63); }
  void put_number(std::uint64_t v, int count) {
    for (int i = count - 1; i >= 0; --i) put(static_cast<int>(v >> (i * 6) & 63));
  }
  void put_word(const std::string& w) {
    put(static_cast<int>(w.size()));
    for (char c : w) put(c - 'a');
  }
  void put_char(char c) {
    if (is_lower(c)) return put(c - 'a');
    if (c == ' ') return put(kSpace);
    if (c >= '0' && c <= '9') return put(kDigit0 + c - '0');
    if (std::size_t i = kPunct.find(c); i != std::string_view::npos)
      return put(kPunct0 + static_cast<int>(i));
    put(kEscape);
    const std::size_t rare = kRarePunct.find(c);
    put(rare == std::string_view::npos ? kEscape : static_cast<int>(rare));
  }
  std::string text() {
    put_number(checksum(symbols_), kChecksumSymbols);
    std::string out;
    for (int s : symbols_) out += kSymbols[static_cast<std::size_t>(s)];
    return out;
  }

 private:
  std::vector<int> symbols_;
};

class Reader {
 public:
  explicit Reader(std::vector<int> symbols) : s_(std::move(symbols)) {}
  bool ok() const { return ok_; }
  bool at_end() const { return at_ == s_.size(); }
  int get() {
    if (at_ >= s_.size()) {
      ok_ = false;
      return 0;
    }
    return s_[at_++];
  }
  // A number of `count` symbols below `limit` bits' worth; false when a higher bit is set.
  std::uint64_t get_number(int count, int bits) {
    std::uint64_t v = 0;
    for (int i = 0; i < count; ++i) {
      const int s = get();
      if (i == 0 && bits < count * 6 && (s >> (bits - (count - 1) * 6)) != 0) ok_ = false;
      v = v << 6 | static_cast<std::uint64_t>(s);
    }
    return v;
  }
  std::string get_word() {
    const int n = get();
    std::string w;
    for (int i = 0; i < n && ok_; ++i) {
      const int s = get();
      if (s >= cryptoquote::kLetters) ok_ = false;
      w += static_cast<char>('a' + s);
    }
    if (n > cryptoquote::kLetters) ok_ = false;
    return w;
  }
  std::optional<char> get_char() {
    const int s = get();
    if (s < kSpace) return static_cast<char>('a' + s);
    if (s == kSpace) return ' ';
    if (s == kRowEnd) return std::nullopt;
    if (s < kPunct0) return static_cast<char>('0' + s - kDigit0);
    if (s < kEscape) return kPunct[static_cast<std::size_t>(s - kPunct0)];
    const int r = get();
    if (static_cast<std::size_t>(r) >= kRarePunct.size()) {
      ok_ = false;
      return ' ';
    }
    return kRarePunct[static_cast<std::size_t>(r)];
  }

 private:
  std::vector<int> s_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

bool needs_keyword1(Kind k) { return k != Kind::kAristocrat && k != Kind::kPatristocrat; }

// Whether the key is one this kind makes: no letter for itself, keyed ones set at a shift
// against the alphabets their keywords give.
bool key_fits(Kind kind, const Key& key) {
  for (int p = 0; p < cryptoquote::kLetters; ++p)
    if (key.cipher_of[static_cast<std::size_t>(p)] == 'a' + p) return false;
  if ((needs_keyword1(kind) != !key.keyword1.empty()) ||
      ((kind == Kind::kK4) != !key.keyword2.empty()))
    return false;
  if (!needs_keyword1(kind)) return true;
  // The cipher alphabet that a key of this kind sets against the plain line, at some shift.
  std::string base = kind == Kind::kK1   ? keyed_alphabet("")
                     : kind == Kind::kK4 ? keyed_alphabet(key.keyword2)
                                         : keyed_alphabet(key.keyword1);
  const std::string line = cipher_line(kind, key);
  for (int s = 0; s < cryptoquote::kLetters; ++s) {
    if (base == line) return true;
    std::rotate(base.begin(), base.begin() + 1, base.end());
  }
  return false;
}

bool row_fits(Kind kind, const std::string& row) {
  if (row.empty() || row.size() > static_cast<std::size_t>(kQuoteWidth)) return false;
  if (kind != Kind::kPatristocrat) return true;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const bool space_place = i % (kGroupSize + 1) == kGroupSize;
    if (space_place ? row[i] != ' ' : !is_lower(row[i])) return false;
  }
  return row.back() != ' ';
}

}  // namespace

std::string encode(const MadePuzzle& made) {
  Writer w;
  w.put(kVersion);
  w.put(static_cast<int>(made.kind));
  w.put_number(made.seed, kSeedSymbols);
  const Date d = made.day.value_or(Date{});
  w.put_number(static_cast<std::uint64_t>(d.year), 2);
  w.put(d.month);
  w.put(d.day);
  for (char c : made.key.cipher_of) w.put(c - 'a');
  w.put_word(made.key.keyword1);
  w.put_word(made.key.keyword2);
  w.put(static_cast<int>(made.cipher_rows.size()));
  for (const std::string& row : made.cipher_rows) {
    for (char c : row) w.put_char(c);
    w.put(kRowEnd);
  }
  return w.text();
}

std::optional<MadePuzzle> decode(std::string_view text) {
  std::vector<int> symbols;
  for (char c : text) {
    const std::size_t s = kSymbols.find(c);
    if (s == std::string_view::npos) return std::nullopt;
    symbols.push_back(static_cast<int>(s));
  }
  if (symbols.size() < kChecksumSymbols) return std::nullopt;
  const std::vector<int> sum(symbols.end() - kChecksumSymbols, symbols.end());
  symbols.resize(symbols.size() - kChecksumSymbols);
  Reader check(sum);
  if (check.get_number(kChecksumSymbols, 32) != checksum(symbols) || !check.ok())
    return std::nullopt;

  Reader r(std::move(symbols));
  if (r.get() != kVersion) return std::nullopt;
  const int kind = r.get();
  if (kind > static_cast<int>(Kind::kPatristocrat)) return std::nullopt;
  const std::uint64_t seed = r.get_number(kSeedSymbols, 64);
  Date day;
  day.year = static_cast<int>(r.get_number(2, 12));
  day.month = r.get();
  day.day = r.get();
  Key key;
  for (char& c : key.cipher_of) {
    const int s = r.get();
    if (s >= cryptoquote::kLetters) return std::nullopt;
    c = static_cast<char>('a' + s);
  }
  CipherOf sorted = key.cipher_of;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return std::nullopt;
  key.keyword1 = r.get_word();
  key.keyword2 = r.get_word();
  const int rows = r.get();
  if (!r.ok() || rows < 1 || rows > kQuoteRows) return std::nullopt;
  std::vector<std::string> cipher_rows(static_cast<std::size_t>(rows));
  for (std::string& row : cipher_rows) {
    for (;;) {
      if (!r.ok() || r.at_end()) return std::nullopt;
      const std::optional<char> c = r.get_char();
      if (!c) break;
      row += *c;
      if (row.size() > static_cast<std::size_t>(kQuoteWidth)) return std::nullopt;
    }
  }
  if (!r.ok() || !r.at_end()) return std::nullopt;

  const auto k = static_cast<Kind>(kind);
  if (!key_fits(k, key)) return std::nullopt;
  std::optional<Date> when;
  if (day != Date{}) {
    when = parse_date(date_text(day));
    if (!when || *when != day) return std::nullopt;
  }
  for (const std::string& row : cipher_rows)
    if (!row_fits(k, row)) return std::nullopt;
  // The rows enciphered again from their answer make the same puzzle: the answer is the key's.
  MadePuzzle made;
  made.kind = k;
  made.key = key;
  made.seed = seed;
  made.day = when;
  made.cipher_rows = std::move(cipher_rows);
  const CipherOf plain = plain_of(key);
  for (std::string row : made.cipher_rows) {
    for (char& c : row)
      if (is_lower(c)) c = static_cast<char>(plain[static_cast<std::size_t>(c - 'a')] - 'a' + 'A');
    made.answer_rows.push_back(row);
  }
  return made;
}

}  // namespace puzzlemaker
