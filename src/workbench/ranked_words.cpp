// The word lists behind the pattern words, ranked by the smallest list that holds a word. The
// lists hold a few hundred thousand lines in all, most words in more than one: each word is kept
// once, in one buffer with offsets, and the words are put in order a part at a time, as they are
// read, so that no slice holds up a key for long.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "words/word_list.h"
#include "workbench/workbench.h"

namespace workbench {

namespace {

constexpr int kBucketBits = 16;  // words first spread by their pattern's hash, then sorted
constexpr std::size_t kWordsPerStep = 16 * 1024;
constexpr std::size_t kBytesPerLine = 8;  // about, in Debian's lists, line feed included
// Of the lines of nested lists, most are words the smaller lists have given already: room for
// this share of them is made at once.
constexpr double kNewShare = 0.45;
constexpr std::uint32_t kNoWord = UINT32_MAX;

// FNV-1a.
std::uint32_t hash_of(std::string_view bytes) {
  std::uint32_t h = 2166136261U;
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619U;
  }
  return h;
}

}  // namespace

struct RankedWords::Loading {
  std::string text;
  std::vector<std::uint32_t> start{0};
  std::vector<std::uint32_t> key;  // per word its pattern's hash
  std::vector<std::uint8_t> tier;
  // The words read so far by their own hash, open addressing: each word once.
  std::vector<Id> seen;
  // Ordering: the words spread over buckets, and the next bucket to sort.
  std::vector<Id> order;
  std::vector<std::uint32_t> bucket_first;
  std::size_t next_bucket = 0;

  std::string_view word(Id id) const {
    return std::string_view(text).substr(start[id], start[id + 1] - start[id]);
  }
  // The place of `w` in `seen`: where it stands, or the empty place where it would go.
  std::size_t slot_of(std::string_view w) const {
    const std::size_t mask = seen.size() - 1;
    for (std::size_t i = hash_of(w) & mask;; i = (i + 1) & mask)
      if (seen[i] == kNoWord || word(seen[i]) == w) return i;
  }
  // Filled up to 70 %: twice the room, each word put in again.
  void grow_seen() {
    seen.assign(seen.empty() ? 1024 : 2 * seen.size(), kNoWord);
    for (Id id = 0; id < tier.size(); ++id) seen[slot_of(word(id))] = id;
  }
};

RankedWords::RankedWords(std::vector<std::string> paths)
    : paths_(std::move(paths)), loading_(std::make_unique<Loading>()) {}
RankedWords::RankedWords(RankedWords&&) noexcept = default;
RankedWords& RankedWords::operator=(RankedWords&&) noexcept = default;
RankedWords::~RankedWords() = default;

void RankedWords::add(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (!words::is_plain_word(line)) return;
  Loading& l = *loading_;
  const std::size_t from = l.text.size();
  l.text.append(line);
  if (l.text[from] == 'I') l.text[from] = 'i';  // the only capital a plain word has
  const std::string_view w = std::string_view(l.text).substr(from);
  l.start.push_back(static_cast<std::uint32_t>(l.text.size()));
  // A word a smaller list has given already keeps its tier; the new copy is taken back.
  if (10 * (l.tier.size() + 1) > 7 * l.seen.size()) l.grow_seen();
  const std::size_t slot = l.slot_of(w);
  if (l.seen[slot] != kNoWord) {
    l.text.resize(from);
    l.start.pop_back();
    return;
  }
  l.seen[slot] = static_cast<Id>(l.tier.size());
  l.key.push_back(hash_of(letter_pattern(w)));
  l.tier.push_back(static_cast<std::uint8_t>(next_path_ - 1));
}

bool RankedWords::read_slice(std::size_t bytes) {
  if (done_) return false;
  if (!loading_->bucket_first.empty()) return order_step();
  if (next_path_ == 0 && !reader_.is_open()) reserve();
  while (!reader_.is_open()) {
    if (next_path_ == paths_.size()) {
      begin_ordering();
      // Ordering starts with the next slice, unless there is nothing to order.
      return loading_->key.empty() ? order_step() : true;
    }
    if (reader_.open(paths_[next_path_++])) ++opened_;
  }
  reader_.read(bytes, [this](std::string_view line) { add(line); });
  return true;
}

void RankedWords::read_rest() {
  while (read_slice()) {
  }
}

// Room for the words of every list at once, from their sizes, so that no slice copies what the
// others read.
void RankedWords::reserve() {
  std::size_t bytes = 0;
  for (const std::string& path : paths_) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec) bytes += static_cast<std::size_t>(size);
  }
  const auto share = [](std::size_t n) {
    return static_cast<std::size_t>(static_cast<double>(n) * kNewShare);
  };
  Loading& l = *loading_;
  l.text.reserve(share(bytes));
  l.start.reserve(share(bytes / kBytesPerLine));
  l.key.reserve(share(bytes / kBytesPerLine));
  l.tier.reserve(share(bytes / kBytesPerLine));
}

void RankedWords::begin_ordering() {
  Loading& l = *loading_;
  l.seen = {};
  const std::size_t buckets = std::size_t{1} << kBucketBits;
  l.bucket_first.assign(buckets + 1, 0);
  for (std::uint32_t k : l.key) ++l.bucket_first[(k >> (32 - kBucketBits)) + 1];
  for (std::size_t b = 1; b <= buckets; ++b) l.bucket_first[b] += l.bucket_first[b - 1];
  l.order.resize(l.key.size());
  std::vector<std::uint32_t> fill(l.bucket_first.begin(), l.bucket_first.end() - 1);
  for (Id id = 0; id < l.key.size(); ++id) l.order[fill[l.key[id] >> (32 - kBucketBits)]++] = id;
  text_.reserve(l.text.size());
  start_.reserve(l.start.size());
  tier_.reserve(l.tier.size());
}

// Sorts the next buckets, a few thousand words' worth, into the groups; false once all are.
bool RankedWords::order_step() {
  Loading& l = *loading_;
  const std::size_t buckets = l.bucket_first.size() - 1;
  for (std::size_t done = 0; done < kWordsPerStep && l.next_bucket < buckets; ++l.next_bucket) {
    const auto begin = l.order.begin() + l.bucket_first[l.next_bucket];
    const auto end = l.order.begin() + l.bucket_first[l.next_bucket + 1];
    done += static_cast<std::size_t>(end - begin);
    // By pattern (its hash, and the pattern itself where two hashes meet), then by tier, then
    // alphabetically.
    std::sort(begin, end, [&](Id a, Id b) {
      if (l.key[a] != l.key[b]) return l.key[a] < l.key[b];
      return l.tier[a] != l.tier[b] ? l.tier[a] < l.tier[b] : l.word(a) < l.word(b);
    });
    for (auto run = begin; run != end;) {
      const auto run_end = std::find_if(run, end, [&](Id id) { return l.key[id] != l.key[*run]; });
      const std::string first = letter_pattern(l.word(*run));
      const bool one =
          std::all_of(run + 1, run_end, [&](Id id) { return letter_pattern(l.word(id)) == first; });
      if (!one)
        std::stable_sort(run, run_end, [&](Id a, Id b) {
          return letter_pattern(l.word(a)) < letter_pattern(l.word(b));
        });
      for (auto it = run; it != run_end; ++it) {
        if (it == run || (!one && letter_pattern(l.word(*it)) != letter_pattern(l.word(it[-1])))) {
          if (!group_key_.empty()) group_first_.push_back(static_cast<Id>(size()));
          group_key_.push_back(l.key[*it]);
        }
        text_.append(l.word(*it));
        start_.push_back(static_cast<std::uint32_t>(text_.size()));
        tier_.push_back(l.tier[*it]);
      }
      run = run_end;
    }
  }
  if (l.next_bucket < buckets) return true;
  if (!group_key_.empty()) group_first_.push_back(static_cast<Id>(size()));
  group_key_.shrink_to_fit();
  group_first_.shrink_to_fit();
  loading_.reset();
  done_ = true;
  return false;
}

std::string_view RankedWords::word(Id id) const {
  return std::string_view(text_).substr(start_[id], start_[id + 1] - start_[id]);
}

std::vector<RankedWords::Id> RankedWords::fits(const WordQuery& query) const {
  std::vector<Id> out;
  const auto [from, to] =
      std::equal_range(group_key_.begin(), group_key_.end(), hash_of(query.pattern));
  for (auto g = from; g != to; ++g) {
    const auto i = static_cast<std::size_t>(g - group_key_.begin());
    if (letter_pattern(word(group_first_[i])) != query.pattern) continue;  // another pattern's hash
    for (Id id = group_first_[i]; id < group_first_[i + 1]; ++id) {
      const std::string_view w = word(id);
      bool fit = true;
      for (std::size_t k = 0; fit && k < w.size(); ++k) {
        const char c = w[k];
        if (c == '\'') continue;  // the pattern has put the apostrophe in its place
        fit = query.known[k] != '\0' ? c == query.known[k] : !query.taken.contains(c - 'a');
      }
      if (fit) out.push_back(id);
    }
  }
  return out;
}

}  // namespace workbench
