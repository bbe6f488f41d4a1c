// The example-study generator: every file it writes has the layout its reader
// expects, the same seed gives the same bytes, and its number texts are right.

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"
#include "tools/example_output.h"
#include "tools/example_random.h"
#include "tools/example_results.h"

using testing_support::read_file;
using testing_support::run_program;
using testing_support::TempDir;

namespace {

// A line end closes its line and starts no new one: "a\n\n" gives "a" and "", and "a\n" gives one
// line, so the size equals the number of lines written. With `crlf`, a lone "\n" stays inside its
// line.
std::vector<std::string> lines_of(const std::string& text, bool crlf = false) {
  std::vector<std::string> out;
  std::size_t at = 0;
  const std::string end = crlf ? "\r\n" : "\n";
  while (at < text.size()) {
    std::size_t e = text.find(end, at);
    if (e == std::string::npos) {
      out.push_back(text.substr(at));  // no line end after the last line: a layout fault
      break;
    }
    out.push_back(text.substr(at, e - at));
    at = e + end.size();
  }
  return out;
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// The check on `r.ptr` refuses a number with something behind it: "12x" stops at "x" and fails.
// The failure is not fatal, so the caller goes on with the value read so far, or 0.
int to_int(const std::string& s) {
  int v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  EXPECT_TRUE(r.ec == std::errc() && r.ptr == s.data() + s.size()) << "not an integer: " << s;
  return v;
}

double to_double(const std::string& s) {
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  EXPECT_TRUE(r.ec == std::errc() && r.ptr == s.data() + s.size()) << "not a number: " << s;
  return v;
}

// The small study the layout tests look at, generated once.
constexpr int kWells = 40;
constexpr int kBlocks = 12;
constexpr int kReaches = 150;
constexpr int kPoints = 4;

// The generator runs once for the whole suite. The members are static because the test framework
// makes a new fixture object for each test, while all of them read the same directory.
class ExampleStudy : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    auto r = run_program("make_example",
                         {dir_->path().string(), "--wells", std::to_string(kWells), "--blocks",
                          std::to_string(kBlocks), "--reaches", std::to_string(kReaches),
                          "--first-year", "1939", "--last-year", "1940", "--points",
                          std::to_string(kPoints), "--seed", "7"},
                         dir_->path());
    status_ = r.status;
    err_ = r.err;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // A fatal failure in SetUp keeps the test body from running, so a failed generator run is
  // reported with its error text instead of as a string of layout faults.
  void SetUp() override {
    ASSERT_EQ(status_, 0) << err_;
  }
  static std::string file(const char* name) { return read_file(dir_->path() / name); }

  // Basin code of every cell, from the grid-cell attribute file.
  static std::map<std::pair<int, int>, int> basin_codes() {
    // The key is (row, column), the order in which fields 2 and 3 stand in a record. The code is
    // field 10, at index 9.
    std::map<std::pair<int, int>, int> code;
    auto lines = lines_of(file("cells.dat"));
    for (std::size_t i = 1; i < lines.size(); ++i) {
      auto w = words(lines[i]);
      code[{to_int(w[1]), to_int(w[2])}] = to_int(w[9]);
    }
    return code;
  }

  static TempDir* dir_;
  static int status_;
  static std::string err_;
};
TempDir* ExampleStudy::dir_ = nullptr;
int ExampleStudy::status_ = -1;
std::string ExampleStudy::err_;

TEST_F(ExampleStudy, WellParameterFileNamesTheStudyAndPutsAnAugmentationWellInTheBasin) {
  auto lines = lines_of(file("wells.par"));
  // Ten single lines, seven lines of flows and three well lines.
  ASSERT_EQ(lines.size(), 10u + 7u + 3u);
  const char* names[] = {"model.wel", "cells.dat", "scenario.wel", "basin.wel", "counts.txt"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(words(lines[i])[0], names[i]);
  EXPECT_EQ(words(lines[5])[0], "12");
  EXPECT_EQ(words(lines[6])[0], "3");
  EXPECT_EQ(words(lines[7])[0], "1970");
  EXPECT_EQ(words(lines[7])[1], "0.5");
  EXPECT_EQ(words(lines[8])[0], "3");
  EXPECT_EQ(lines[9].substr(0, 23), "0 0 0 0 1 1 1 1 1 0 0 0");
  // Every word in front of "augmentation" must be a number and is counted. The `break` leaves only
  // the current line, so the count runs on over all seven lines.
  int flows = 0;
  for (int i = 10; i < 17; ++i) {
    auto w = words(lines[i]);
    for (const auto& v : w) {
      if (v == "augmentation") break;
      to_double(v);
      ++flows;
    }
  }
  EXPECT_EQ(flows, 69);
  auto code = basin_codes();
  int in_basin = 0;
  for (int i = 17; i < 20; ++i) {
    auto w = words(lines[i]);
    int row = to_int(w[1]), col = to_int(w[2]);
    EXPECT_TRUE(row >= 1 && row <= 180 && col >= 1 && col <= 335) << lines[i];
    // `code[...]` gives 0 for a cell that is not in the map, so such a cell is not counted as one
    // of the basin.
    if (code[{row, col}] == 50) ++in_basin;
  }
  EXPECT_GE(in_basin, 1);
}

TEST_F(ExampleStudy, CellFileNamesEveryCellOnceWithTwentyFiveValues) {
  auto lines = lines_of(file("cells.dat"));
  // One header line and 180 x 335 = 60300 records.
  ASSERT_EQ(lines.size(), 1u + 60300u);
  std::set<std::pair<int, int>> seen;
  bool shuffled = false;
  std::map<int, int> flags_on;  // field number -> cells with 1
  for (std::size_t i = 1; i < lines.size(); ++i) {
    auto w = words(lines[i]);
    ASSERT_EQ(w.size(), 25u) << lines[i];
    int row = to_int(w[1]), col = to_int(w[2]);
    ASSERT_TRUE(row >= 1 && row <= 180 && col >= 1 && col <= 335);
    seen.insert({row, col});
    // In an unshuffled file field 1 would rise by one from record to record; a single break in
    // that sequence is enough.
    if (i > 1 && to_int(w[0]) != to_int(words(lines[i - 1])[0]) + 1) shuffled = true;
    EXPECT_LE(w[3].size(), 7u);
    for (int f : {4, 5, 6}) to_double(w[f]);
    for (int f = 7; f < 25; ++f) {
      int v = to_int(w[f]);
      // Keys count fields from 1 while `w` counts from 0, so `w[8]` is counted under field 9.
      if (v == 1) ++flags_on[f + 1];
    }
  }
  // With 60300 records, all inside the grid, 60300 different pairs mean that no cell is missing
  // and none is named twice.
  EXPECT_EQ(seen.size(), 60300u);
  EXPECT_TRUE(shuffled);
  // The district flag, the shield and every zone flag of rules 3 to 11 are used.
  for (int field : {9, 12, 15, 16, 17, 18, 21, 22, 23, 24, 25}) EXPECT_GT(flags_on[field], 0) << field;
}

TEST_F(ExampleStudy, ModelWellListHasItsHeadAndEveryStressPeriod) {
  auto lines = lines_of(file("model.wel"));
  // Four head lines come first, then twelve lines of four values; the periods start at index 16.
  std::size_t at = 4 + 12;
  for (std::size_t i = 4; i < at; ++i) ASSERT_EQ(words(lines[i]).size(), 4u) << lines[i];
  int zero_or_less = 0, positive = 0, negative = 0, zero_rates = 0;
  // Period 1 is December 1939 and each later month adds one, so December 2007 is 1 + 68 x 12 =
  // 817. The list covers them all, although this study's output years are only 1939 and 1940.
  for (int p = 1; p <= 817; ++p) {
    ASSERT_LT(at, lines.size());
    auto count = words(lines[at++]);
    ASSERT_GE(count.size(), 2u) << "count line of period " << p << " needs a text value";
    int n = to_int(count[0]);
    // A count of zero or less has no well lines behind it: the loop below does not run, and the
    // period's "WELLP" line follows at once.
    if (n <= 0) ++zero_or_less;
    else EXPECT_EQ(n, kWells);
    for (int k = 0; k < n; ++k) {
      auto w = words(lines[at++]);
      ASSERT_EQ(w.size(), 4u);
      int row = to_int(w[1]), col = to_int(w[2]);
      ASSERT_TRUE(row >= 1 && row <= 180 && col >= 1 && col <= 335) << lines[at - 1];
      // The conditional below yields one of the three counters itself, not a copy, and that
      // counter is raised.
      double q = to_double(w[3]);
      (q > 0 ? positive : q < 0 ? negative : zero_rates)++;
    }
    EXPECT_EQ(lines[at++], "WELLP");
  }
  // `at` has moved only by the counts read from the file, so ending exactly at the last line shows
  // that the counts and the lines agree.
  EXPECT_EQ(at, lines.size());
  EXPECT_GT(zero_or_less, 0);
  EXPECT_GT(positive, 0);
  EXPECT_GT(negative, 0);
  EXPECT_GT(zero_rates, 0);
}

TEST_F(ExampleStudy, StreamFilesFitEachOther) {
  auto par = lines_of(file("streams.par"));
  ASSERT_EQ(par.size(), 7u + 7u + 1u);
  EXPECT_EQ(words(par[3])[0], std::to_string(kReaches));
  EXPECT_EQ(words(par[3])[1], "817");
  // The last parameter line starts with a block number. It is compared below with the number of
  // blocks each period has.
  int segaug = to_int(words(par.back())[0]);
  EXPECT_TRUE(segaug >= 1 && segaug <= kBlocks);

  auto names = lines_of(file("names.txt"));
  ASSERT_EQ(names.size(), 1u + kReaches);
  bool blank_inside = false;
  for (std::size_t i = 1; i < names.size(); ++i)
    blank_inside |= names[i].find(' ') != std::string::npos;
  EXPECT_TRUE(blank_inside);

  auto sfr = lines_of(file("model.sfr"));
  ASSERT_GT(sfr.size(), 3u + kReaches);
  auto item1 = words(sfr[2]);
  EXPECT_EQ(to_int(item1[0]), kReaches);
  EXPECT_EQ(to_int(item1[1]), kBlocks);
  for (int k = 0; k < kReaches; ++k) {
    auto w = words(sfr[3 + static_cast<std::size_t>(k)]);
    int row = to_int(w[1]), col = to_int(w[2]);
    ASSERT_TRUE(row >= 1 && row <= 180 && col >= 1 && col <= 335) << sfr[3 + k];
    to_double(w[5]);
  }
  // Two lines and the item 1 line come before the reaches, so the periods start after 3 + 150
  // lines.
  std::size_t at = 3 + kReaches;
  int augmented_blocks = 0, without_blocks = 0, with_iprior = 0;
  for (int p = 1; p <= 817; ++p) {
    ASSERT_LT(at, sfr.size());
    auto item5 = words(sfr[at++]);
    int itmp = to_int(item5[0]);
    if (itmp <= 0) ++without_blocks;
    // Blocks of a period are numbered 1 to `itmp`, so block `segaug` is there exactly when `itmp`
    // reaches it.
    if (itmp >= segaug) ++augmented_blocks;
    for (int k = 1; k <= itmp; ++k) {
      auto a = words(sfr[at++]);
      EXPECT_EQ(to_int(a[0]), k);
      int iupseg = to_int(a[3]);
      // A block with an upstream segment carries one more integer at index 4, which moves its four
      // reals from indexes 4 to 7 to indexes 5 to 8.
      std::size_t reals = iupseg > 0 ? 5 : 4;
      if (iupseg > 0) ++with_iprior, to_int(a[4]);
      for (std::size_t v = reals; v < reals + 4; ++v) to_double(a[v]);
      for (int line = 0; line < 2; ++line) {
        auto b = words(sfr[at++]);
        ASSERT_GE(b.size(), 5u);
        for (int v = 0; v < 5; ++v) to_double(b[static_cast<std::size_t>(v)]);
      }
    }
  }
  EXPECT_EQ(at, sfr.size());
  EXPECT_GT(without_blocks, 0);
  EXPECT_GT(with_iprior, 0);
  // At most 16 of the 817 periods may lack the block `segaug`.
  EXPECT_GT(augmented_blocks, 800);
}

// Reads a file of binary model records: each record's data and its frame count.
std::vector<std::pair<std::string, int>> records_of(const std::string& data) {
  // Data that breaks off inside a frame gives an empty list, which the caller's check of the
  // record count then reports.
  std::vector<std::pair<std::string, int>> out;
  std::size_t at = 0;
  auto i32 = [&](std::size_t p) {
    std::uint32_t u = 0;
    // Built byte by byte, the value does not depend on the host's byte order. The cast to unsigned
    // char keeps bytes of 0x80 and above from being sign-extended into the higher bits.
    for (int i = 0; i < 4; ++i) u |= std::uint32_t{static_cast<unsigned char>(data[p + i])} << (8 * i);
    return static_cast<std::int32_t>(u);
  };
  while (at < data.size()) {
    std::string rec;
    int frames = 0;
    // A negative leading length says that the record goes on in the next frame. Lengths -5 and 3
    // make one record of 8 bytes with a frame count of 2.
    for (;;) {
      if (at + 4 > data.size()) return {};
      std::int32_t len = i32(at);
      // Widened before the sign is changed, because the lowest 32-bit value has no positive
      // counterpart in 32 bits.
      std::size_t n = static_cast<std::size_t>(len < 0 ? -static_cast<std::int64_t>(len) : len);
      if (at + 8 + n > data.size()) return {};
      rec += data.substr(at + 4, n);
      // The 8 covers the lengths before and after the data; only the leading one is read here.
      at += 8 + n;
      ++frames;
      if (len >= 0) break;
    }
    out.push_back({rec, frames});
  }
  return out;
}

TEST_F(ExampleStudy, BinaryFilesHoldTheRecordPairsOfEveryTimeStep) {
  // Three steps for December 1939 and 12 x 3 for 1940.
  const int steps = 3 + 36;
  struct Expect {
    const char* name;
    int pairs;
    std::size_t header;
    std::vector<std::string> labels;
  };
  const Expect files[] = {
      {"case1.hds", 1, 52, {"           HEADS"}},
      {"case1.wbd", 1, 36, {"           WELLS"}},
      {"case1.rbd", 1, 36, {"        RECHARGE"}},
      {"case1.ebd", 1, 36, {"              ET"}},
      {"case1.cbb", 4, 36,
       {"         STORAGE", "   CONSTANT HEAD", " FLOW RIGHT FACE", " FLOW FRONT FACE"}},
  };
  for (const Expect& e : files) {
    SCOPED_TRACE(e.name);
    auto recs = records_of(file(e.name));
    // Each pair is a header record and a data record: case1.cbb has 2 x 4 x 39 = 312 records.
    ASSERT_EQ(recs.size(), static_cast<std::size_t>(2 * e.pairs * steps));
    int split = 0;
    for (std::size_t r = 0; r < recs.size(); r += 2) {
      const std::string& h = recs[r].first;
      ASSERT_EQ(h.size(), e.header);
      // One double for each cell: 335 x 180 x 8 bytes.
      ASSERT_EQ(recs[r + 1].first.size(), 482400u);
      split += (recs[r].second > 1) + (recs[r + 1].second > 1);
      // `r / 2` numbers the pairs. In case1.cbb, `r` = 10 is pair 5, which gives step 1 and the
      // second label, and so `kstp` 2 and `kper` 1.
      int step = static_cast<int>(r / 2) / e.pairs;
      std::int32_t kstp, kper, ncol, nrow, nlay;
      // memcpy reads at any alignment and takes the bytes in the host's order, so these checks
      // need a little-endian host.
      std::memcpy(&kstp, h.data(), 4);
      std::memcpy(&kper, h.data() + 4, 4);
      // The 52-byte header has two doubles between the two leading integers and the text: 4 + 4 +
      // 8 + 8 = 24. The 16 characters and three integers that follow are the same in both headers.
      std::size_t text = e.header == 52 ? 24 : 8;
      std::memcpy(&ncol, h.data() + text + 16, 4);
      std::memcpy(&nrow, h.data() + text + 20, 4);
      std::memcpy(&nlay, h.data() + text + 24, 4);
      EXPECT_EQ(kstp, step % 3 + 1);
      EXPECT_EQ(kper, step / 3 + 1);  // December 1939 is period 1, January 1940 period 2
      EXPECT_EQ(h.substr(text, 16), e.labels[(r / 2) % static_cast<std::size_t>(e.pairs)]);
      EXPECT_EQ(ncol, 335);
      EXPECT_EQ(nrow, 180);
      EXPECT_EQ(nlay, 1);
      if (e.header == 52) {
        double pertim, totim;
        std::memcpy(&pertim, h.data() + 8, 8);
        std::memcpy(&totim, h.data() + 16, 8);
        // A period of 30.4375 days has three equal steps. Step 4 is the second step of period 2:
        // `pertim` is two thirds of a period, about 20.29, and `totim` five thirds, about 50.73.
        EXPECT_DOUBLE_EQ(pertim, (step % 3 + 1) * 30.4375 / 3);
        EXPECT_DOUBLE_EQ(totim, (step + 1) * 30.4375 / 3);
      }
    }
    // At least one record in each file must span several frames, so that the files exercise their
    // reader's joining of frames.
    EXPECT_GT(split, 0);
  }
}

TEST_F(ExampleStudy, ListingHasEightHeaderLinesAndEveryReachPerStep) {
  auto lines = lines_of(file("case1.sbd"), true);
  // The listing has 5705 reach lines per step, whatever `--reaches` says; this study asked for
  // 150.
  ASSERT_EQ(lines.size(), 39u * (8 + 5705));
  for (std::size_t step = 0; step < 39; ++step) {
    std::size_t at = step * (8 + 5705);
    EXPECT_EQ(lines[at + 3].substr(0, 26), " STREAM LISTING     PERIOD");
    // The first step is checked line by line. Later steps are sampled at every 611th reach, ten
    // lines each, to keep the test short.
    for (std::size_t k = 0; k < 5705; k += step == 0 ? 1 : 611) {
      const std::string& l = lines[at + 8 + k];
      ASSERT_EQ(l.size(), 155u) << l;
      auto w = words(l);
      ASSERT_EQ(w.size(), 16u);
      int row = to_int(w[1]), col = to_int(w[2]);
      ASSERT_TRUE(row >= 1 && row <= 180 && col >= 1 && col <= 335);
      for (std::size_t v = 5; v < 16; ++v) to_double(w[v]);
    }
  }
}

TEST_F(ExampleStudy, ZoneMaskAndResultsParameters) {
  auto zones = lines_of(file("zones.dat"));
  // One line for each row, one character for each column.
  ASSERT_EQ(zones.size(), 180u);
  std::set<char> codes;
  for (const auto& z : zones) {
    ASSERT_EQ(z.size(), 335u);
    codes.insert(z.begin(), z.end());
  }
  EXPECT_TRUE(codes.count('0') && codes.count('1') && codes.count('2') && codes.count('9'));

  auto par = lines_of(file("results.par"));
  ASSERT_EQ(par.size(), 5u + kPoints);
  EXPECT_EQ(par[0], "case1");
  EXPECT_EQ(par[1], "BUDGET");
  EXPECT_EQ(par[2], "zones.dat");
  EXPECT_EQ(words(par[3])[0], "1939");
  EXPECT_EQ(words(par[3])[1], "1940");
  EXPECT_EQ(to_int(words(par[4])[0]), kPoints);
  std::set<std::string> types;
  for (int i = 0; i < kPoints; ++i) {
    auto w = words(par[5 + static_cast<std::size_t>(i)]);
    types.insert(w[0]);
    // An "HD" point is placed by row and column. For the other types the first number is a reach
    // of the listing, up to 5705, and the second need only be an integer.
    int a = to_int(w[2]), b = to_int(w[3]);
    if (w[0] == "HD") EXPECT_TRUE(a >= 1 && a <= 180 && b >= 1 && b <= 335);
    else EXPECT_TRUE(a >= 1 && a <= 5705);
  }
  // Four points have to be enough to show all three types.
  EXPECT_EQ(types, (std::set<std::string>{"HD", "SI", "SO"}));
}

TEST(MakeExample, SameSeedGivesSameBytesAndAnotherSeedOtherWells) {
  TempDir one, two, three;
  auto args = [](const TempDir& d, const char* seed) {
    return std::vector<std::string>{d.path().string(), "--wells", "30",  "--blocks", "6",
                                    "--reaches",       "80",      "--last-year", "1939",
                                    "--seed",          seed};
  };
  ASSERT_EQ(run_program("make_example", args(one, "11"), one.path()).status, 0);
  ASSERT_EQ(run_program("make_example", args(two, "11"), two.path()).status, 0);
  ASSERT_EQ(run_program("make_example", args(three, "12"), three.path()).status, 0);
  int files = 0;
  // Only the first directory is listed. A file that the second run did not write reads as empty,
  // and so differs from any file with content.
  for (const auto& entry : std::filesystem::directory_iterator(one.path())) {
    auto name = entry.path().filename();
    EXPECT_EQ(read_file(one / name), read_file(two / name)) << name;
    ++files;
  }
  // Six files of the wells and streams parts, six named case1, then zones.dat and results.par.
  // Without the count, a run that wrote nothing would pass the loop above.
  EXPECT_EQ(files, 14);
  EXPECT_NE(read_file(one / "model.wel"), read_file(three / "model.wel"));
}

TEST(MakeExample, OnlyWritesThePartsAsked) {
  TempDir d;
  auto r = run_program("make_example",
                       {d.path().string(), "--only", "streams", "--only", "wells", "--wells", "5",
                        "--blocks", "3", "--reaches", "20"},
                       d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(d.path()))
    names.insert(entry.path().filename().string());
  // Comparing whole sets also catches a file of a part that was not asked for.
  EXPECT_EQ(names, (std::set<std::string>{"wells.par", "cells.dat", "model.wel", "streams.par",
                                          "names.txt", "model.sfr"}));
}

TEST(MakeExample, RefusesOptionsThatWouldGiveInvalidFiles) {
  TempDir d;
  // The first two rows name no directory. Most of the others break one rule each, several by a
  // single step past the limit, such as 5706 reaches where the listing has 5705.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--wells", "5"},
      {"out", "--wells", "0"},
      {"out", "--wells", "99998"},
      {"out", "--reaches", "5706"},
      {"out", "--points", "21"},
      {"out", "--first-year", "1938"},
      {"out", "--last-year", "2008"},
      {"out", "--first-year", "1950", "--last-year", "1949"},
      {"out", "--only", "everything"},
      {"out", "--blocks", "12x"},
      {"out", "--colour", "blue"},
      {"out", "--seed"},
  };
  for (const auto& args : bad) {
    auto r = run_program("make_example", args, d.path());
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_NE(r.err.find("usage: make_example"), std::string::npos) << shown;
  }
  // The rows name "out" relative to the working directory, so this shows that options are refused
  // before anything is created.
  EXPECT_FALSE(std::filesystem::exists(d / "out"));
}

// The listing's E fields are made without an exact conversion; they must still
// show the digits an exact conversion shows.
TEST(ExampleOutput, ScientificFieldsMatchAnExactConversion) {
  example::MemoryText fast, exact;
  // Appends the same number to both texts, one line each; they are compared once at the end.
  auto both = [&](double v, int decimals) {
    fast.sci(v, decimals, 14);
    fast.eol();
    char tmp[64];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::scientific, decimals);
    std::string s(tmp, r.ptr);
    for (auto& c : s)
      if (c == 'e') c = 'E';
    // Right-aligns in 14 characters, as the width given to `sci` does: "1.000E+00" has 9 and gets
    // 5 blanks.
    exact.blanks(14 - static_cast<int>(s.size()));
    exact.put(s);
    exact.eol();
  };
  // Several values sit at a carry. With three decimals 99999.5 rounds up to 1.000E+05, so the
  // exponent changes too; with five it stays 9.99995E+04.
  for (double v : {0.0, 1.0, -1.0, 9.99995, 9.99994, 99999.5, 0.000123, 1.0e-30, 4.2235e6,
                   -2.5e20, 123456789.0, 1.0e37, 5e-38})
    for (int d = 3; d <= 5; ++d) both(v, d);
  example::Rng rng(3, example::Stream::results);
  for (int i = 0; i < 200000; ++i) {
    double v = rng.uniform(1, 10);
    int decade = rng.between(-30, 30);
    // Scaling one decade at a time spreads the magnitudes from about 1e-30 to 1e31.
    for (int k = 0; k < (decade < 0 ? -decade : decade); ++k) v = decade < 0 ? v / 10 : v * 10;
    both(rng.chance(0.5) ? v : -v, rng.between(3, 5));
  }
  EXPECT_EQ(std::string(fast.data(), fast.size()), std::string(exact.data(), exact.size()));
  // Kept out of the comparison because the exact conversion would write the sign of a negative
  // zero. The field must show none, and without a width it is not padded.
  fast.clear();
  fast.sci(-0.0, 3);
  EXPECT_EQ(std::string(fast.data(), fast.size()), "0.000E+00");
}

TEST(ExampleOutput, TimeStepsCountTheModelsPeriodsAndDays) {
  example::Plan plan;
  plan.first_year = 1940;
  plan.last_year = 2007;
  auto steps = example::output_steps(plan);
  // 68 years of 12 months with three steps each.
  ASSERT_EQ(steps.size(), 68u * 36u);
  EXPECT_EQ(steps.front().kper, 2);
  EXPECT_EQ(steps.front().month, 1);
  EXPECT_EQ(steps.back().kper, 817);
  EXPECT_EQ(steps.back().kstp, 3);
  // Time is counted from the start of December 1939, not from the plan's first year, so the last
  // step ends after all 817 periods.
  EXPECT_DOUBLE_EQ(steps.back().totim, 817 * 30.4375);
  plan.first_year = plan.last_year = 1939;
  steps = example::output_steps(plan);
  // Of 1939 only December belongs to the model: one period, three steps.
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[2].kper, 1);
  EXPECT_DOUBLE_EQ(steps[2].pertim, 30.4375);
}

}  // namespace

namespace {

// The one random generator of the project: draws stay within any range of ints,
// the widest included, and reach both ends of a narrow one.
TEST(Random, BetweenStaysWithinAnyRangeOfInts) {
  example::Rng rng(17, example::Stream::fixtures);
  // One single value, one narrow range, and three whose width does not fit in an int.
  struct Range {
    int lo, hi;
  } ranges[] = {{5, 5}, {-3, 3}, {INT_MIN, INT_MAX}, {INT_MIN, 0}, {-1, INT_MAX}};
  for (const Range& r : ranges) {
    bool low = false, high = false;
    for (int i = 0; i < 20000; ++i) {
      const int v = rng.between(r.lo, r.hi);
      ASSERT_GE(v, r.lo);
      ASSERT_LE(v, r.hi);
      low |= v == r.lo;
      high |= v == r.hi;
    }
    // The width is taken in long long, since `hi - lo` overflows an int for the wide ranges. Only
    // narrow ranges must show both ends: 20000 draws over 7 values will practically always meet
    // them, while draws over billions will not.
    if (static_cast<long long>(r.hi) - r.lo < 10) {
      EXPECT_TRUE(low && high) << r.lo << " " << r.hi;
    }
  }
}

}  // namespace
