/*
 * Turns the model's stream-routing text into the scenario's by reading channel 1 front to back and
 * writing channel 2 in step. Lines that nothing depends on are copied whole; records whose values
 * are needed or changed are read as values and written again in fixed columns. The network part
 * must run before the stress periods, because both take their lines from the same input position.
 * Counts just read, NSTRM for reaches and ITMP for blocks, steer the loops, so a routine that took
 * one line too many or too few would shift everything after it.
 */
#include "streams/stream_routing_rewrite.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "common/calendar.h"
#include "common/fault.h"
#include "common/free_format_reader.h"
#include "common/free_format_writer.h"
#include "common/record_format.h"
#include "common/whole_line.h"
#include "streams/augmentation.h"
#include "streams/statements.h"
#include "streams/stream_names.h"

namespace streams {

namespace {

using common::fixed_format;
using common::FormatView;
using common::read_free_format;
using common::write_formatted;

// The channels are opened and closed by these numbers; between the two, the code works through the
// references in StreamRoutingFiles.
constexpr int kIn = 1;
constexpr int kOut = 2;

// A text on the console, after the blank that starts every console line.
constexpr FormatView kConsoleLineFormat = fixed_format<"(1x,a)">;

// Spaced to match the log line's format: label 7 and segment 5 end at column 12, a blank follows,
// and the three 16-wide values end at columns 29, 45 and 61.
constexpr std::string_view kLogHeading =
    "mo/year nseg         FLOW_cfd        Qaug_cfd        Qaug_cfs stream_name";

// `s` less its trailing blanks. A copied line of fixed columns may end in a long
// run of blanks, so they are passed over 8 at a time.
std::string_view trimmed_fast(std::string_view s) {
  // All eight bytes are equal, so the comparison gives the same answer in either byte order.
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020ull;
  const char* d = s.data();
  std::size_t n = s.size();
  // One blank is taken singly, then whole groups of 8 until a group holds something else. With 5
  // characters and 20 blanks, n goes 25, 24, 16, 8, then 7, 6, 5. A line that ends in a character
  // costs one test, and an all-blank line comes out empty.
  while (n > 0 && d[n - 1] == ' ') {
    --n;
    while (n >= 8) {
      // Copied rather than read through a pointer, since the group may start at an unaligned
      // address.
      std::uint64_t w;
      std::memcpy(&w, d + n - 8, 8);
      if (w != kEightBlanks) break;
      n -= 8;
    }
  }
  // The result points into the caller's characters and is valid only as long as they are.
  return {d, n};
}

// Whole-line copy of one line of a segment block, less its trailing blanks. The
// line goes from the input buffer straight into the output record.
void copy_block_line(common::Channel& in, common::Channel& out, std::span<char> spill) {
  // The view borrows the input side's storage, so it has to be written before the next read.
  const std::string_view line = trimmed_fast(common::read_line(in, stmt::kReadCopiedLine, spill));
  common::write_line(out, stmt::kWriteCopiedLine, line);
}

// A block is three lines, 6a, 6b and 6c, the same three records that the augmented rewrite takes.
// One spill buffer can serve them all because each line is written before the next is read.
void copy_block(common::Channel& in, common::Channel& out) {
  char spill[256];  // the text buffer of a copied line: 256 characters
  for (int i = 0; i < 3; ++i) copy_block_line(in, out, spill);
}

// 6b or 6c of the augmented block: five values, written in fixed columns.
void rewrite_channel_record(common::Channel& in, common::Channel& out, int read_statement,
                            int write_statement, float& hcond, float& thickm, float& elev,
                            float& width, float& depth) {
  // The columns add up to 46: 10 + 6 + 10 + 10 + 10. The caller passes separate fields for 6b and
  // 6c, so a value left null in one is not filled from the other.
  constexpr FormatView k6bcFormat = fixed_format<"(f10.6,f6.2,f10.3,2f10.2)">;
  read_free_format(in, read_statement, hcond, thickm, elev, width, depth);
  write_formatted(out, write_statement, k6bcFormat, hcond, thickm, elev, width, depth);
}

// The block at position `segaug` of an augmented period: its inflow gets `qaug`,
// and the console its log line.
void rewrite_augmented_block(common::Channel& console, const StreamRoutingFiles& files,
                             const StreamNames& names, std::int32_t segaug,
                             const common::Text<7>& label, float qaug, StreamRecords& v) {
  common::Channel& in = files.model_input;
  common::Channel& out = files.scenario_output;
  constexpr FormatView k6aWithIpriorFormat = fixed_format<"(5i5,2f16.2,2F13.7)">;
  constexpr FormatView k6aFormat = fixed_format<"(4i5,2f16.2,2F13.7)">;
  constexpr FormatView kLogLineFormat = fixed_format<"(1x,a,i5,1x,3f16.2,1x,a)">;
  // This first read assumes the layout without IPRIOR. IUPSEG is fourth in both layouts, so it can
  // be trusted to choose between them even when the values after it are shifted by one.
  read_free_format(in, stmt::kRead6a, v.nseg, v.icalc, v.outseg, v.iupseg, v.flow, v.runoff,
                   v.etsw, v.pptsw);
  // For a line "12 1 15 3 0 5.0 ..." the first read has put the 0 into FLOW and 5.0 into RUNOFF;
  // the second read puts the 0 into IPRIOR and 5.0 into FLOW.
  if (v.iupseg > 0) {
    // A diversion carries IPRIOR fifth: read the same line again with it.
    const int status = in.input().step_back();
    // Without the step back, the second read would take the 6b line as 6a.
    if (status != 0) {
      common::write_free_format(console, stmt::kWriteStepBackFailure, "Error iostat=", status,
                                " on backspace at istrm=", segaug, " nseg=", v.nseg);
      common::end_run();
    }
    read_free_format(in, stmt::kReadAgain6a, v.nseg, v.icalc, v.outseg, v.iupseg, v.iprior,
                     v.flow, v.runoff, v.etsw, v.pptsw);
  }
  // Added after the last read of 6a, because that read stores FLOW afresh and would wipe out an
  // earlier sum.
  v.flow = v.flow + qaug;
  // The output keeps the layout of the input: 25 integer columns with IPRIOR, 20 without, then the
  // same 58 columns of flows and rates.
  if (v.iupseg > 0)
    write_formatted(out, stmt::kWrite6a, k6aWithIpriorFormat, v.nseg, v.icalc, v.outseg,
                    v.iupseg, v.iprior, v.flow, v.runoff, v.etsw, v.pptsw);
  else
    write_formatted(out, stmt::kWrite6a, k6aFormat, v.nseg, v.icalc, v.outseg, v.iupseg, v.flow,
                    v.runoff, v.etsw, v.pptsw);
  // For the log alone: 864000 cubic feet per day are shown as 10 cubic feet per second.
  const float qaug_cfs = qaug / kSecondsPerDaySingle;
  // FLOW is logged with the addition already in it. The name is looked up by block position, while
  // the number printed beside it is the NSEG read from the line.
  write_formatted(console, stmt::kWriteLogLine, kLogLineFormat, label, v.nseg, v.flow, qaug,
                  qaug_cfs, stream_name(stmt::kCheckLogName, names, segaug));
  rewrite_channel_record(in, out, stmt::kRead6b, stmt::kWrite6b, v.hcond1, v.thickm1, v.elevup,
                         v.width1, v.depth1);
  rewrite_channel_record(in, out, stmt::kRead6c, stmt::kWrite6c, v.hcond2, v.thickm2, v.elevdn,
                         v.width2, v.depth2);
}

// Item 5 with the period's label: "predev" for period 1, else the number p - 1.
// Gives ITMP, the period's number of segment blocks.
std::int32_t rewrite_item5(const StreamRoutingFiles& files, const common::Text<7>& label,
                           std::int32_t period, StreamRecords& v) {
  common::Channel& in = files.model_input;
  common::Channel& out = files.scenario_output;
  constexpr FormatView kItem5FirstFormat = fixed_format<"(3i5,30x,a)">;
  constexpr FormatView kItem5Format = fixed_format<"(3i5,30x,a,i5)">;
  read_free_format(in, stmt::kReadItem5, v.itmp, v.irdflg, v.iptflg);
  constexpr std::string_view kPredev = " sp=predev";
  constexpr std::string_view kLater = " sp=";
  // Sized for the longer suffix: 7 label characters and 10 of " sp=predev". The text has no
  // terminator, so each write passes its exact length, 17 or 11.
  char text[7 + kPredev.size()];
  std::memcpy(text, label.data(), 7);
  if (period == 1) {
    std::memcpy(text + 7, kPredev.data(), kPredev.size());
    write_formatted(out, stmt::kWriteItem5, kItem5FirstFormat, v.itmp, v.irdflg, v.iptflg,
                    std::string_view(text, 7 + kPredev.size()));
  } else {
    std::memcpy(text + 7, kLater.data(), kLater.size());
    // Period 2 is numbered 1 and, in the five columns of i5, prints as " sp=    1".
    const std::int32_t number = period - 1;
    write_formatted(out, stmt::kWriteItem5, kItem5Format, v.itmp, v.irdflg, v.iptflg,
                    std::string_view(text, 7 + kLater.size()), number);
  }
  return v.itmp;
}

}  // namespace

// The returned references are meant for the time between this call and the closing of the
// channels.
StreamRoutingFiles open_stream_routing_files(common::ProgramFrame& frame,
                                             const ScenarioParameters& p) {
  common::Channel& model_input = frame.open(stmt::kOpenModelInput, kIn, p.model_input_name.view(),
                                            common::OpenMode::Default, common::Use::Input);
  common::Channel& scenario_output =
      frame.open(stmt::kOpenScenarioOutput, kOut, p.scenario_output_name.view(),
                 common::OpenMode::Default, common::Use::Output);
  return {model_input, scenario_output};
}

// Leaves the input just before the first item 5, where the stress-period rewrite takes over.
void copy_stream_network(common::ProgramFrame& frame, const StreamRoutingFiles& files,
                         const StreamNames& names, StreamRecords& v) {
  common::Channel& in = files.model_input;
  common::Channel& out = files.scenario_output;
  common::Channel& con = frame.console();
  constexpr FormatView kItem1Format = fixed_format<"(4i5,2f10.5,2i5)">;
  constexpr FormatView kItem1EchoFormat = fixed_format<"(1x,4i5,2f10.5,2i5)">;
  constexpr FormatView kReachFormat = fixed_format<"(5i5,f8.1,1x,a)">;

  common::Text<128> opening;
  for (int i = 0; i < 2; ++i) {
    common::read_line(in, stmt::kReadOpeningLine, opening);
    common::write_line(out, stmt::kWriteOpeningLine, opening.view());
    write_formatted(con, stmt::kEchoOpeningLine, kConsoleLineFormat, opening);
  }

  // Read as values because NSTRM sets the length of the reach loop. The console echo uses the same
  // columns after one leading blank.
  read_free_format(in, stmt::kReadItem1, v.nstrm, v.nss, v.nsfrpar, v.nparseg, v.cnst, v.dleak,
                   v.istcb1, v.istcb2);
  write_formatted(out, stmt::kWriteItem1, kItem1Format, v.nstrm, v.nss, v.nsfrpar, v.nparseg, v.cnst,
                  v.dleak, v.istcb1, v.istcb2);
  write_formatted(con, stmt::kEchoItem1, kItem1EchoFormat, v.nstrm, v.nss, v.nsfrpar, v.nparseg,
                  v.cnst, v.dleak, v.istcb1, v.istcb2);

  // Names go by the order of the reach lines, not by ISEG or IREACH: the tenth line gets entry 10.
  // A zero or negative NSTRM copies no reaches.
  for (std::int32_t i = 1; i <= v.nstrm; ++i) {
    read_free_format(in, stmt::kReadReach, v.krch, v.irch, v.jrch, v.iseg, v.ireach, v.rchlen);
    const std::string_view name = stream_name(stmt::kCheckReachName, names, i);
    write_formatted(out, stmt::kWriteReach, kReachFormat, v.krch, v.irch, v.jrch, v.iseg, v.ireach,
                    v.rchlen, name);
  }
}

void rewrite_stress_periods(common::ProgramFrame& frame, const StreamRoutingFiles& files,
                            const ScenarioParameters& p, const StreamNames& names,
                            StreamRecords& records) {
  common::Calendar calendar;  // period 1 is December 1939
  for (std::int32_t period = 1; period <= p.nper; ++period) {
    // The calendar starts one month early, so it is advanced before its month is used: period 2 is
    // January 1940 and period 14 January 1941.
    calendar.advance();
    const common::Text<7> label = calendar.label(stmt::kBuildLabel);
    const AugmentationDecision d = decide_augmentation(p, calendar.imo, calendar.iyr);
    // Written inside the loop, ahead of the first possible log line; with no periods there is no
    // heading.
    if (period == 1)
      write_formatted(frame.console(), stmt::kWriteLogHeading, kConsoleLineFormat, kLogHeading);

    // Item 5 has to be read first, since it says how many blocks follow. A zero or negative ITMP
    // leaves the loop below without a pass.
    const std::int32_t itmp = rewrite_item5(files, label, period, records);
    // A wide counter: ITMP may be as large as an integer goes.
    for (std::int64_t k = 1; k <= itmp; ++k) {
      // The match is on the block's position in the period, not its NSEG. With `segaug` 3 and ITMP
      // 5, blocks 1, 2, 4 and 5 are copied and block 3 is rewritten. If ITMP is below `segaug`,
      // the period is copied unchanged.
      if (d.augmented && k == p.segaug)
        rewrite_augmented_block(frame.console(), files, names, p.segaug, label, d.qaug, records);
      else
        copy_block(files.model_input, files.scenario_output);
    }
  }
}

// Ends the use of the StreamRoutingFiles references, so it comes after the last stress period.
void close_stream_routing_files(common::ProgramFrame& frame) {
  frame.close(stmt::kCloseModelInput, kIn);
  frame.close(stmt::kCloseScenarioOutput, kOut);
}

}  // namespace streams
