/*
 * Feeds small parameter files to read_scenario_parameters and checks the values, the console echo
 * and the fault messages. The tests go through read_parameters(), which writes the text to p.par,
 * runs the reader and then the echo inside a program frame, and returns what both left behind. The
 * echo comes after a complete read, so a console that stops at the " Open p.par" line shows that
 * the read itself faulted. The records are free-format: values may spread over lines, repeat or
 * end at a slash, and text after the last needed value is ignored.
 */
#include "wells/scenario_parameters.h"

#include <gtest/gtest.h>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"
#include "tests/wells/well_study.h"
#include "wells/statements.h"

using namespace wells;
using testing_support::crlf;
using well_study::fault;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

struct Read {
  well_study::Captured run;
  ScenarioParameters p;
  // Stays false when the read faults, because the line that sets it is not reached.
  bool channel_closed = false;
};

Read read_parameters(const std::string& text) {
  TempDir dir;
  write_file(dir / "p.par", text);
  Read r;
  // A fault inside the lambda comes back as the status and error text of the run, and p then keeps
  // its initial values.
  r.run = well_study::run_in_process(dir.path(), [&](common::ProgramFrame& f) {
    r.p = read_scenario_parameters(f);
    r.channel_closed = !f.connected(1);
    write_parameter_echo(f, r.p);
  });
  return r;
}

const char* const kNames = "'m.wel'\n'c.dat'\n's.wel'\n'b.wel'\n'n.txt'\n";
const char* const kParameterFile = " (unit = 1, file = 'p.par')";

TEST(ParameterFile, RecordsWithRemarksSpreadLinesSlashesAndRepeats) {
  // The twelve switches take two lines: 4*0 1 1 gives six, 1 1 1 three more, and the slash ends
  // the record with the last three still zero. The last well needs one value of 2*0.125 and leaves
  // the other unused.
  const std::string text = std::string(
      "'model well list.wel'  remark after the name\n"
      "cells.dat\n"
      "\n"
      "'dir/scenario.wel', ignored\n"
      "basin.wel\n"
      "'counts.txt'\n"
      "  -5   the leading block is empty\n"
      "3 'two words' remark\n"
      "1975,0.25\n"
      "2\n"
      "4*0 1 1\n"
      "1 1 1 /   months 10 to 12 stay off\n"
      "1.5 2*2.5d0\n"
      "-1e-3 /\n"
      "1 2\n"
      "  3 0.75\n"
      "2 100 335 2*0.125\n");
  auto r = read_parameters(text);
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  const ScenarioParameters& p = r.p;
  EXPECT_EQ(p.model_well_list.trimmed(), "model well list.wel");
  EXPECT_EQ(p.cell_attribute_file.trimmed(), "cells.dat");
  EXPECT_EQ(p.scenario_well_list.trimmed(), "dir/scenario.wel");
  EXPECT_EQ(p.basin_well_list.trimmed(), "basin.wel");
  EXPECT_EQ(p.period_count_file.trimmed(), "counts.txt");
  EXPECT_EQ(p.mxwell, -5);
  EXPECT_EQ(p.iscen, 3);
  EXPECT_EQ(p.scenario_name.trimmed(), "two words");
  EXPECT_EQ(p.iyrstart, 1975);
  EXPECT_EQ(p.frac, 0.25);
  EXPECT_EQ(p.naug, 2);
  EXPECT_EQ(p.monaug, (std::array<std::int32_t, 12>{0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(p.augflow[0], 1.5);
  // One repeat, 2*2.5d0, fills two years, and the d exponent is read like an e.
  EXPECT_EQ(p.augflow[1], 2.5);
  EXPECT_EQ(p.augflow[2], 2.5);
  EXPECT_EQ(p.augflow[3], -1e-3);
  EXPECT_EQ(p.augflow[4], 0.0);  // the slash leaves the rest at zero
  EXPECT_EQ(p.augflow[68], 0.0);
  EXPECT_EQ(p.layaug[0], 1);
  EXPECT_EQ(p.rowaug[0], 2);
  EXPECT_EQ(p.colaug[0], 3);
  EXPECT_EQ(p.augfraction[0], 0.75);
  EXPECT_EQ(p.layaug[1], 2);
  EXPECT_EQ(p.colaug[1], 335);
  EXPECT_EQ(p.augfraction[1], 0.125);
  EXPECT_TRUE(r.channel_closed);
  EXPECT_EQ(r.run.out, crlf(" Open p.par\n mxwell =           -5\n Scenario            3 : two words\n"));
}

TEST(ParameterFile, FlowsRecordIsOneReadOf69Values) {
  std::string flows;
  // Years divisible by 7 end a line, so 1939 stands alone on the first one. 2007 is not divisible,
  // which leaves the last line open for the surplus numbers added below.
  for (int y = 1939; y <= 2007; ++y) flows += std::to_string(y - 1938) + (y % 7 == 0 ? "\n" : " ");
  auto r = read_parameters(std::string(kNames) + "0\n0 s\n0 0\n1\n12*1\n" + flows +
                           " 70 71 surplus on the last line\n1 1 1 0.5\n");
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  EXPECT_EQ(r.p.augflow[0], 1.0);
  EXPECT_EQ(r.p.augflow[68], 69.0);
  EXPECT_EQ(r.p.layaug[0], 1);  // the well record starts on the line after the flows
  EXPECT_EQ(r.p.augfraction[0], 0.5);
}

TEST(ParameterFile, NoAugmentationWellsMeansNothingMoreIsRead) {
  for (const char* naug : {"0", "-4"}) {
    // The file may end after the count, or hold anything after it.
    for (const char* rest : {"", "not a switch record\n'''\n"}) {
      // The second rest text would fault if it were read as switches, so a status of 0 proves that
      // reading stopped at the count.
      auto r = read_parameters(std::string(kNames) + "7\n12 ''\n1960 0.001\n" + naug + "\n" + rest);
      ASSERT_EQ(r.run.status, 0) << r.run.err;
      EXPECT_EQ(r.p.naug, std::stoi(naug));
      EXPECT_EQ(r.p.monaug, (std::array<std::int32_t, 12>{}));
      EXPECT_EQ(r.p.frac, 0.001);
      EXPECT_EQ(r.run.out, crlf(" Open p.par\n mxwell =            7\n Scenario           12 : \n"));
    }
  }
}

TEST(ParameterFile, UnquotedScenarioNameKeepsItsFirstWord) {
  // Without quotes a blank ends the name, and "years" is passed over like a remark.
  auto r = read_parameters(std::string(kNames) + "0\n4 dry years\n0 0\n0\n");
  ASSERT_EQ(r.run.status, 0);
  EXPECT_EQ(r.run.out, crlf(" Open p.par\n mxwell =            0\n Scenario            4 : dry\n"));
}

// The count and the number of records are separate, so a file can promise more wells than it
// holds. Record i has layer i, which shows where each one was stored.
std::string aug_file(int naug, int records) {
  std::string s = std::string(kNames) + "0\n1 s\n0 0\n" + std::to_string(naug) + "\n12*0\n69*0\n";
  for (int i = 1; i <= records; ++i) s += std::to_string(i) + " 1 1 0.1\n";
  return s;
}

TEST(ParameterFile, TenAugmentationWellsAtMost) {
  auto r = read_parameters(aug_file(10, 10));
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  EXPECT_EQ(r.p.layaug[9], 10);
  // An eleventh well faults before anything of it is read; the ten before it are
  // read first (with nine records, the tenth read meets the end of the file).
  const struct {
    int records;
    std::string err;
  } table[] = {
      {10, fault(stmt::kReadAugWell, "", "Index '11' of dimension 1 of array 'layaug' above upper bound of 10")},
      {11, fault(stmt::kReadAugWell, "", "Index '11' of dimension 1 of array 'layaug' above upper bound of 10")},
      {9, fault(stmt::kReadAugWell, kParameterFile, "End of file")},
  };
  for (const auto& row : table) {
    r = read_parameters(aug_file(11, row.records));
    EXPECT_EQ(r.run.status, 2) << row.records;
    EXPECT_EQ(r.run.err, row.err) << row.records;
    EXPECT_EQ(r.run.out, crlf(" Open p.par\n")) << row.records;
  }
}

TEST(ParameterFile, FaultsNameTheRecordsStatementAndItemNumber) {
  // A good start up to the fraction, so that each case can break one later record.
  const std::string head = std::string(kNames) + "0\n1 s\n0 0\n";
  const struct {
    std::string text;
    int statement;
    // Items are counted within one read after repeats are expanded: in 11*0 x the bad value is
    // item 12, not 2. An integer above 2147483647 is an overflow rather than a bad integer, and
    // 1e0 is no integer although its value is whole.
    std::string cause;
  } table[] = {
      {"'m.wel'\n'c.dat'\n", stmt::kReadScenarioListName, "End of file"},
      {head, stmt::kReadNaug, "End of file"},
      {head + "2\n12*0\n68*1\n", stmt::kReadAugflow, "End of file"},
      {head + "1\n12*0\n69*0\n1 1 1\n", stmt::kReadAugWell, "End of file"},
      {head + "2\n12*0\n69*0\n1 1 1 0.5\n", stmt::kReadAugWell, "End of file"},
      {std::string(kNames) + "1.5\n", stmt::kReadMxwell, "Bad integer for item 1 in list input"},
      {std::string(kNames) + "0\n1 s\n1970 half\n", stmt::kReadStartAndFraction,
       "Bad real number in item 2 of list input"},
      {std::string(kNames) + "0\n1 s\n3000000000 1\n", stmt::kReadStartAndFraction,
       "Integer overflow while reading item 1"},
      {head + "1\n0 0 1e0\n", stmt::kReadMonaug, "Bad integer for item 3 in list input"},
      {head + "1\n12*0\n11*0 x\n", stmt::kReadAugflow, "Bad real number in item 12 of list input"},
      {head + "1\n12*0\n69*0\n1 1 1 abc\n", stmt::kReadAugWell,
       "Bad real number in item 4 of list input"},
  };
  for (const auto& row : table) {
    auto r = read_parameters(row.text);
    EXPECT_EQ(r.run.status, 2) << row.text;
    EXPECT_EQ(r.run.err, fault(row.statement, kParameterFile, row.cause)) << row.text;
    // The file was opened but the echo was not reached, whichever record failed.
    EXPECT_EQ(r.run.out, crlf(" Open p.par\n"));
  }
}

}  // namespace
