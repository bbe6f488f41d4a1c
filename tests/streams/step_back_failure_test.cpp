// A failed step back in the augmented block is a handled failure. A step back
// fails where the input cannot be positioned and the line is no longer at hand:
// the run goes in-process, phase by phase, with the model input read as a pipe
// delivers it, and the diversion's 6a longer than a channel keeps of a line.

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "common/program_frame.h"
#include "streams/brenlow.h"
#include "streams/scenario_parameters.h"
#include "streams/stream_names.h"
#include "streams/stream_routing_rewrite.h"
#include "tests/common/pipe_like_files.h"
#include "tests/streams/brenlow_study.h"
#include "tests/support/in_process.h"

using namespace brenlow_test;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

using testing_support::Captured;
using testing_support::PipeLikeFiles;

// A 6a line whose values are followed by more blanks than a channel keeps of the
// line before its read position.
std::string long_6a(std::string_view values) {
  return std::string(values) + std::string(common::InputBuffer::kKeepLimit + 10000, ' ') + "\n";
}

// The model input (channel 1) read as a pipe: a step back to a line no longer at
// hand fails with ESPIPE (29).
void as_pipe(common::ProgramFrame& f) {
  static PipeLikeFiles pipe(ESPIPE);
  f.channel(1).set_file_access(pipe);
}

// Runs Brenlow's phases in-process in `dir`; `before_rewrite` sees the frame once
// both stream-routing files are open.
Captured run_phases(const TempDir& dir, const std::function<void(common::ProgramFrame&)>& before_rewrite) {
  return testing_support::run_in_process(
      dir.path(), "Brenlow", streams::kStartupProfile, {"streams.par"}, [&](common::ProgramFrame& f) {
        const streams::ScenarioParameters params = streams::read_scenario_parameters(f);
        streams::write_parameter_echo(f, params);
        const auto names = streams::read_stream_names(f, params);
        const streams::StreamRoutingFiles files = streams::open_stream_routing_files(f, params);
        before_rewrite(f);
        streams::StreamRecords records;
        streams::copy_stream_network(f, files, *names, records);
        streams::rewrite_stress_periods(f, files, params, *names, records);
        streams::close_stream_routing_files(f);
      });
}

class BrenlowStepBack : public ::testing::Test {
 protected:
  void SetUp() override {
    Parameters p = augmented({12}, {{1939, "1"}}, "3");
    p.counts = "2 2";
    write_file(dir / "streams.par", p.text());
    write_file(dir / "names.txt", kNames);
    // Block 3 of period 1 is a diversion: its 6a is stepped back and read again.
    write_file(dir / "model.sfr",
               model_input("4 0 0\n" + std::string(kBlock) + std::string(kBlock) +
                           long_6a("   12    0   13   11    0   1.5   0.0   0.0   0.0") +
                           "  0.02  1.5  11.  20.  1.2\n  0.02  1.5  4.  20.  1.2\n" +
                           std::string(kBlock) + "0 0 0\n"));
  }
  TempDir dir;
};

TEST_F(BrenlowStepBack, FailureEndsTheRunWithItsLineAndKeepsWhatWasWritten) {
  auto r = run_phases(dir, as_pipe);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  auto con = after_echo(r.out);
  ASSERT_EQ(con.size(), 5u);
  EXPECT_EQ(con[3], kLogHeading);
  EXPECT_EQ(con[4],
            " Error iostat=          29  on backspace at istrm=           3  nseg=          12");
  // Nothing of the augmented block, nor after it, reaches the output.
  EXPECT_EQ(read_file(dir / "scenario.sfr"),
            network_output() + "    4    0    0" + std::string(30, ' ') + "12/1939 sp=predev\r\n" +
                std::string(kBlockCopied) + std::string(kBlockCopied));
}

TEST_F(BrenlowStepBack, WithoutTheFailureTheSameRunCompletes) {
  auto r = run_phases(dir, [](common::ProgramFrame&) {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  auto log = log_lines(r.out);
  ASSERT_EQ(log.size(), 1u);
  // Position 3 has no name line: the log line ends with the blank.
  EXPECT_EQ(log[0], " 12/1939   12         86401.50        86400.00            1.00 ");
  const std::string out = read_file(dir / "scenario.sfr");
  EXPECT_NE(out.find("   12    0   13   11    0        86401.50            0.00    0.0000000    0.0000000\r\n"),
            std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 63),
            "    0    0    0" + std::string(30, ' ') + "01/1940 sp=    1\r\n");
}

// The line names the NSEG that the first read of 6a leaves: with a null value
// there, the NSEG of the last augmented block.
TEST(BrenlowStepBackLine, NamesTheNsegThatTheFirstReadLeaves) {
  TempDir dir;
  Parameters p = augmented({12, 1}, {{1939, "1"}, {1940, "1"}});
  p.counts = "2 2";
  write_file(dir / "streams.par", p.text());
  write_file(dir / "names.txt", kNames);
  write_file(dir / "model.sfr", model_input("1 0 0\n   12    0   13    0   1.5   0.0   0.0   0.0\n"
                                            "  0.02  1.5  11.  20.  1.2\n  0.02  1.5  4.  20.  1.2\n"
                                            "1 0 0\n" + long_6a(",0 13 11 0 1.5 0 0 0")));
  // Period 1's block needs no step back; the first one, in period 2, fails.
  auto r = run_phases(dir, as_pipe);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  auto con = after_echo(r.out);
  ASSERT_EQ(con.size(), 6u);
  EXPECT_EQ(con[5],
            " Error iostat=          29  on backspace at istrm=           1  nseg=          12");
}

}  // namespace
