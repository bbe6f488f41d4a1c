#pragma once
// The two record pairs of the model's binary output: a head record pair (header
// and heads) and a budget record pair (header and one budget term), each a header
// record followed by a per-cell array record. The rest of any record beyond the
// fields read (a longer header, further layers of an array) is passed over.

#include <cstdint>

#include "common/binary_record_reader.h"
#include "common/channel.h"
#include "common/grid.h"

namespace results {

// Statement numbers of the reads (and of the echo line) of one pair.
struct BudgetPairStatements {
  int header;  // the header record
  int echo;    // the budget echo line
  int array;   // the array record
};

struct HeadPairStatements {
  int header;
  int array;
};

// Reads one budget record pair: KSTP into `kstp`, KPER into `kper`, the array into
// `term` (layer 1 of a longer record). Between the two records it writes the echo
// line of the header to the console: KSTP, KPER, the header's 16 text bytes as
// they are, NCOL, NROW, NLAY, then istp, imo and iyr, with "(2i5,a16,6i5)".
void read_budget_pair(common::BinaryRecordReader& file, const BudgetPairStatements& statements,
                      common::Channel& console, common::Grid<double>& term, std::int32_t& kstp,
                      std::int32_t& kper, std::int32_t istp, std::int32_t imo, std::int32_t iyr);

// Reads one head record pair: KSTP, KPER, PERTIM and TOTIM of the header, and the
// array into `heads`. Writes nothing.
void read_head_pair(common::BinaryRecordReader& file, const HeadPairStatements& statements,
                    common::Grid<double>& heads, std::int32_t& kstp, std::int32_t& kper,
                    double& pertim, double& totim);

}  // namespace results
