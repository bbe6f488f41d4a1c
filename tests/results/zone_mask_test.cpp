// The zone mask: one-digit zone codes, one line per row, read into ibound.

#include "results/zone_mask.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "results/statements.h"
#include "tests/results/results_case.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace results_testing;
using testing_support::TempDir;
using testing_support::write_file;

// Reads `mask` as zones.dat and gives ibound row by row (335 codes a row).
std::vector<std::vector<int>> read_mask(const std::string& mask) {
  TempDir dir;
  write_file(dir / "results.par", "");
  write_file(dir / "zones.dat", mask);
  std::vector<std::vector<int>> rows;
  auto c = run_in_process(dir, "Pelmark", [&](common::ProgramFrame& frame) {
    auto ibound = std::make_unique<common::Grid<std::int32_t>>("ibound");
    ibound->fill(-1);
    results::read_zone_mask(frame, common::Text<80>("zones.dat"), *ibound);
    EXPECT_FALSE(frame.connected(results::kMaskUnit));
    for (int r = 1; r <= 180; ++r) {
      rows.emplace_back();
      for (int col = 1; col <= 335; ++col) rows.back().push_back((*ibound)(col, r));
    }
  });
  EXPECT_EQ(c.status, 0) << c.err;
  return rows;
}

// An expected row: the digits from column 1 on, then zeros up to column 335. codes("2222") is four
// 2s and 331 zeros.
std::vector<int> codes(std::string_view digits) {
  std::vector<int> v;
  for (char ch : digits) v.push_back(ch - '0');
  v.resize(335, 0);
  return v;
}

TEST(ZoneMask, LinesGiveTheCodesOfTheirRow) {
  std::string mask;
  mask += "0123456789\n";                                    // short: the rest is zone 0
  mask += std::string(335, '1') + std::string(65, '7') + "\n";  // long: beyond 335 ignored
  mask += "1 1,1\n";                                         // blank and comma are 0
  mask += "\n";                                              // empty: all 0
  mask += "2222\r\n";                                        // CR LF line end
  mask += ",9\n";                                            // the comma is a field of its own
  mask += std::string(335, '4') + "45\r" + "5\r";             // lone CRs end rows 7 and 8
  for (int r = 9; r <= 180; ++r) mask += std::string(335, '3') + "\n";
  mask += "not a zone line at all\n";                        // line 181 is never read
  auto rows = read_mask(mask);
  ASSERT_EQ(rows.size(), 180u);
  EXPECT_EQ(rows[0], codes("0123456789"));
  EXPECT_EQ(rows[1], std::vector<int>(335, 1));
  EXPECT_EQ(rows[2], codes("10101"));
  EXPECT_EQ(rows[3], std::vector<int>(335, 0));
  EXPECT_EQ(rows[4], codes("2222"));
  EXPECT_EQ(rows[5], codes("09"));
  EXPECT_EQ(rows[6], std::vector<int>(335, 4));
  EXPECT_EQ(rows[7], codes("5"));
  EXPECT_EQ(rows[8], std::vector<int>(335, 3));
  EXPECT_EQ(rows[179], std::vector<int>(335, 3));
}

TEST(ZoneMask, BadCharactersAndMissingRowsFault) {
  const std::string good_row = std::string(335, '1') + "\n";
  auto mask_with_row7 = [&](const std::string& row7) {
    std::string m;
    for (int r = 1; r <= 180; ++r) m += r == 7 ? row7 + "\n" : good_row;
    return m;
  };
  struct Case {
    std::string name;
    std::string mask;
    std::string cause;
  };
  const std::string bad = "Bad value during integer read";
  std::string short_mask;
  for (int r = 1; r <= 179; ++r) short_mask += good_row;
  for (const Case& c : std::vector<Case>{
           {"minus", mask_with_row7("1111-1"), bad},
           {"tab", mask_with_row7("\t111"), bad},
           {"plus", mask_with_row7("+"), bad},
           {"letter", mask_with_row7("11a"), bad},
           {"point", mask_with_row7("1.1"), bad},
           {"179 lines", short_mask, "End of file"},
           {"missing mask", "", "End of file"},
       }) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Parameters p;
    p.budget = "BUDGET";
    p.years = "1940 1939";
    write_file(dir / "results.par", p.text());
    if (c.name != "missing mask") write_file(dir / "zones.dat", c.mask);
    auto r = run("Pelmark", dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, fault_report("Pelmark", results::stmt::kReadMaskRow, 22, "zones.dat", c.cause));
    // The fault comes before the summary is named or opened.
    EXPECT_EQ(r.out, console_start(p) + years_echo(1940, 1939));
    EXPECT_FALSE(std::filesystem::exists(dir / "case1.bgt"));
    EXPECT_TRUE(std::filesystem::exists(dir / "zones.dat"));
  }
}

// After a row's 335 codes its line ends at a lone CR too, and the next row starts
// right after it: here and where the channel's first block of 256 KiB ends.
TEST(ZoneMask, LoneCarriageReturnEndsTheLineAfterItsCodes) {
  constexpr std::size_t kBlock = 256 * 1024;
  const std::string ones(335, '1');
  auto good_rows = [](int n) {
    std::string m;
    for (int r = 0; r < n; ++r) m += std::string(335, '2') + "\n";
    return m;
  };
  // Row 1 with surplus characters that put its line end at offset `cr`.
  auto row1_to = [&](std::size_t cr) { return ones + std::string(cr - ones.size(), 'x'); };
  struct Case {
    std::string name;
    std::string mask;
    bool bad;  // "Bad value during integer read" for row 2; else the run ends normally
  };
  const Case cases[] = {
      {"row 2 starts with a minus", ones + "xyz\r-\n" + good_rows(179), true},
      {"lone CR last in the first block", row1_to(kBlock - 1) + "\r-\n" + good_rows(179), true},
      {"lone CR first in the second block", row1_to(kBlock) + "\r-\n" + good_rows(179), true},
      {"CR LF split by the block end is one line end", row1_to(kBlock - 1) + "\r\n" + good_rows(179), false},
      {"lone CR last in the block, then a good row", row1_to(kBlock - 1) + "\r" + good_rows(179), false},
      {"180 rows in 179 lines", ones + "xyz\r" + good_rows(179), false},
  };
  for (const char* program : {"Pelmark", "Pelvarro"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program) + ": " + c.name);
      TempDir dir;
      Parameters p;
      p.years = "1940 1939";
      write_file(dir / "results.par", p.text());
      write_file(dir / "zones.dat", c.mask);
      auto r = run(program, dir);
      const std::string console = console_start(p) + years_echo(1940, 1939);
      if (c.bad) {
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, fault_report(program, results::stmt::kReadMaskRow, 22, "zones.dat",
                                      "Bad value during integer read"));
        EXPECT_EQ(r.out, console);
        EXPECT_FALSE(std::filesystem::exists(dir / "case1.bgt"));
      } else {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, console + " write flow budget summary to case1.bgt\r\n");
      }
    }
  }
}

}  // namespace
