#pragma once
// A small stream study in a fresh directory, run through the built Brenlow.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"
#include "tools/model_text.h"

namespace brenlow_test {

// The stream-scenario parameter file, one field per read.
struct Parameters {
  std::string model = "model.sfr";
  std::string scenario = "scenario.sfr";
  std::string names = "names.txt";
  std::string counts = "2 1";  // numseg nper
  std::string scenario_line = "3 base";
  std::string numaug = "0";
  std::string monaug = "0 0 0 0 0 0 0 0 0 0 0 0";
  std::string augflow = "69*0.0";
  std::string segaug = "1";

  std::string text() const {
    return model + "\n" + scenario + "\n" + names + "\n" + counts + "\n" + scenario_line + "\n" +
           numaug + "\n" + monaug + "\n" + augflow + "\n" + segaug + "\n";
  }
};

// Augmentation on for the given months (1 to 12), with the given flow texts by year
// and 0.0 for every other year.
inline Parameters augmented(std::vector<int> months, std::map<int, std::string> flows,
                            std::string segaug = "1") {
  Parameters p;
  p.numaug = "1";
  std::string m;
  for (int month = 1; month <= 12; ++month) {
    bool on = false;
    for (int x : months) on = on || x == month;
    m += on ? "1 " : "0 ";
  }
  p.monaug = m;
  std::string f;
  model_text::for_each_schedule_year([&](int year, bool ends_line) {
    auto it = flows.find(year);
    f += (it == flows.end() ? std::string("0.0") : it->second);
    f += ends_line ? "\n" : " ";
  });
  p.augflow = f;
  p.segaug = std::move(segaug);
  return p;
}

// Two opening lines, item 1 with two reaches, and the period text as given.
inline std::string model_input(std::string_view periods, std::string_view reaches =
                                                             "1 1 1 1 1 100.\n1 1 2 2 1 250.5\n") {
  std::size_t n = 0;
  for (char c : reaches) n += c == '\n';
  return "# opening one\n# opening two\n" + std::to_string(n) + " 2 0 0 1.0 0.0001 0 0\n" +
         std::string(reaches) + std::string(periods);
}

// What the rewrite writes for model_input's opening lines, item 1 and two reaches
// named as in the default names file.
inline std::string network_output() {
  std::string s = "# opening one" + std::string(115, ' ') + "\n";
  s += "# opening two" + std::string(115, ' ') + "\n";
  s += "    2    2    0    0   1.00000   0.00010    0    0\n";
  s += "    1    1    1    1    1   100.0 stream one\n";
  s += "    1    1    2    2    1   250.5 Second Creek\n";
  return testing_support::crlf(s);
}

// Given for an input: that file is not written at all.
inline constexpr std::string_view kNoFile = "\x01(no file)";

inline constexpr std::string_view kNames = "'stream names'\nstream one\nSecond Creek   \n";

// One plain three-line block and how it is copied.
inline constexpr std::string_view kBlock =
    "    1    0    2    0   1.5   0.0   0.0   0.0\n  0.02  1.5  11.  20.  1.2   \n"
    "  0.02  1.5  4.  20.  1.2\n";
inline constexpr std::string_view kBlockCopied =
    "    1    0    2    0   1.5   0.0   0.0   0.0\r\n  0.02  1.5  11.  20.  1.2\r\n"
    "  0.02  1.5  4.  20.  1.2\r\n";

struct Run {
  testing_support::ProgramResult result;
  std::string output;  // the scenario stream-routing input, when written
};

// Writes the three inputs into `dir` and runs Brenlow on the parameter file.
inline Run run_study(const testing_support::TempDir& dir, const Parameters& p,
                     std::string_view model, std::string_view names = kNames) {
  testing_support::write_file(dir / "streams.par", p.text());
  if (names != kNoFile) testing_support::write_file(dir / "names.txt", names);
  if (model != kNoFile) testing_support::write_file(dir / "model.sfr", model);
  Run r;
  r.result = testing_support::run_program("Brenlow", {"streams.par"}, dir.path());
  if (std::filesystem::exists(dir / "scenario.sfr"))
    r.output = testing_support::read_file(dir / "scenario.sfr");
  return r;
}

// The console records, CR LF removed; a record not ended by CR LF is kept as it is.
inline std::vector<std::string> records(std::string_view s) {
  std::vector<std::string> r;
  while (!s.empty()) {
    std::size_t e = s.find("\r\n");
    if (e == std::string_view::npos) {
      r.emplace_back(s);
      break;
    }
    r.emplace_back(s.substr(0, e));
    s.remove_prefix(e + 2);
  }
  return r;
}

// The console records after the echo of the parameters (start-up line, three
// free-format lines, the switches, the flow title and seven flow lines).
inline std::vector<std::string> after_echo(std::string_view out) {
  auto r = records(out);
  constexpr std::size_t kEcho = 13;
  if (r.size() <= kEcho) return {};
  return {r.begin() + kEcho, r.end()};
}

// The log lines: what follows the heading, which follows the opening lines and item 1.
inline std::vector<std::string> log_lines(std::string_view out) {
  auto r = after_echo(out);
  constexpr std::size_t kBefore = 4;
  if (r.size() <= kBefore) return {};
  return {r.begin() + kBefore, r.end()};
}

inline std::string fault(int statement, std::string_view channel_part, std::string_view cause) {
  std::string s = "At line " + std::to_string(statement) + " of file Brenlow";
  s += channel_part;
  s += "\nError: ";
  s += cause;
  s += "\n";
  return s;
}

inline constexpr std::string_view kLogHeading =
    " mo/year nseg         FLOW_cfd        Qaug_cfd        Qaug_cfs stream_name";

}  // namespace brenlow_test
