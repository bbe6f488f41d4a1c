// make_example: writes a made-up but realistic study for the five programs of the
// suite: well-pumping inputs (Ostrelly, Ostrund), stream-inflow inputs (Brenlow)
// and one case of model output (Pelmark, Pelvarro).
//
//   make_example <out-dir> [--only wells|streams|results]... [--wells N] [--blocks N]
//                [--reaches N] [--first-year Y] [--last-year Y] [--points N]
//                [--scenario N] [--seed S]
//
// The same options and seed always give the same bytes.

#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/example_plan.h"
#include "tools/example_study.h"

namespace {

using example::Plan;
using example::Written;

constexpr const char* kUsage =
    "usage: make_example <out-dir> [--only wells|streams|results]... [--wells N] [--blocks N]\n"
    "                    [--reaches N] [--first-year Y] [--last-year Y] [--points N]\n"
    "                    [--scenario N] [--seed S]\n"
    "  defaults: all parts, --wells 3000 --blocks 60 --reaches 5705 --first-year 1939\n"
    "            --last-year 1941 --points 5 --scenario 3 --seed 1\n"
    "  full size: --wells 20000 --blocks 400 --first-year 1939 --last-year 2007\n";

// Not derived from std::exception, so the two kinds of failure stay apart in main: this one is
// caught around parse and ends with the usage text.
struct UsageError {
  std::string what;
};

// T follows from the bounds. The whole text must be one number: from_chars stops at the first
// character it cannot use, so "12x" leaves r.ptr short of the end and is refused, as are an empty
// text, a leading blank or plus sign, and a value too large for T.
template <class T>
T number(std::string_view option, std::string_view text, T lo, T hi) {
  T v{};
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < lo || v > hi)
    throw UsageError{std::string(option) + " wants a number from " + std::to_string(lo) +
                     " to " + std::to_string(hi) + ", not '" + std::string(text) + "'"};
  return v;
}

// The directory comes first, then options in pairs with their values. A repeated option overwrites
// its earlier value, except --only, whose parts add up: "--only wells --only streams" asks for
// both.
Plan parse(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') throw UsageError{"no output directory"};
  Plan plan;
  plan.dir = argv[1];
  bool only = false;
  for (int i = 2; i < argc; ++i) {
    std::string_view opt = argv[i];
    // Tested before the option's name, so an unknown option in last place is reported as lacking a
    // value.
    if (i + 1 >= argc) throw UsageError{"no value after " + std::string(opt)};
    std::string_view val = argv[++i];
    if (opt == "--only") {
      only = true;
      if (val == "wells") plan.wells = true;
      else if (val == "streams") plan.streams = true;
      else if (val == "results") plan.results = true;
      else throw UsageError{"--only takes wells, streams or results, not '" + std::string(val) + "'"};
    } else if (opt == "--wells") {
      // The programs store at most 100,000 wells a period, augmentation wells included.
      plan.wells_per_period = number(opt, val, 1, 99997);
    } else if (opt == "--blocks") {
      plan.blocks = number(opt, val, 1, 100000);
    } else if (opt == "--reaches") {
      plan.reaches = number(opt, val, 1, example::kMaxReaches);
    } else if (opt == "--first-year") {
      plan.first_year = number(opt, val, example::kFirstYear, example::kLastYear);
    } else if (opt == "--last-year") {
      plan.last_year = number(opt, val, example::kFirstYear, example::kLastYear);
    } else if (opt == "--points") {
      plan.points = number(opt, val, 0, 20);
    } else if (opt == "--scenario") {
      plan.scenario = number(opt, val, -999, 999);
    } else if (opt == "--seed") {
      // The type is spelled out because 0 and UINT64_MAX have different types, from which T could
      // not be deduced.
      plan.seed = number<std::uint64_t>(opt, val, 0, UINT64_MAX);
    } else {
      throw UsageError{"unknown option " + std::string(opt)};
    }
  }
  // Waits until the loop is over, since the two years may come in either order. With the default
  // last year of 1941, --first-year 1950 alone is refused.
  if (plan.first_year > plan.last_year) throw UsageError{"--first-year is after --last-year"};
  if (!only) plan.wells = plan.streams = plan.results = true;
  return plan;
}

}  // namespace

// Exit status: 0 when the study is written, 1 when writing fails, 2 for a bad command line.
int main(int argc, char** argv) {
  Plan plan;
  try {
    plan = parse(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "make_example: %s\n%s", e.what.c_str(), kUsage);
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  try {
    std::uint64_t total = 0;
    // write_study returns after its threads have joined, so nothing is listed unless every job
    // succeeded, and the files appear in job order, whichever finished first.
    for (const Written& w : example::write_study(plan)) {
      std::printf("%14llu  %s\n", static_cast<unsigned long long>(w.bytes), w.path.c_str());
      total += w.bytes;
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%14llu  bytes in all, %.1f s\n", static_cast<unsigned long long>(total), seconds);
  } catch (const std::exception& e) {
    // An exception from a worker thread arrives here too: run_jobs stores it and rethrows the
    // first in job order.
    std::fprintf(stderr, "make_example: %s\n", e.what());
    return 1;
  }
  return 0;
}
