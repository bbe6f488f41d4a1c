// A stream-reach listing as a real model writes it (CR LF, E-format numbers, long
// header lines), its 36 reaches repeated to fill the 5705 lines of a step.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/results/results_case.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace results_testing;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Eight header lines, then one line for each of the 36 reaches in the real listing.
constexpr int kLinesPerStep = 8 + 36;

// Splits at LF and drops a CR before it. Text that ends in LF gives no extra empty line, while an
// empty line in the middle is kept.
std::vector<std::string> file_lines(const std::string& text) {
  std::vector<std::string> v;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // A last line without LF runs to the end of the text; at then moves past the size and the loop
    // stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    v.push_back(line);
    at = end + 1;
  }
  return v;
}

TEST(RealListing, RepeatedReachLinesFillEachStep) {
  if (!testing_support::has_real_files()) GTEST_SKIP() << "no real model files";
  const auto real = file_lines(read_file(testing_support::real_file("test1tr.flw")));
  // Three steps of 44 lines need 132, so the indexing below stays inside the vector.
  ASSERT_GE(real.size(), 3u * kLinesPerStep);

  std::string listing;
  std::string echoes;
  for (int step = 0; step < 3; ++step) {
    const std::size_t first = static_cast<std::size_t>(step) * kLinesPerStep;
    for (std::size_t h = 0; h < 8; ++h) {
      listing += real[first + h] + "\r\n";
      // The echo expected for a header is one blank, then its text brought to 128 characters.
      echoes += " " + padded(real[first + h], 128) + "\r\n";
    }
    // The remainder repeats the 36 lines in order: reaches 0, 36 and 72 share one line.
    for (int k = 0; k < kReaches; ++k) listing += real[first + 8 + static_cast<std::size_t>(k % 36)] + "\r\n";
  }

  TempDir dir;
  Parameters p;
  p.budget = "";
  p.count = "3";
  p.points = {"SI 1 1 1 first", "SO 1 38 1 second", "SI 1 36 1 last"};
  write_file(dir / "results.par", p.text());
  write_file(dir / "zones.dat", zone_mask([](int, int) { return 1; }));
  write_file(dir / "case1.sbd", listing);

  auto r = run("Pelvarro", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // The search is for one unbroken block, so nothing may be printed between the headers of the
  // three steps.
  EXPECT_NE(r.out.find(echoes), std::string::npos);
  // A header line longer than 128 characters is cut in its echo.
  EXPECT_GT(real[5].size(), 128u);
  const std::string hdo = read_file(dir / "case1.hdo");
  const auto lines = file_lines(hdo);
  ASSERT_EQ(lines.size(), 4u);
  // What remains after character 66 is three fields of 24 characters, one for each of the three
  // points.
  auto values = [](std::string_view line) { return std::string(line.substr(66)); };
  EXPECT_EQ(values(lines[1]), "          0.28935185E-03          0.25471065E-03          0.17486111E-02");
  EXPECT_EQ(values(lines[2]), "          0.28935185E-03          0.25484954E-03          0.16965278E-02");
}

}  // namespace
