/*
 * Checks how a cell attribute file is loaded: which fields are kept, which record of a cell wins,
 * how freely a record may be laid out, and what each fault reports. Tests start from a full set of
 * 60,300 record lines, replace some by position, join them under a header line and load the text
 * inside the test process. The loader wants all the records, so a test that needs a special record
 * overwrites a line instead of adding one. The twelve kept values of a cell travel as one array,
 * whose order the helpers share.
 */
#include "wells/cell_attributes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"
#include "tests/wells/well_study.h"
#include "tools/example_random.h"
#include "wells/statements.h"

using namespace wells;
using testing_support::TempDir;
using testing_support::write_file;
using well_study::cell_record;
using well_study::CellValues;
using well_study::fault;

namespace {

// After a faulted load `cells` stays null, so tests assert a zero status before they look at a
// cell.
struct Loaded {
  well_study::Captured run;
  std::unique_ptr<const CellAttributes> cells;  // set when the load ends normally
  bool channel_closed = false;
};

// The empty p.par is there for the run's start, which reports opening it on the console. The
// attribute file is named with trailing blanks, so the load also shows that they do not matter.
Loaded load(const std::string& text) {
  TempDir dir;
  write_file(dir / "p.par", "");
  write_file(dir / "cells.dat", text);
  Loaded l;
  l.run = well_study::run_in_process(dir.path(), [&](common::ProgramFrame& f) {
    l.cells = load_cell_attributes(f, "cells.dat   ");
    // Asked inside the run, right after the load, while the frame still exists.
    l.channel_closed = !f.connected(1);
  });
  return l;
}

// This order is the one `values_from` and `distinct` use; a change here has to be made there too.
std::array<std::int32_t, 12> kept_of(const CellAttributes& c, int col, int row) {
  return {c.inrx47(col, row),  c.tzobsn(col, row),  c.vdblzelo(col, row), c.vddist(col, row),
          c.ialluv(col, row),  c.qebsol1(col, row), c.qebsol2(col, row),  c.sfr_kq1(col, row),
          c.sfr_kq2(col, row), c.sfr_kq3(col, row), c.fosk_1mi(col, row), c.fosk_2mi(col, row)};
}

CellValues values_from(std::array<std::int32_t, 12> k) {
  return {k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8], k[9], k[10], k[11]};
}

// Distinct values for every field of every cell.
std::array<std::int32_t, 12> distinct(int col, int row) {
  std::array<std::int32_t, 12> k;
  // Cell numbers run from 1 to 60300, below the 100000 between fields, so no two values are alike.
  // Cell (1, 1) has 100001 in the first field, and cell (335, 180) has 1260300 in the last.
  for (int f = 0; f < 12; ++f) k[static_cast<std::size_t>(f)] = (f + 1) * 100000 + (row - 1) * 335 + col;
  return k;
}

// The 60,300 records, row 1 first, as lines; tests replace some of them.
std::vector<std::string> all_records(bool distinct_values) {
  std::vector<std::string> lines;
  lines.reserve(60300);
  for (int row = 1; row <= 180; ++row)
    for (int col = 1; col <= 335; ++col)
      lines.push_back(cell_record(col, row, distinct_values ? values_from(distinct(col, row)) : CellValues{}));
  return lines;
}

// Position in the list from `all_records`, counted from 0: column 8 of row 3 is 2 x 335 + 8 - 1 =
// 677.
std::size_t index_of(int col, int row) { return static_cast<std::size_t>((row - 1) * 335 + col - 1); }

std::string file_of(const std::vector<std::string>& lines, const std::string& header = "header\n") {
  std::string s = header;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

TEST(CellAttributeFile, RecordsInAnyOrderFillEveryCell) {
  auto lines = all_records(true);
  // The fixed seed gives the same order on each run. As all values differ, a value stored in the
  // wrong cell or array cannot go unnoticed.
  example::Rng(20071231, example::Stream::fixtures).shuffle(lines);
  auto l = load(file_of(lines, "'a header', with more\n") + "lines after the last record are never read\n");
  ASSERT_EQ(l.run.status, 0) << l.run.err;
  EXPECT_TRUE(l.channel_closed);
  EXPECT_EQ(l.run.out, testing_support::crlf(" Open p.par\n"));
  int wrong = 0;
  for (int row = 1; row <= 180; ++row)
    for (int col = 1; col <= 335; ++col) wrong += kept_of(*l.cells, col, row) != distinct(col, row);
  EXPECT_EQ(wrong, 0);
}

TEST(CellAttributeFile, LastRecordOfACellWinsAndAnUnnamedCellKeepsZeros) {
  auto lines = all_records(true);
  const std::array<std::int32_t, 12> later{1, 50, 0, 1, 0, 1, 1, 0, 0, 1, 1, 1};
  // (8, 3) is never named: its place holds a second record for (7, 3).
  lines[index_of(8, 3)] = cell_record(7, 3, values_from(later));
  // A record that leaves row and column unchanged names the cell before it.
  lines[index_of(21, 6)] = "7,,,c 1.5 2.5 1000.0 1 4 4 0 4 0 0 4 4 4 4 0 0 4 4 4 4 4";
  // The two unnamed places keep the number of records at 60,300, so the load still ends normally.
  auto l = load(file_of(lines));
  ASSERT_EQ(l.run.status, 0) << l.run.err;
  EXPECT_EQ(kept_of(*l.cells, 7, 3), later);
  EXPECT_EQ(kept_of(*l.cells, 8, 3), (std::array<std::int32_t, 12>{}));
  // The record's empty fields 2 and 3 keep row 6 and column 20 from the record before. Its 4s
  // stand in the twelve kept fields and its zeros in fields that are not kept, so a shifted field
  // would show.
  EXPECT_EQ(kept_of(*l.cells, 20, 6), (std::array<std::int32_t, 12>{4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}));
  EXPECT_EQ(kept_of(*l.cells, 21, 6), (std::array<std::int32_t, 12>{}));
}

TEST(CellAttributeFile, RecordLayoutIsFreeWithinTheReadRules) {
  auto lines = all_records(false);
  // Split over three lines, with tabs and commas.
  lines[index_of(9, 4)] = "1\t4 9 name\n1.5 2.5\n\n1e3 1 1 50 0 0 0 0 1 1 1 1 0 0 1 1 1 1 1";
  // Extra values after field 25.
  lines[index_of(10, 4)] = "1,4,10,'a name' 1.5,2.5,1000.0,1,1,50,0,0,0,0,1,0,0,0,0,0,0,0,0,0,7 99 98";
  // A slash after field 12: an earlier record of the cell sets fields 15 to 25.
  lines[index_of(12, 5)] = cell_record(11, 5, values_from({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}));
  // Position matters: records are read in order, so this one has to stand after the 9s for cell
  // (11, 5). It replaces fields 9, 10 and 12, and the 8s behind the slash are not read.
  lines[index_of(13, 5)] = "1 5 11 c 1.5 2.5 1000.0 1 1 50 0 0/ 8 8 8 8 8 8 8 8 8 8 8";
  // ... and a cell whose only record has the slash keeps zeros there.
  lines[index_of(14, 5)] = "1 5 14 c 1.5 2.5 1000.0 1 1 50 0 1 / 8 8 8";
  auto l = load(file_of(lines));
  ASSERT_EQ(l.run.status, 0) << l.run.err;
  // Line ends only separate values here: the read goes on over the blank line until it has all 25.
  EXPECT_EQ(kept_of(*l.cells, 9, 4), (std::array<std::int32_t, 12>{1, 50, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
  // The 7 is field 25; the 99 and 98 behind it are dropped and do not start the next record.
  EXPECT_EQ(kept_of(*l.cells, 10, 4), (std::array<std::int32_t, 12>{1, 50, 0, 1, 0, 0, 0, 0, 0, 0, 0, 7}));
  EXPECT_EQ(kept_of(*l.cells, 11, 5), (std::array<std::int32_t, 12>{1, 50, 0, 9, 9, 9, 9, 9, 9, 9, 9, 9}));
  EXPECT_EQ(kept_of(*l.cells, 14, 5), (std::array<std::int32_t, 12>{1, 50, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Every fault of the records names the record read. A cell outside the grid is
// checked before field 7: the fault names `surfelev`, the field read next, and
// the fields after the cell are not looked at.
TEST(CellAttributeFile, FaultsOfTheRecords) {
  using Lines = std::vector<std::string>;
  using Edit = std::function<void(Lines&)>;
  // The position and the record are captured by value, because the edit runs long after this call
  // has returned.
  const auto replace = [](std::size_t at, std::string record) -> Edit {
    return [at, record](Lines& lines) { lines[at] = record; };
  };
  const std::string cells_file = " (unit = 1, file = 'cells.dat')";
  // A fault of the cell's place reports no unit or file, while a fault of reading a field does;
  // hence two helpers for the expected text.
  const auto bounds = [](std::string cause) { return fault(stmt::kReadCellRecord, "", cause); };
  const auto read = [&](std::string cause) { return fault(stmt::kReadCellRecord, cells_file, cause); };
  const std::size_t far = index_of(100, 100);
  const std::size_t near = index_of(5, 5);
  const struct {
    const char* what;
    Edit edit;
    std::string err;
    // Rows that leave this out get a normal header line.
    std::string header = "header\n";
  } table[] = {
      {"row 0", replace(far, "1 0 400 c 1 2 3 1 1 50 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"),
       bounds("Index '0' of dimension 2 of array 'surfelev' below lower bound of 1")},
      {"row 181", replace(far, "1 181 5 c 1 2 3 1 1 50 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"),
       bounds("Index '181' of dimension 2 of array 'surfelev' above upper bound of 180")},
      {"column 336", replace(far, "1 5 336 c 1 2 3 1 1 50 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"),
       bounds("Index '336' of dimension 1 of array 'surfelev' above upper bound of 335")},
      {"column 0", replace(far, "1 5 0 c 1 2 3 1 1 50 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"),
       bounds("Index '0' of dimension 1 of array 'surfelev' below lower bound of 1")},
      {"row 0 before a malformed field 10",
       replace(far, "1 0 5 c 1 2 3 1 1 x 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"),
       bounds("Index '0' of dimension 2 of array 'surfelev' below lower bound of 1")},
      {"column 999 before a field 7 that is a lone point",
       replace(far, "1 5 999 c 1 2 . 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"),
       bounds("Index '999' of dimension 1 of array 'surfelev' above upper bound of 335")},
      {"a last record that ends after field 8: the cell's fault before the end of file",
       [](Lines& lines) { lines.back() = "1 200 5 c 1 2 3 1"; },
       bounds("Index '200' of dimension 2 of array 'surfelev' above upper bound of 180")},
      {"a first record that names no cell names none of the grid",
       [](Lines& lines) { lines.front() = "1,,, c 1 2 3 1 1 50 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"; },
       bounds("Index '0' of dimension 2 of array 'surfelev' below lower bound of 1")},
      // Malformed fields, with their field number.
      {"field 1", replace(near, "1.5 5 5 c 1 2 3 1 1 50 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"),
       read("Bad integer for item 1 in list input")},
      {"field 5", replace(near, "1 5 5 c abc 2 3 1 1 50 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"),
       read("Bad real number in item 5 of list input")},
      {"field 7", replace(near, "1 5 5 c 1 2 . 1 1 50 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"),
       read("Error during floating point read")},
      {"field 13", replace(near, "1 5 5 c 1 2 3 1 1 50 0 0 1.0 0 0 0 0 0 0 0 0 0 0 0 0"),
       read("Bad integer for item 13 in list input")},
      {"field 25", replace(near, "1 5 5 c 1 2 3 1 1 50 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2e1"),
       read("Bad integer for item 25 in list input")},
      // The file ends before the 60,300th record.
      {"one record short", [](Lines& lines) { lines.pop_back(); }, read("End of file")},
      {"a blank first line shifts the records", [](Lines&) {}, read("End of file"), "\n"},
      {"a first line of blanks and a tab", [](Lines&) {}, read("End of file"), "  \t \n"},
  };
  // The last two rows edit no record: a blank header line is passed over, the first record is
  // taken as the header, and only 60,299 records are left.
  for (const auto& row : table) {
    // Built afresh for each row, so that no edit carries over into the next.
    auto lines = all_records(false);
    row.edit(lines);
    auto l = load(file_of(lines, row.header));
    EXPECT_EQ(l.run.status, 2) << row.what;
    EXPECT_EQ(l.run.err, row.err) << row.what;
  }
}

}  // namespace
