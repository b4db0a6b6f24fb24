// Pattern words checked against each other: the words of one quote share their cipher letters,
// so a fit of one word that gives a letter what no fit of another word allows cannot be right.
#include <algorithm>

#include "workbench/workbench.h"

namespace workbench {

namespace {

struct Candidate {
  std::string cipher;
  std::vector<std::size_t> places;  // the first place of each distinct cipher letter
  std::vector<RankedWords::Id> fits;
  std::vector<bool> alive;
  bool source = false;  // it rules out fits of the others
  int emptied = -1;     // the round that ruled out its last fit
};

// Rules out round after round until nothing changes, the words that count as sources fixed.
void rule_out(std::vector<Candidate>& words, const RankedWords& list) {
  for (int round = 0;; ++round) {
    std::array<LetterSet, kLetters> allowed;
    allowed.fill(LetterSet(LetterSet::kAll));
    for (const Candidate& w : words) {
      if (!w.source) continue;
      for (std::size_t p : w.places) {
        LetterSet mask;
        for (std::size_t f = 0; f < w.fits.size(); ++f)
          if (w.alive[f]) mask.insert(list.word(w.fits[f])[p] - 'a');
        LetterSet& a = allowed[static_cast<std::size_t>(w.cipher[p] - 'a')];
        a = LetterSet(a.bits() & mask.bits());
      }
    }
    bool changed = false;
    for (Candidate& w : words) {
      std::size_t left = 0;
      for (std::size_t f = 0; f < w.fits.size(); ++f) {
        if (!w.alive[f]) continue;
        const std::string_view fit = list.word(w.fits[f]);
        for (std::size_t p : w.places)
          if (!allowed[static_cast<std::size_t>(w.cipher[p] - 'a')].contains(fit[p] - 'a')) {
            w.alive[f] = false;
            changed = true;
            break;
          }
        left += w.alive[f];
      }
      if (left == 0 && !w.fits.empty() && w.emptied < 0) w.emptied = round;
    }
    if (!changed) return;
  }
}

}  // namespace

std::vector<WordFits> cross_check(const std::vector<std::string>& cipher_words,
                                  const Assignments& letters, const RankedWords& words) {
  std::vector<std::string> distinct;
  for (const std::string& w : cipher_words)
    if (std::find(distinct.begin(), distinct.end(), w) == distinct.end()) distinct.push_back(w);
  std::stable_sort(distinct.begin(), distinct.end(),
                   [](const auto& a, const auto& b) { return a.size() > b.size(); });

  std::vector<Candidate> candidates;
  for (std::string& cipher : distinct) {
    Candidate c;
    LetterSet seen;
    for (std::size_t i = 0; i < cipher.size(); ++i) {
      const char l = cipher[i];
      if (l < 'a' || l > 'z' || seen.contains(l - 'a')) continue;
      seen.insert(l - 'a');
      c.places.push_back(i);
    }
    c.fits = words.fits(query_for(cipher, letters));
    c.alive.assign(c.fits.size(), true);
    c.source = !c.fits.empty();
    c.cipher = std::move(cipher);
    candidates.push_back(std::move(c));
  }

  // A word the others leave without any fit is probably one the lists lack, or the assignments
  // are wrong: those left without one first stop counting, and the rest are checked again from
  // the start without them.
  for (;;) {
    rule_out(candidates, words);
    int first = -1;
    for (const Candidate& c : candidates)
      if (c.source && c.emptied >= 0 && (first < 0 || c.emptied < first)) first = c.emptied;
    if (first < 0) break;
    for (Candidate& c : candidates) {
      if (c.emptied == first) c.source = false;
      c.alive.assign(c.fits.size(), true);
      c.emptied = -1;
    }
  }

  std::vector<WordFits> out;
  for (Candidate& c : candidates) {
    WordFits w{std::move(c.cipher), std::move(c.fits), {}, 0};
    for (bool alive : c.alive) {
      w.ruled_out.push_back(!alive);
      w.left += alive;
    }
    out.push_back(std::move(w));
  }
  return out;
}

}  // namespace workbench
