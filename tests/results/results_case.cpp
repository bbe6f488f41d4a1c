/*
 * Builds the input files for a results run and, apart from them, the exact text that the run
 * should print or write. Parameters, Reach and ModelOutput turn plain values into file content,
 * which write_case and ModelOutput::write put into a test's directory. The run functions then
 * start a program or a frame there with results.par as its argument. The echo, report and
 * hydrograph helpers compose the expected output from fixed column widths, so a change in one
 * width must be made in each helper that shares the layout.
 */
#include "tests/results/results_case.h"

#include <charconv>
#include <cstdio>

#include "results/results_program.h"
#include "tests/support/binary_record_writer.h"
#include "tools/model_text.h"

namespace results_testing {

using namespace testing_support;
namespace fs = std::filesystem;

double zero_cell(int, int) { return 0.0; }

std::string Parameters::text() const {
  std::string s = case_name + "\n" + budget + "\n" + mask + "\n" + years + "\n";
  // An empty count leaves out the whole record, not just its text, so any points would follow
  // directly after the years.
  if (!count.empty()) s += count + "\n";
  for (const auto& p : points) s += p + "\n";
  return s;
}

std::string zone_mask(const std::function<int(int, int)>& code) { return model_text::zone_mask(code); }

const std::string& zero_mask() {
  // Built at the first call and kept for the whole process, since the mask has 60300 cells and
  // most runs need the same one.
  static const std::string mask = zone_mask([](int, int) { return 0; });
  return mask;
}

void write_case(const TempDir& dir, const Parameters& p) {
  write_file(dir / "results.par", p.text());
  write_file(dir / "zones.dat", zero_mask());
}

std::string zone_mask_with_zone1(const std::vector<std::pair<int, int>>& cells) {
  return zone_mask([&](int col, int row) {
    // Pairs are column first, then row. A cell listed twice does no harm, as the first match
    // returns.
    for (auto [c, r] : cells)
      if (c == col && r == row) return 1;
    return 0;
  });
}

namespace {
// Shortest text that reads back as the same double.
std::string shortest(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating NUL, so the end of the text has to come from r.ptr.
  return std::string(buf, r.ptr);
}
}  // namespace

std::string Reach::line() const {
  std::string s = std::to_string(lay) + " " + std::to_string(row) + " " + std::to_string(col) + " " +
                  std::to_string(seg) + " " + std::to_string(rch);
  for (double v : {fis, fta, fos, ovrnf, precip, set}) {
    s += ' ';
    s += shortest(v);
  }
  // These five zeros bring the line to 16 values after 5 integers and 6 doubles. A default Reach
  // gives the same line as plain_listing_step.
  s += " 0 0 0 0 0";
  return s;
}

std::vector<std::string> listing_header_lines(std::string_view title) {
  // The title starts in column 21, after the 20 characters of the fixed text before it.
  return {"",
          "",
          "",
          " STREAM LISTING     " + std::string(title),
          "",
          " LAYER ROW COL. STREAM  RCH.  FLOW INTO     FLOW TO   FLOW OUT OF",
          "                SEG.NO.  NO.  STRM. RCH.    AQUIFER    STRM. RCH.",
          ""};
}

std::string listing_step(std::string_view title, const std::function<std::string(int)>& reach_line) {
  std::string s;
  for (const auto& h : listing_header_lines(title)) s += h + "\n";
  // reach_line gets the reach number counted from 1, up to and including kReaches.
  for (int k = 1; k <= kReaches; ++k) s += reach_line(k) + "\n";
  return s;
}

std::string plain_listing_step(std::string_view title) {
  return listing_step(title, [](int) { return std::string("1 1 1 1 1 0 0 0 0 0 0 0 0 0 0 0"); });
}

namespace {
std::string grid_data(const CellValues& v) {
  static const std::string zeros = grid_image(zero_cell);
  // Tests pass zero_cell for most arrays: reuse its image.
  if (auto* f = v.target<double (*)(int, int)>(); f && *f == &zero_cell) return zeros;
  return grid_image(v);
}
}  // namespace

void ModelOutput::add_budget_step(const BudgetStep& st) {
  // Appends a header record and its array record, in the order in which a pair is read. The four
  // terms kept in cbb follow one another there, so the order of the calls below is part of the
  // file format.
  auto pair = [&](std::string& file, std::string_view text, const CellValues& v, std::int32_t kstp) {
    file += record(budget_header(kstp, st.kper, text));
    file += record(grid_data(v));
  };
  pair(wbd, "           WELLS", st.well, st.kstp);
  pair(rbd, "        RECHARGE", st.rech, st.kstp);
  pair(ebd, "              ET", st.et, st.kstp);
  pair(cbb, "         STORAGE", st.storage, st.kstp);
  pair(cbb, "   CONSTANT HEAD", st.ch, st.kstp);
  pair(cbb, " FLOW RIGHT FACE", st.rtface, st.kstp);
  // With kstp 2 and front_face_kstp 1, only this header says step 1 and the other six say 2. Any
  // negative value means the same step as the rest.
  pair(cbb, " FLOW FRONT FACE", st.ftface, st.front_face_kstp >= 0 ? st.front_face_kstp : st.kstp);
}

void ModelOutput::add_head_step(std::int32_t kstp, std::int32_t kper, double pertim, double totim,
                                const CellValues& heads) {
  hds += record(head_header(kstp, kper, pertim, totim));
  hds += record(grid_data(heads));
}

void ModelOutput::write(const std::filesystem::path& dir, std::string_view case_name) const {
  const std::string c(case_name);
  // A file with no content is not created at all, so a test can leave one out simply by adding no
  // step for it.
  if (!hds.empty()) write_file(dir / (c + ".hds"), hds);
  if (!wbd.empty()) write_file(dir / (c + ".wbd"), wbd);
  if (!rbd.empty()) write_file(dir / (c + ".rbd"), rbd);
  if (!ebd.empty()) write_file(dir / (c + ".ebd"), ebd);
  if (!cbb.empty()) write_file(dir / (c + ".cbb"), cbb);
}

std::string budget_echo(std::int32_t kstp, std::int32_t kper, std::string_view text, int istp,
                        int imo, int iyr) {
  char buf[128];
  // The line has 10 + 16 + 30 = 56 characters. Numbers must fit five columns, because %5d pads but
  // never cuts, and the text must hold no NUL, which would end it early.
  std::snprintf(buf, sizeof buf, "%5d%5d%-16.16s%5d%5d%5d%5d%5d%5d", kstp, kper,
                std::string(text).c_str(), 335, 180, 1, istp, imo, iyr);
  return buf;
}

std::string budget_echoes(std::int32_t kstp, std::int32_t kper, int istp, int imo, int iyr) {
  std::string s;
  // The same order as the pairs in add_budget_step. The console text is compared whole, so the
  // order matters.
  for (std::string_view t : {"           WELLS", "        RECHARGE", "              ET",
                             "         STORAGE", "   CONSTANT HEAD", " FLOW RIGHT FACE",
                             " FLOW FRONT FACE"})
    s += budget_echo(kstp, kper, t, istp, imo, iyr) + "\r\n";
  return s;
}

std::string int11(long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%11ld", v);
  return buf;
}

std::string years_echo(long first, long last) {
  return " read output from  " + int11(first) + "  to  " + int11(last) + "\r\n";
}

std::string padded(std::string_view s, std::size_t n) {
  // Cutting comes first and resize then fills up with blanks, so the result has exactly n
  // characters for short and long texts alike.
  std::string r(s.substr(0, s.size() < n ? s.size() : n));
  r.resize(n, ' ');
  return r;
}

std::string point_echo(int i, std::string_view type, int lay, int a, int b, std::string_view label) {
  // With a type of two characters the line has 84 characters before CR LF, the label taking the
  // last 20.
  return " hydrograph  " + int11(i) + " " + std::string(type) + " " + int11(lay) + " " + int11(a) + " " +
         int11(b) + " " + padded(label, 20) + "\r\n";
}

std::string fault_report(std::string_view program, int statement, std::string_view cause) {
  // Report lines end in a bare line feed, unlike the console lines above, which end in CR LF.
  return "At line " + std::to_string(statement) + " of file " + std::string(program) + "\nError: " +
         std::string(cause) + "\n";
}

std::string fault_report(std::string_view program, int statement, int unit, std::string_view file,
                         std::string_view cause) {
  return "At line " + std::to_string(statement) + " of file " + std::string(program) + " (unit = " +
         std::to_string(unit) + ", file = '" + std::string(file) + "')\nError: " + std::string(cause) + "\n";
}

const std::string kSummaryHeaderLine =
    " year       pumping      recharge evapotranspir       storage     RightFace     FrontFace"
    "  FlowintoStrm   FlowToAquif  FlowOutStrms        Runoff        Precip         StrET\r\n";

std::string g24(std::string_view shown) {
  const bool exponent_form = shown.find('E') != std::string_view::npos;
  const std::size_t width = exponent_form ? 24 : 20;
  // The text must not be longer than its field, since the unsigned subtraction would wrap round.
  // "30.4375" gets 13 blanks before it and 4 after it, 24 characters in all.
  std::string s(width - shown.size(), ' ');
  s += shown;
  if (!exponent_form) s += "    ";
  return s;
}

namespace {
std::string num(long v, int width) {
  std::string s = std::to_string(v);
  // The number must fit the width, for the same reason as in g24.
  return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}
}  // namespace

std::string hline(int iyr, int imo, int kper, int kstp, std::string_view pertim, std::string_view totim,
                  const std::vector<std::string>& values) {
  // The four integers take 5 + 3 + 5 + 5 = 18 columns and each number after them 24, so a line
  // with n values has 66 + 24 * n characters, as does the header from hydrograph_header.
  std::string s = num(iyr, 5) + num(imo, 3) + num(kper, 5) + num(kstp, 5) + g24(pertim) + g24(totim);
  for (const auto& v : values) s += g24(v);
  return s;
}

std::string hydrograph_header(const std::vector<std::string>& headings) {
  std::string s = " year mo kper kstp" + std::string(18, ' ') + "PERTIM" + std::string(19, ' ') + "TOTIM";
  for (const auto& h : headings) {
    s += ' ';
    // One blank and 23 characters make a column of 24, which has room for a two-letter type, the
    // underscore and a 20-character label.
    s += padded(h, 23);
  }
  return s;
}

std::vector<std::string> lines_of(const std::string& file) {
  std::vector<std::string> v;
  std::size_t at = 0;
  while (at < file.size()) {
    // Only CR LF ends a record, so a lone line feed stays inside its line. "a\r\nb" gives "a" and
    // "b<no record end>", and a file that ends in CR LF gives no empty last entry.
    std::size_t end = file.find("\r\n", at);
    if (end == std::string::npos) {
      v.push_back(file.substr(at) + "<no record end>");
      break;
    }
    v.push_back(file.substr(at, end - at));
    at = end + 2;
  }
  return v;
}

std::string echo_of(std::string_view header_line) {
  std::string s(1, ' ');
  // Each echo is 1 + 128 characters and CR LF whatever the length of the line, so an empty header
  // line is echoed as 129 blanks.
  s += padded(header_line, 128);
  s += "\r\n";
  return s;
}

std::string echoes_of_step(std::string_view title) {
  std::string s;
  for (const auto& h : listing_header_lines(title)) s += echo_of(h);
  return s;
}

std::string slash_step() {
  std::string s(8, '\n');
  for (int k = 0; k < kReaches; ++k) s += "/\n";
  return s;
}

std::string console_start(const Parameters& p, std::string_view parameter_file) {
  // Together with padded this cuts a name to 80 characters and then removes its trailing blanks,
  // so "case1  " is expected as "case1".
  auto trimmed = [](std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  std::string s = " Open " + std::string(parameter_file) + "\r\n";
  s += " Scenario casename: " + trimmed(padded(p.case_name, 80)) + "\r\n";
  s += " Mask filename: \r\n";
  s += " Mask filename = " + trimmed(padded(p.mask, 80)) + "\r\n";
  s += " First and last calendar year: \r\n";
  return s;
}

Captured run_in_process(const TempDir& dir, std::string_view deliverable,
                        const std::function<void(common::ProgramFrame&)>& body) {
  // The namespace has to be written out, because the bare name would find this function instead of
  // the one in testing_support.
  return testing_support::run_in_process(dir.path(), deliverable, results::kStartupProfile,
                                         {"results.par"}, body);
}

ProgramResult run(std::string_view program, const TempDir& dir) {
  return run_program(program, {"results.par"}, dir.path());
}

}  // namespace results_testing
