// The assist mode's state: the mode itself, the assignments as a whole, and the undo history.
#include <algorithm>
#include <cstring>
#include <deque>

#include "puzzle/assist.h"

bool assist_mode = false;

namespace {

// Long enough for any solve by hand; the oldest steps go first.
constexpr std::size_t kHistoryLimit = 5000;
std::deque<Assignments> g_history;

constexpr int kRowsPerColumn = 4;

void print_slot(int letter) {
  wn_locate(abc_wn, letter % kRowsPerColumn, 9 * (letter / kRowsPerColumn) + 6);
  wn_printf(abc_wn, "%c", abc[letter]);
}

}  // namespace

namespace assist_detail {
void reset_resume();
}

void reset_assist() {
  assist_mode = false;
  g_history.clear();
  assist_detail::reset_resume();
}

Assignments current_assignments() {
  Assignments a;
  std::copy_n(abc, kLetterCount, a.begin());
  return a;
}

void typed_quote(char rows[kQuoteRows][kRowSize]) {
  // One pass does what undoing the letters one by one would: a capital stands in one slot at
  // most, and the cipher letters it turns into are never capitals.
  char back[256];
  for (int c = 0; c < 256; ++c) back[c] = static_cast<char>(c);
  for (int l = 0; l < kLetterCount; ++l)
    if (abc[l] != ' ') back[static_cast<unsigned char>(abc[l])] = static_cast<char>('a' + l);
  std::memcpy(rows, quote, sizeof quote);
  for (int r = 0; r < kQuoteRows; ++r)
    for (int k = 0; k < kRowSize && rows[r][k] != '\0'; ++k)
      rows[r][k] = back[static_cast<unsigned char>(rows[r][k])];
}

void set_assignments(const Assignments& wanted) {
  Assignments was = current_assignments();
  for (int l = 0; l < kLetterCount; ++l) {
    if (abc[l] != ' ') {
      change_quote(abc[l], static_cast<signed char>('a' + l));
      abc[l] = ' ';
    }
  }
  for (int l = 0; l < kLetterCount; ++l) {
    if (wanted[l] >= 'A' && wanted[l] <= 'Z') {
      abc[l] = wanted[l];
      change_quote(static_cast<signed char>('a' + l), wanted[l]);
    }
  }
  for (int l = 0; l < kLetterCount; ++l)
    if (abc[l] != was[l]) print_slot(l);
}

void clear_history() { g_history.clear(); }

void record_change(const Assignments& before) {
  if (before == current_assignments()) return;
  if (g_history.size() == kHistoryLimit) g_history.pop_front();
  g_history.push_back(before);
}

bool undo_change() {
  if (g_history.empty()) return false;
  set_assignments(g_history.back());
  g_history.pop_back();
  return true;
}

std::size_t history_size() { return g_history.size(); }

std::vector<Assignments> recent_history(std::size_t limit) {
  auto from = g_history.end() - static_cast<std::ptrdiff_t>(std::min(limit, g_history.size()));
  return {from, g_history.end()};
}

void restore_history(const std::vector<Assignments>& steps) {
  g_history.assign(steps.begin(), steps.end());
  while (g_history.size() > kHistoryLimit) g_history.pop_front();
}
