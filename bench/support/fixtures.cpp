/*
 * Produces benchmark input in child processes and stops the benchmark when a child fails. A whole
 * study is handed to the example generator; listing lines are composed here from random integers
 * and reals, each real formatted into a small local buffer and passed through one helper to the
 * output file.
 */
#include "bench/support/fixtures.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string_view>

#include "bench/support/child_run.h"
#include "common/model_facts.h"
#include "tools/example_output.h"
#include "tools/example_random.h"
#include "tools/example_study.h"

namespace bench_support {

namespace {

// Runs `write` in a child process; a failure ends the benchmark.
void in_child(const std::function<void()>& write) {
  // The child stays in the current directory, so relative output paths keep their meaning. The
  // exception is turned into an exit status here because it cannot cross to the parent process.
  const ChildRun r = run_in_child(".", [&] {
    try {
      write();
      return 0;
    } catch (const std::exception& e) {
      // Standard error, because the child's standard output goes to /dev/null.
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  });
  if (r.status != 0) std::exit(1);
}

}  // namespace

void write_example_study(const example::Plan& plan) {
  std::printf("generating the example study in %s\n", plan.dir.c_str());
  // Shows the message before the long wait, even when output is not a terminal.
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  in_child([&] { example::write_study(plan); });
  std::printf("  done in %.1f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

namespace {

// Changes the exponent letter in place, since to_chars writes a small e.
void put_text(example::Writer& f, char* b, std::to_chars_result r) {
  for (char* q = b; q < r.ptr; ++q)
    if (*q == 'e') *q = 'E';
  f.put(std::string_view(b, static_cast<std::size_t>(r.ptr - b)));
}

// One real in one of the styles a model writes.
void put_real(example::Writer& f, example::Rng& rng) {
  // The magnitude runs from 0.00 to 999.99 before scaling: 255.50, made negative and scaled by
  // 10^-3, gives -2.555E-01 in the second style.
  const double mag = static_cast<double>(rng.next() % 100000) / 100.0;
  const double signed_mag = rng.chance(0.5) ? -mag : mag;
  const double v = signed_mag * std::pow(10.0, rng.between(-4, 4));
  const int style = rng.between(0, 99);
  char t[48];
  std::to_chars_result r;
  if (style < 45) {
    r = std::to_chars(t, t + sizeof t, v, std::chars_format::scientific, 4);  // 1.0950E+03
  } else if (style < 65) {
    r = std::to_chars(t, t + sizeof t, v, std::chars_format::scientific, 3);  // -2.555E-01
  } else if (style < 80) {
    f.put("0.000E+00");
    return;
  } else if (style < 97) {
    // Takes the unscaled magnitude, so these values have no sign and stay short.
    r = std::to_chars(t, t + sizeof t, mag, std::chars_format::fixed, 2);  // 1000.25
  } else {
    r = std::to_chars(t, t + sizeof t, v, std::chars_format::general, 17);  // 17 digits
  }
  put_text(f, t, r);
}

void put_e4(example::Writer& f, example::Rng& rng) {
  // A draw of 1495000 gives 1495 - 400 = 1095, written 1.0950E+03.
  const double v = static_cast<double>(rng.next() % 2000000) / 1000.0 - 400.0;
  char t[48];
  put_text(f, t, std::to_chars(t, t + sizeof t, v, std::chars_format::scientific, 4));
}

}  // namespace

void write_listing_lines(const std::filesystem::path& path, std::uint64_t bytes, Reals reals) {
  in_child([&] {
    example::OutFile f(path.string());
    example::Rng rng(1, example::Stream::fixtures);
    static constexpr int kWidths[5] = {4, 5, 5, 6, 6};
    // The size is checked between lines, so the last line is whole and the file may pass the
    // requested size by less than one line.
    while (f.size() < bytes) {
      for (int k = 0; k < 5; ++k) f.integer(rng.between(0, k == 0 ? 2 : common::kReaches), kWidths[k]);
      for (int k = 0; k < 11; ++k) {
        // The reals vary in length, so blanks rather than columns keep them apart.
        f.put("  ");
        if (reals == Reals::e4) put_e4(f, rng);
        else put_real(f, rng);
      }
      f.crlf();
    }
    f.close();
  });
}

}  // namespace bench_support
