// The grid-cell attribute file, loaded as Ostrelly loads it: a header, then
// 60,300 cell records of 25 values whose row and column name the cell, checked
// against the grid before the cell's fields are stored. Some cases are followed
// by enough records of a lone slash (each leaves every field as it was, so each
// names the cell before it again) to reach the end of the file, so that a case
// can also end normally and close the file. A case ends by a fault or normally;
// the fault report and the console are checked by the runner.

#include <cstdint>
#include <string>

#include "fuzz/support/fuzz_channel.h"
#include "fuzz/support/sandbox.h"
#include "wells/cell_attributes.h"
#include "wells/wells_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte: whether the records are completed (one case in 64: such a
  // case reads 60,300 records and takes a hundred times as long).
  const bool complete = (data[0] & 0x3f) == 0x21;
  std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (complete) {
    file += '\n';
    for (int i = 0; i < wells::kCellRecords; ++i) file += "/\n";
  }
  const auto& box = fuzz_support::Sandbox::fresh();
  box.write("p.par", "");
  box.write("cells.dat", file);
  bool closed = false;
  const auto run = fuzz_support::run_case("Ostrelly", wells::kStartupProfile, [&](common::ProgramFrame& f) {
    wells::load_cell_attributes(f, "cells.dat");
    closed = !f.connected(1);
  });
  if (run.status == 0 && !closed) fuzz_support::finding("the grid-cell file is still open after its load");
  if (run.status == 0 && !complete && size < 2 * wells::kCellRecords)
    fuzz_support::finding("60,300 cell records read from " + std::to_string(size) + " bytes");
  return 0;
}
