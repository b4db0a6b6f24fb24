// The benchmark driver: runs korvanex and the near-limit reference side by side in pseudo-terminals
// of 80 x 25 and prints medians and 95th percentiles of start-up, key latency, output per key,
// idle CPU and peak memory, with the ratio korvanex / reference and the target of each figure.
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "scenario.h"

namespace {

using bench::Figures;
using bench::Series;

// A figure's target: a ratio to the reference, an absolute ceiling per second of waiting, or
// a ceiling in milliseconds.
struct Target {
  // The kinds are judged on different numbers in print_table: kRatio on the ratio of the two
  // medians, kAtMost on korvanex's median, kIdle on its 95th percentile. A row left at kNone
  // prints empty target and verdict cells.
  enum Kind { kNone, kRatio, kIdle, kAtMost } kind = kNone;
  // A factor for kRatio, milliseconds for kAtMost and kIdle.
  double limit = 0;
};

// The rows in print_table are written as positional initialisers, so a change in the order of
// these members must be carried through that whole list.
struct Row {
  const char* label;
  const char* key;                // korvanex series
  const char* ref_key = nullptr;  // reference series; the same name when null
  Target target{};
  // When false, print_table doesn't look the series up for the reference, and the reference and
  // ratio columns show "-".
  bool has_reference = true;
};

// Idle: less CPU than this over a whole waiting window (a tenth of the 10 ms that utime + stime
// can resolve) is taken as indistinguishable from zero.
constexpr double kIdleCpuMs = 1.0;

double percentile(Series v, double p) {
  // NaN means "no figure" throughout this report: it passes through the divisions, and fmt prints
  // it as "-".
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())));
  // The rank counts from 1. The clamp keeps p = 0 from giving rank 0, whose index would wrap round
  // to a huge number.
  return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

double sum(const Series& v) {
  double s = 0;
  for (double x : v) s += x;
  return s;
}

// Fewer decimals as the number grows: 0.1234 gives "0.123", 12.5 gives "12.50", 1234.5 gives
// "1234.5" and 12345.6 gives "12346". The size is tested before rounding, so 0.9996 comes out as
// "1.000".
std::string fmt(double x) {
  // This has to come before the comparisons: with NaN each of them is false, and the last branch
  // would print it as a number.
  if (std::isnan(x)) return "-";
  char buf[32];
  const double a = std::fabs(x);
  // An exact zero prints as a bare "0", so it can be told from a tiny value such as 0.0002, which
  // prints as "0.000".
  if (a == 0)
    std::snprintf(buf, sizeof buf, "0");
  else if (a < 1)
    std::snprintf(buf, sizeof buf, "%.3f", x);
  else if (a < 100)
    std::snprintf(buf, sizeof buf, "%.2f", x);
  else if (a < 10000)
    std::snprintf(buf, sizeof buf, "%.1f", x);
  else
    std::snprintf(buf, sizeof buf, "%.0f", x);
  return buf;
}

// Null means that nothing was recorded under this name. Otherwise the pointer leads into `f`
// itself, not to a copy, and is good only as long as that entry exists.
const Series* find(const Figures& f, const std::string& key) {
  auto it = f.series.find(key);
  return it == f.series.end() ? nullptr : &it->second;
}

std::string cpu_model() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  // rfind with position 0 matches only at the start of the line. The + 2 skips the colon and the
  // space after it. The first processor's line is returned and stands for the whole machine; where
  // the kernel writes no such line, or the file cannot be opened, the answer is "unknown".
  while (std::getline(in, line))
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  return "unknown";
}

void print_machine(const bench::Options& o) {
  utsname u{};
  uname(&u);
  std::printf("Machine: %ld CPUs (nproc), %s, Linux %s\n", sysconf(_SC_NPROCESSORS_ONLN),
              cpu_model().c_str(), u.release);
  // Zero is a CPU number of its own, so a negative value is what says that no binding was asked
  // for.
  if (o.one_core >= 0)
    std::printf("The driver and both programs bound to CPU %d (one core).\n", o.one_core);
  std::printf("\n");
}

// The driver bound to one CPU; the programs it starts inherit the binding.
bool bind_to_cpu(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  // Pid 0 is the caller itself. A CPU that doesn't exist or isn't permitted makes the call fail,
  // and main then ends with status 2 before anything is measured.
  if (sched_setaffinity(0, sizeof set, &set) == 0) return true;
  std::perror("sched_setaffinity");
  return false;
}

// The assist mode against the plain mode, both korvanex: output per key of the same scripts.
void print_assist_output(const bench::Bench& b) {
  // The first string is the part of the series name, the second is the label printed.
  const std::pair<const char*, const char*> keys[] = {
      {"assign", "assigning"}, {"move", "Down"}, {"undo", "F3"}};
  std::printf("\nAssist mode (/A) against the plain mode, bytes per key (median; target <= 2x):\n");
  for (const auto& [key, label] : keys) {
    const Series* plain = find(b.korvanex, std::string("key.solve.") + key + ".bytes");
    const Series* assist = find(b.korvanex, std::string("key.assist.") + key + ".bytes");
    if (plain == nullptr || assist == nullptr) {
      std::printf("- %s: not measured\n", label);
      continue;
    }
    const double p = percentile(*plain, 0.5), a = percentile(*assist, 0.5);
    const double cp = sum(*find(b.korvanex, std::string("key.solve.") + key + ".cells"));
    const double ca = sum(*find(b.korvanex, std::string("key.assist.") + key + ".cells"));
    const double bp = sum(*plain), ba = sum(*assist);
    // Medians of 40 and 70 bytes give a ratio of 1.75 and "met"; 40 and 90 give 2.25 and "NOT
    // met". With a plain median of 0 the ratio prints as "-" and the verdict is "NOT met". Cells
    // per key divides by the number of byte samples, so it is right only while each key adds one
    // sample to both series.
    std::printf(
        "- %s: plain %s, assist %s, ratio %s (%s); cells changed per key %s and %s; bytes per "
        "changed cell %s and %s\n",
        label, fmt(p).c_str(), fmt(a).c_str(), fmt(p > 0 ? a / p : NAN).c_str(),
        p > 0 && a / p <= 2 ? "met" : "NOT met",
        fmt(cp / static_cast<double>(plain->size())).c_str(),
        fmt(ca / static_cast<double>(assist->size())).c_str(), fmt(cp > 0 ? bp / cp : NAN).c_str(),
        fmt(ca > 0 ? ba / ca : NAN).c_str());
  }
  std::printf("\nAssist mode (/A) against the plain mode, CPU per key (median; target <= 1.5x):\n");
  for (const auto& [key, label] : keys) {
    const Series* plain = find(b.korvanex, std::string("key.solve.") + key + ".cpu_us");
    const Series* assist = find(b.korvanex, std::string("key.assist.") + key + ".cpu_us");
    // The CPU series are looked up apart from the byte series, so a key may have a line in one
    // list and be "not measured" in the other.
    if (plain == nullptr || assist == nullptr) {
      std::printf("- %s: not measured\n", label);
      continue;
    }
    const double p = percentile(*plain, 0.5), a = percentile(*assist, 0.5);
    std::printf("- %s: plain %s us, assist %s us, ratio %s (%s)\n", label, fmt(p).c_str(),
                fmt(a).c_str(), fmt(p > 0 ? a / p : NAN).c_str(),
                p > 0 && a / p <= 1.5 ? "met" : "NOT met");
  }
}

// The store of kept solves: 5,000 solves against one, and /R's memory against the plain mode's.
void print_kept_solves(const bench::Bench& b) {
  // Gives NaN for a missing series, so that the ratios below need no null checks: a NaN on either
  // side makes the ratio NaN too.
  auto median = [&](const std::string& key) {
    const Series* s = find(b.korvanex, key);
    return s ? percentile(*s, 0.5) : NAN;
  };
  auto p95 = [&](const std::string& key) {
    const Series* s = find(b.korvanex, key);
    return s ? percentile(*s, 0.95) : NAN;
  };
  // NaN must be tested first. NaN <= limit is false, so a figure that was never measured would
  // otherwise read "NOT met". The limit itself still counts as met.
  auto verdict = [](double x, double limit) {
    return std::isnan(x) ? "?" : x <= limit ? "met" : "NOT met";
  };
  // Bench::kept_solves times the index build only when it has just written the solve files, so
  // later runs over the same work directory add no sample to these two series.
  std::printf("\nKept solves: 5,000 of 1,000 undo steps each, against one (median, p95):\n");
  std::printf("- the index built by the first --solves over the files: %s ms (one solve: %s ms)\n",
              fmt(median("solves.index_build_ms")).c_str(),
              fmt(median("solves.index_build_one_ms")).c_str());
  // Judged by the absolute time with many solves; the time with one solve is printed only for
  // comparison.
  const double list = median("solves.list_ms.many");
  std::printf("- --solves: %s ms, p95 %s ms (one solve: %s ms); target <= 50 ms: %s\n",
              fmt(list).c_str(), fmt(p95("solves.list_ms.many")).c_str(),
              fmt(median("solves.list_ms.one")).c_str(), verdict(list, 50));
  std::printf("- --solves peak memory: %s kB (one solve: %s kB)\n",
              fmt(median("solves.list_kb.many")).c_str(),
              fmt(median("solves.list_kb.one")).c_str());
  // Here the target is relative: 30 ms against 24 ms gives 1.25, which is met.
  const double many = median("solves.resume_first_byte.many");
  const double one = median("solves.resume_first_byte.one");
  std::printf("- /R to the first byte: %s ms (one solve: %s ms), ratio %s; target <= 1.5x: %s\n",
              fmt(many).c_str(), fmt(one).c_str(), fmt(many / one).c_str(),
              verdict(many / one, 1.5));
  // The memory ratio is taken against the plain mode's peak, not against /R with one solve: 6000
  // kB over 5000 kB gives 1.2.
  const double kb = median("solves.resume_kb.many"), plain = median("memory.hwm_kb");
  std::printf(
      "- /R peak memory: %s kB (one solve: %s kB; the plain mode %s kB), ratio %s; target <= "
      "1.5x: %s\n",
      fmt(kb).c_str(), fmt(median("solves.resume_kb.one")).c_str(), fmt(plain).c_str(),
      fmt(kb / plain).c_str(), verdict(kb / plain, 1.5));
}

// Prints the whole report after the machine lines: the main table, the totals over whole sessions,
// the assist mode, the kept solves, the keys without output and the notes. It only reads what the
// Bench has collected.
void print_table(const bench::Bench& b, const bench::Options& o) {
  // Printed in this order. The assist rows name a "key.solve." series for the reference, so their
  // ratio sets korvanex's assist mode against the reference's ordinary solving keys; End, the jump
  // to a letter, the click and the key window all use the reference's Down key as their yardstick.
  const Row rows[] = {
      {"Start-up to first output byte (ms)", "startup.first_byte", nullptr, {Target::kRatio, 1.5}},
      {"Start-up to complete screen waiting for a key (ms)", "startup.complete"},
      {"- of it, opening animations (ms)", "startup.animation"},
      {"- of it, paced animation frames", "startup.frames"},
      {"- complete screen less animations (ms)", "startup.complete_less_animation"},
      {"Bytes of the first screen", "startup.bytes"},
      {"Start-up, terminal reporting 10000 x 10000 (ms)", "huge.complete", nullptr, {}, false},
      {"Peak memory, terminal reporting 10000 x 10000 (kB)", "huge.hwm_kb", nullptr, {}, false},
      {"Key latency, typing in the editor (ms)",
       "key.editor.type.latency",
       nullptr,
       {Target::kRatio, 1.5}},
      {"Key latency, assigning a letter (ms)",
       "key.solve.assign.latency",
       nullptr,
       {Target::kRatio, 1.5}},
      {"Key latency, Down in the tally (ms)", "key.solve.move.latency"},
      {"Key latency, F3 undo all (ms)", "key.solve.undo.latency"},
      {"Key latency, assigning a letter, assist mode (ms)",
       "key.assist.assign.latency",
       "key.solve.assign.latency",
       {Target::kRatio, 1.5}},
      {"Key latency, Down in the tally, assist mode (ms)",
       "key.assist.move.latency",
       "key.solve.move.latency",
       {Target::kRatio, 1.5}},
      {"Key latency, F3 undo all, assist mode (ms)", "key.assist.undo.latency",
       "key.solve.undo.latency"},
      {"Key latency, End, assist mode (ms)",
       "key.assist.end.latency",
       "key.solve.move.latency",
       {Target::kRatio, 1.5}},
      {"Key latency, / and a letter, assist mode (ms)",
       "key.assist.goto.latency",
       "key.solve.move.latency",
       {Target::kRatio, 1.5}},
      {"Key latency, a click on a tally entry, assist mode (ms)",
       "key.assist.click.latency",
       "key.solve.move.latency",
       {Target::kRatio, 1.5}},
      {"Key latency, F4 opening the key window, assist mode (ms)",
       "key.assist.keywindow.latency",
       "key.solve.move.latency",
       {Target::kRatio, 1.5}},
      {"Key latency, a key closing the key window, assist mode (ms)",
       "key.assist.keywindow_close.latency",
       "key.solve.move.latency",
       {Target::kRatio, 1.5}},
      {"F2's pages for a seven-line quote: analysis, repeats, contacts, vowels (ms)",
       "analysis.latency",
       nullptr,
       {Target::kAtMost, 20},
       false},
      {"CPU of F2's pages (us)", "analysis.cpu_us", nullptr, {}, false},
      {"Pattern words ranked and cross-checked, seven-line quote, lists read (ms)",
       "pattern.latency",
       nullptr,
       {Target::kAtMost, 50},
       false},
      {"CPU of the pattern words (us)", "pattern.cpu_us", nullptr, {}, false},
      {"Key to first output byte, typing (ms)", "key.editor.type.first"},
      {"Key to first output byte, assigning (ms)", "key.solve.assign.first"},
      {"Bytes per key, typing", "key.editor.type.bytes"},
      {"Bytes per key, assigning", "key.solve.assign.bytes"},
      {"Changed cells per key, typing", "key.editor.type.cells"},
      {"Changed cells per key, assigning", "key.solve.assign.cells"},
      {"Bytes per changed cell, typing",
       "key.editor.type.bytes_per_cell",
       nullptr,
       {Target::kRatio, 2}},
      {"Bytes per changed cell, assigning",
       "key.solve.assign.bytes_per_cell",
       nullptr,
       {Target::kRatio, 2}},
      {"Pty reads per key, typing", "key.editor.type.chunks"},
      {"Pty reads per key, assigning", "key.solve.assign.chunks"},
      {"CPU per key, typing (us)", "key.editor.type.cpu_us"},
      {"CPU per key, assigning (us)", "key.solve.assign.cpu_us"},
      {"CPU per key, Down (us)", "key.solve.move.cpu_us"},
      {"CPU per key, assigning, assist mode (us)", "key.assist.assign.cpu_us",
       "key.solve.assign.cpu_us"},
      {"CPU per key, Down, assist mode (us)", "key.assist.move.cpu_us", "key.solve.move.cpu_us"},
      {"Idle CPU, waiting for a key (ms)", "idle.cpu_ms", nullptr, {Target::kIdle, kIdleCpuMs}},
      {"Idle wake-ups, waiting for a key", "idle.wakeups"},
      {"Idle output bytes, waiting for a key", "idle.bytes"},
      {"Splash 1 s pause: CPU (ms)", "splash1.cpu_ms", nullptr, {Target::kIdle, kIdleCpuMs}, false},
      {"Splash 1 s pause: wake-ups", "splash1.wakeups", nullptr, {}, false},
      {"Splash 1 s pause: length (s)", "splash1.seconds", nullptr, {}, false},
      {"Splash 5 s pause: CPU (ms)", "splash5.cpu_ms", nullptr, {Target::kIdle, kIdleCpuMs}, false},
      {"Splash 5 s pause: wake-ups", "splash5.wakeups", nullptr, {}, false},
      {"Splash 5 s pause: length (s)", "splash5.seconds", nullptr, {}, false},
      {"Peak resident memory, VmHWM (kB)", "memory.hwm_kb", nullptr, {Target::kRatio, 1.5}},
      {"Peak resident memory after splash and help (kB)",
       "memory.hwm_kb.help",
       "memory.hwm_kb",
       {Target::kRatio, 1.5}},
  };

  std::printf("Idle window %d s; quiet window %d ms after each key (not counted in latency).\n\n",
              o.idle_seconds, o.quiet_ms);
  // A Markdown table of ten columns. The separator line, the "not measured" line and the full row
  // below must keep the same number of cells.
  std::printf(
      "| Figure | n | korvanex median | korvanex p95 | reference median | reference p95 | "
      "ratio (median) | ratio (p95) | target | met |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---|---|\n");
  for (const Row& row : rows) {
    const Series* k = find(b.korvanex, row.key);
    // Null either because the row has no reference or because the reference recorded nothing under
    // that name; both print as "-".
    const Series* r =
        row.has_reference ? find(b.reference, row.ref_key ? row.ref_key : row.key) : nullptr;
    // The row is kept, with n = 0, so that a figure that went missing shows up in the report.
    if (k == nullptr) {
      std::printf("| %s | 0 | not measured | | | | | | | |\n", row.label);
      continue;
    }
    const double km = percentile(*k, 0.5), kp = percentile(*k, 0.95);
    const double rm = r ? percentile(*r, 0.5) : NAN, rp = r ? percentile(*r, 0.95) : NAN;
    // The ratio of the medians, not the median of single ratios: 3.0 ms against 2.4 ms gives 1.25.
    // A reference value of 0, which idle figures can well have, gives NaN instead of a division by
    // zero.
    const double ratio_m = r && rm > 0 ? km / rm : NAN;
    const double ratio_p = r && rp > 0 ? kp / rp : NAN;
    std::string target = "", met = "";
    // Only the ratio of the medians decides; the ratio of the 95th percentiles is printed for
    // information. With no usable reference the verdict is "?".
    if (row.target.kind == Target::kRatio) {
      target = "<= " + fmt(row.target.limit) + "x";
      met = std::isnan(ratio_m) ? "?" : ratio_m <= row.target.limit ? "yes" : "NO";
    } else if (row.target.kind == Target::kAtMost) {
      target = "<= " + fmt(row.target.limit) + " ms";
      met = km <= row.target.limit ? "yes" : "NO";
    } else if (row.target.kind == Target::kIdle) {
      // Stricter than the other kinds: it takes the 95th percentile and must lie below the limit,
      // so exactly 1.0 ms fails. With fewer than twenty samples that percentile is the largest
      // one, and a single busy window is enough for "NO".
      target = "~0 (< " + fmt(row.target.limit) + " ms)";
      met = kp < row.target.limit ? "yes" : "NO";
    }
    // n counts korvanex's samples; the reference may have a different number.
    std::printf("| %s | %zu | %s | %s | %s | %s | %s | %s | %s | %s |\n", row.label, k->size(),
                fmt(km).c_str(), fmt(kp).c_str(), fmt(rm).c_str(), fmt(rp).c_str(),
                fmt(ratio_m).c_str(), fmt(ratio_p).c_str(), target.c_str(), met.c_str());
  }

  // Over whole sessions: all bytes of a category over all cells it changed.
  std::printf("\nWhole sessions, all bytes over all changed cells:\n");
  const std::pair<const char*, const char*> stages[] = {
      {"key.editor.type", "typing"}, {"key.solve.assign", "assigning"}, {"key.solve.move", "Down"}};
  for (const auto& [stage, label] : stages) {
    const std::string bytes = std::string(stage) + ".bytes", cells = std::string(stage) + ".cells";
    const Series *kb = find(b.korvanex, bytes), *kc = find(b.korvanex, cells);
    const Series *rb = find(b.reference, bytes), *rc = find(b.reference, cells);
    // All four series are needed; without them the stage is left out with no message.
    if (!kb || !kc || !rb || !rc) continue;
    // Total over total lets keys that change many cells weigh more. Keys of 30 bytes for 1 cell
    // and 50 bytes for 9 cells give 80 / 10 = 8 bytes per cell, where the mean of the two ratios
    // would be near 18. When no cell changed, the bytes are shown alone, as there is nothing to
    // divide by.
    auto per_cell = [](const Series& by, const Series& in) {
      return sum(in) > 0 ? fmt(sum(by) / sum(in)) + " (" + fmt(sum(by)) + " bytes / " +
                               fmt(sum(in)) + " cells)"
                         : fmt(sum(by)) + " bytes, no cell changed";
    };
    std::printf("- %s: korvanex %s; reference %s\n", label, per_cell(*kb, *kc).c_str(),
                per_cell(*rb, *rc).c_str());
  }
  print_assist_output(b);
  print_kept_solves(b);
  // A series whose name ends in ".silent" is reported by its length alone, its values unused. The
  // 7 cut off is the length of that ending: "key.solve.assign.silent" is printed as
  // "key.solve.assign".
  for (const auto& [figures, who] :
       {std::pair{&b.korvanex, "korvanex"}, {&b.reference, "reference"}})
    for (const auto& [name, series] : figures->series)
      if (name.ends_with(".silent"))
        std::printf("%s: %zu keys of %s gave no output\n", who, series.size(),
                    name.substr(0, name.size() - 7).c_str());
  // Troubles met on the way, such as /R showing no solving screen; they are collected as the run
  // goes on and don't stop it.
  for (const std::string& note : b.notes) std::printf("Note: %s\n", note.c_str());
}

// Never returns, which is why the `value` lambda in main needs no return for a missing argument.
// Status 2 is also what main gives for a program it cannot run and for a failed binding.
[[noreturn]] void usage(const char* argv0) {
  std::fprintf(stderr,
               "usage: %s --korvanex PATH --reference PATH [--runs N] [--starts N]\n"
               "          [--splashes N] [--idle-seconds N] [--quiet-ms N] [--quick] [--trace]\n"
               "          [--one-core [CPU]]\n",
               argv0);
  std::exit(2);
}

}  // namespace

// Options are read and checked first, then the CPU is bound, then everything is measured, and only
// then is the report printed. Progress goes to stderr and the report to stdout, so the report can
// be redirected by itself.
int main(int argc, char* argv[]) {
  bench::Options o;
  // Options take effect from left to right: "--quick --runs 3" makes 3 runs, "--runs 3 --quick"
  // makes 1.
  for (int i = 1; i < argc; ++i) {
    // Steps `i` past the option's value, so the loop doesn't take the value for an option.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) usage(argv[0]);
      return argv[++i];
    };
    // --one-core takes the next argument only if it begins with a digit: "--one-core 3" binds to
    // CPU 3, while "--one-core --trace" binds to CPU 0 and leaves --trace for the next round.
    const std::string arg = argv[i];
    if (arg == "--korvanex")
      o.korvanex = value();
    else if (arg == "--reference")
      o.reference = value();
    else if (arg == "--runs")
      o.runs = std::atoi(value());
    else if (arg == "--splashes")
      o.splashes = std::atoi(value());
    else if (arg == "--starts")
      o.starts = std::atoi(value());
    else if (arg == "--idle-seconds")
      o.idle_seconds = std::atoi(value());
    else if (arg == "--quiet-ms")
      o.quiet_ms = std::atoi(value());
    else if (arg == "--quick")
      o.runs = 1, o.starts = 4, o.splashes = 1, o.idle_seconds = 2;
    else if (arg == "--trace")
      o.trace = true;
    else if (arg == "--one-core")
      o.one_core =
          i + 1 < argc && argv[i + 1][0] >= '0' && argv[i + 1][0] <= '9' ? std::atoi(argv[++i]) : 0;
    else
      usage(argv[0]);
  }
  // atoi gives 0 for text that is no number, so "--idle-seconds x" ends here. Zero runs are
  // allowed and skip the sessions. A negative splash count isn't refused, because it has a meaning
  // further down.
  if (o.korvanex.empty() || o.reference.empty() || o.runs < 0 || o.idle_seconds < 1) usage(argv[0]);
  // The loop goes over pointers so that the absolute paths are written back into the options.
  for (std::string* path : {&o.korvanex, &o.reference}) {
    *path = std::filesystem::absolute(*path).string();  // the programs run in a work directory
    if (::access(path->c_str(), X_OK) != 0) {
      std::fprintf(stderr, "cannot run %s\n", path->c_str());
      return 2;
    }
  }

  // This must come before the Bench starts any program, since a child takes over the binding its
  // parent has at the fork.
  if (o.one_core >= 0 && !bind_to_cpu(o.one_core)) return 2;
  bench::Bench b(o);
  // Each round calls start_up with both values and the next round swaps their order, so neither
  // value always goes first.
  for (int i = 0; i < o.starts; ++i) {
    std::fprintf(stderr, "\rstart-ups %d/%d", i + 1, o.starts);
    b.start_up(i % 2 == 0);
    b.start_up(i % 2 != 0);
  }
  for (int i = 0; i < o.runs; ++i) {
    std::fprintf(stderr, "\rstart-ups at 10000 x 10000 %d/%d", i + 1, o.runs);
    b.huge_start_up();
  }
  // The argument to sessions alternates from run to run in the same way. The first kept_solves
  // call also writes the solve files, so it takes longer than the later ones.
  for (int run = 0; run < o.runs; ++run) {
    std::fprintf(stderr, "\rsession %d/%d: start-up, idle, keys   ", run + 1, o.runs);
    b.sessions(run % 2 == 0);
    std::fprintf(stderr, "\rsession %d/%d: assist mode          ", run + 1, o.runs);
    b.assist_session();
    b.pattern_page();
    std::fprintf(stderr, "\rsession %d/%d: kept solves           ", run + 1, o.runs);
    b.kept_solves();
  }
  // A negative count means as many splashes as runs. It is settled only after all the options are
  // read, so it follows the final --runs; 0 skips the splashes.
  if (o.splashes < 0) o.splashes = o.runs;
  for (int i = 0; i < o.splashes; ++i) {
    std::fprintf(stderr, "\rsplash %d/%d                          ", i + 1, o.splashes);
    b.splash();
  }
  // Sixty blanks wipe the last progress message, and the second carriage return puts the report at
  // the start of the line when both streams share a terminal.
  std::fprintf(stderr, "\r%60s\r", "");
  print_machine(o);
  print_table(b, o);
  // The status is 0 even when targets are missed; the verdicts stand only in the report's text.
  return 0;
}
