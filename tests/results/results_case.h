#pragma once
// Fixtures for runs of Pelmark and Pelvarro: a results parameter file, a zone mask,
// a stream-reach listing and the binary model files of a case, written into a
// temporary directory, and the expected console lines they give.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/model_facts.h"
#include "common/program_frame.h"
#include "tests/support/in_process.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace results_testing {

using common::kReaches;

// Per-cell values of a fixture array: value(column, row).
using CellValues = std::function<double(int, int)>;
double zero_cell(int, int);

// The results parameter file, record by record. `points` are the point lines as
// they stand in the file; `count` is record 5 as it stands (empty: no record 5).
struct Parameters {
  std::string case_name = "case1";
  std::string budget = "BUDGET";
  std::string mask = "zones.dat";
  std::string years = "1939 1939";
  std::string count;
  std::vector<std::string> points;

  std::string text() const;
};

// A zone mask of 180 lines of 335 codes: code(column, row).
std::string zone_mask(const std::function<int(int, int)>& code);
// Every cell zone 0, except the cells listed as zone 1.
std::string zone_mask_with_zone1(const std::vector<std::pair<int, int>>& cells);
// Every cell zone 0.
const std::string& zero_mask();

// Writes the parameter file as "results.par" and zero_mask() as "zones.dat".
void write_case(const testing_support::TempDir& dir, const Parameters& p);

// One reach line of 16 values, the five discarded values 0.
struct Reach {
  int lay = 1, row = 1, col = 1, seg = 1, rch = 1;
  double fis = 0, fta = 0, fos = 0, ovrnf = 0, precip = 0, set = 0;
  std::string line() const;
};

// One time step of the listing: 8 header lines (the first one names the step)
// then 5705 reach lines.
std::string listing_step(std::string_view title, const std::function<std::string(int)>& reach_line);
// The same step with every reach line "1 1 1 1 1" and zeros.
std::string plain_listing_step(std::string_view title);
// The 8 header lines that listing_step writes for a title.
std::vector<std::string> listing_header_lines(std::string_view title);

// Terms of one step of the budget files; each budget header takes its kstp and
// kper, and the text label of its term.
struct BudgetStep {
  std::int32_t kstp = 1;
  std::int32_t kper = 1;
  CellValues well = zero_cell, rech = zero_cell, et = zero_cell, storage = zero_cell,
             ch = zero_cell, rtface = zero_cell, ftface = zero_cell;
  // KSTP of the flow-front-face header when it differs from kstp (-1: the same).
  std::int32_t front_face_kstp = -1;
};

// The binary model files of a case, built step by step.
struct ModelOutput {
  std::string hds, wbd, rbd, ebd, cbb;
  void add_budget_step(const BudgetStep& step);
  void add_head_step(std::int32_t kstp, std::int32_t kper, double pertim, double totim,
                     const CellValues& heads = zero_cell);
  // Writes the files that hold something, named after the case.
  void write(const std::filesystem::path& dir, std::string_view case_name) const;
};

// The budget echo line of one budget header (without its record end).
std::string budget_echo(std::int32_t kstp, std::int32_t kper, std::string_view text, int istp,
                        int imo, int iyr);
// The seven budget echo lines of a step whose headers all carry kstp and kper.
std::string budget_echoes(std::int32_t kstp, std::int32_t kper, int istp, int imo, int iyr);

// Console lines of the start-up and the parameters, each followed by CR LF.
std::string console_start(const Parameters& p, std::string_view parameter_file = "results.par");

// The console line that echoes the first and last year, with its CR LF.
std::string years_echo(long first, long last);

// A point's echo line with its CR LF: "hydrograph ", the point's number, its type,
// its three integers (layer, row and column, or layer, reach-table row and reach)
// and its label.
std::string point_echo(int i, std::string_view type, int lay, int a, int b, std::string_view label);

// An integer right-aligned in 11 columns, as free-format writing gives it.
std::string int11(long v);
// A text cut or blank-padded to n characters.
std::string padded(std::string_view s, std::size_t n);

// The two lines of a fault report: "At line N of file PROGRAM", for a fault on a
// file followed by " (unit = U, file = 'NAME')", then "Error: " and the cause.
std::string fault_report(std::string_view program, int statement, std::string_view cause);
std::string fault_report(std::string_view program, int statement, int unit, std::string_view file,
                         std::string_view cause);

// The annual budget summary's header line, with its CR LF.
extern const std::string kSummaryHeaderLine;

// The hydrograph file. A general number field as the file shows it: a fixed form
// is right-aligned in 20 columns and followed by 4 blanks, an exponent form fills
// all 24.
std::string g24(std::string_view shown);
// One time-step line (without its record end).
std::string hline(int iyr, int imo, int kper, int kstp, std::string_view pertim, std::string_view totim,
                  const std::vector<std::string>& values);
// The header line for points whose headings (type, "_", label) are given.
std::string hydrograph_header(const std::vector<std::string>& headings);
// The records of a file less their CR LF; a last one without it is marked.
std::vector<std::string> lines_of(const std::string& file);

// The console echo of one listing header line, with its CR LF.
std::string echo_of(std::string_view header_line);
// The echoes of the 8 header lines that listing_step writes for a title.
std::string echoes_of_step(std::string_view title);
// The shortest step a listing can hold: empty header lines and reach lines that a
// slash ends at once, keeping every value of the reach table.
std::string slash_step();

// A run of a frame inside this process, in the directory (which must hold
// "results.par"), with its console and error stream captured.
using Captured = testing_support::Captured;
Captured run_in_process(const testing_support::TempDir& dir, std::string_view deliverable,
                        const std::function<void(common::ProgramFrame&)>& body);

// A run of one deliverable on "results.par" in the directory.
testing_support::ProgramResult run(std::string_view program, const testing_support::TempDir& dir);

}  // namespace results_testing
