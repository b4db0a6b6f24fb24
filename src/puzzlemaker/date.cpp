// Calendar dates, as the puzzle of the day is named and seeded.
#include <cstdio>

#include "puzzlemaker/puzzlemaker.h"

namespace puzzlemaker {

namespace {

// Dates are checked and stepped by the Gregorian leap-year rule and share one text form,
// YYYY-MM-DD, for reading and writing. The seed of a day is the hash of that text, so a change to
// the format would change the seed of every date.
bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in(int y, int m) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<Date> parse_date(std::string_view t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
  int value[3] = {0, 0, 0};
  const std::size_t from[] = {0, 5, 8}, to[] = {4, 7, 10};
  for (int f = 0; f < 3; ++f)
    for (std::size_t i = from[f]; i < to[f]; ++i) {
      if (!is_digit(t[i])) return std::nullopt;
      value[f] = value[f] * 10 + (t[i] - '0');
    }
  const Date d{value[0], value[1], value[2]};
  // The month is checked before days_in uses it as an index into its table, so the order of these
  // tests matters.
  if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > days_in(d.year, d.month))
    return std::nullopt;
  return d;
}

std::string date_text(const Date& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

Date next_day(const Date& d) {
  // 2024-02-28 steps to the 29th, but 2023-02-28 falls through to 2023-03-01.
  if (d.day < days_in(d.year, d.month)) return {d.year, d.month, d.day + 1};
  if (d.month < 12) return {d.year, d.month + 1, 1};
  return {d.year + 1, 1, 1};
}

std::uint64_t day_seed(const Date& date) { return hash_text(date_text(date)); }

}  // namespace puzzlemaker
