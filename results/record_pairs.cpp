/*
 * Reads the model's binary output in pairs of records, a header and then its array. The fields of
 * a record are read in file order between begin_record and end_record, and both pair readers leave
 * the second record to read_array_record. Results go into the caller's variables, so each call
 * overwrites what the same variables held before.
 */
#include "results/record_pairs.h"

#include "common/record_format.h"
#include "common/text.h"

namespace results {

using common::BinaryRecordReader;
using common::Grid;
using common::Text;

namespace {

void read_array_record(BinaryRecordReader& file, int statement, Grid<double>& array) {
  file.begin_record(statement);
  file.read_grid(array);
  file.end_record();
}

}  // namespace

void read_budget_pair(BinaryRecordReader& file, const BudgetPairStatements& statements,
                      common::Channel& console, Grid<double>& term, std::int32_t& kstp,
                      std::int32_t& kper, std::int32_t istp, std::int32_t imo, std::int32_t iyr) {
  constexpr common::FormatView kEchoFormat = common::fixed_format<"(2i5,a16,6i5)">;
  const int st = statements.header;
  file.begin_record(st);
  kstp = file.read_int32();
  kper = file.read_int32();
  Text<16> text;
  file.read_text(text);
  const std::int32_t ncol = file.read_int32();
  const std::int32_t nrow = file.read_int32();
  const std::int32_t nlay = file.read_int32();
  file.end_record();

  // The three grid sizes serve only this line and do not steer the array read. Echoing before that
  // read leaves the header on the console if the array fails.
  common::write_formatted(console, statements.echo, kEchoFormat, kstp, kper, text, ncol, nrow, nlay,
                          istp, imo, iyr);

  read_array_record(file, statements.array, term);
}

void read_head_pair(BinaryRecordReader& file, const HeadPairStatements& statements,
                    Grid<double>& heads, std::int32_t& kstp, std::int32_t& kper, double& pertim,
                    double& totim) {
  const int st = statements.header;
  file.begin_record(st);
  kstp = file.read_int32();
  kper = file.read_int32();
  // Two doubles stand between KPER and the text here, which the budget header does not have.
  pertim = file.read_double();
  totim = file.read_double();
  // The rest of the header (text, grid size, layer) is read and not kept.
  Text<16> text;
  file.read_text(text);
  for (int i = 0; i < 3; ++i) file.read_int32();
  file.end_record();

  read_array_record(file, statements.array, heads);
}

}  // namespace results
