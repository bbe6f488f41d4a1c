#pragma once
// Builders of small well studies for the tests: the parameter file, a complete
// grid-cell attribute file with a few named cells, and a model well list whose
// 817 periods are quiet except those a test spells out; and the records the
// outputs are expected to hold.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/program_frame.h"
#include "tests/support/in_process.h"
#include "tests/support/program_runner.h"

namespace well_study {

// The kept fields of one cell record; everything else in the record is filler.
struct CellValues {
  std::int32_t inrx47 = 0;
  std::int32_t tzobsn = 0;
  std::int32_t vdblzelo = 0;
  std::int32_t vddist = 0;
  std::int32_t ialluv = 0;
  std::int32_t qebsol1 = 0;
  std::int32_t qebsol2 = 0;
  std::int32_t sfr_kq1 = 0;
  std::int32_t sfr_kq2 = 0;
  std::int32_t sfr_kq3 = 0;
  std::int32_t fosk_1mi = 0;
  std::int32_t fosk_2mi = 0;
};

// One cell record of 25 values on one line (no line end).
std::string cell_record(int column, int row, const CellValues& v);

// A header line and 60,300 records naming every cell once, row 1 first; the
// cells in `named` (keyed by column, row) carry their values, all others zeros.
std::string cell_file(const std::map<std::pair<int, int>, CellValues>& named = {});

struct AugWell {
  int layer, row, column;
  double fraction;
};

// The parameter file; text() writes it one record per line.
struct Parameters {
  std::string model_well_list = "model.wel";
  std::string cell_file = "cells.dat";
  std::string scenario_list = "scenario.wel";
  std::string basin_list = "basin.wel";
  std::string count_file = "counts.txt";
  int mxwell = 0;
  int iscen = 0;
  std::string scenario_name = "base";
  int iyrstart = 1970;
  std::string frac = "0.5";
  int naug = 0;
  std::array<int, 12> monaug{};
  std::map<int, std::string> augflow;  // year -> flow text; other years 0
  std::vector<AugWell> wells;
  std::string text() const;
};

struct Period {
  std::string count_line;
  std::vector<std::string> wells;
  std::string trailing = "end";
};

// The model well list: 4 header lines, the leading block and 817 periods; a
// period that `periods` does not name has the count line "0 none".
struct WellList {
  std::array<std::string, 4> headers{"header one", "header two", "header three", "header four"};
  std::vector<std::string> leading;
  std::map<int, Period> periods;  // by stress-period number
  std::string text() const;
};

// Stress-period number of a month of a year (December 1939 is 1).
int period_of(int year, int month);
// The month/year label of a period.
std::string label_of(int isp);

// The expected records, without their line ends.
std::string period_header(const std::string& count5, const std::string& text, int isp);
std::string trailing_record(const std::string& text);

// Writes p.par, cells.dat and model.wel into `dir`.
void write_study(const std::filesystem::path& dir, const Parameters& p, const std::string& cells,
                 const WellList& wells);

// One period of an expected well list; a period not named is the quiet one
// (count 0, the text "none", no records, the trailing line "end").
struct ExpectedPeriod {
  std::string count5 = "    0";
  std::string text = "none";
  std::vector<std::string> records;
  std::string trailing = "end";
};

// The expected scenario well list (`head`: its header and leading records), or,
// with `basin`, the basin well list (no head, no trailing lines), up to period
// `last`; with CR LF.
std::string expected_list(const std::vector<std::string>& head,
                          const std::map<int, ExpectedPeriod>& periods, bool basin = false,
                          int last = 817);
// The expected count file: "    0    0    0" for every period not named.
std::string expected_counts(const std::map<int, std::string>& records, int last = 817);
// The four default header lines as written.
std::vector<std::string> default_head();

// A fault report as the runner writes it: the location line of `statement` in
// `program`, with `channel` (" (unit = U, file = 'NAME')") for a fault on a file,
// then the line of the cause.
std::string fault(int statement, std::string_view channel, std::string_view cause,
                  std::string_view program = "Ostrelly");

// Runs `body` in-process as a program frame would, inside `dir`, with the console
// and the error stream captured; p.par (or `args`) is the parameter file.
using Captured = testing_support::Captured;
Captured run_in_process(const std::filesystem::path& dir,
                        const std::function<void(common::ProgramFrame&)>& body,
                        const std::vector<std::string>& args = {"p.par"});

}  // namespace well_study
