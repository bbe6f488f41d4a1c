/*
 * Turns small in-memory study descriptions into the text of the input files and, separately, into
 * the text the outputs should hold. The input builders end lines with a bare LF, while the
 * expected lists and counts use CR LF. Both sides walk the stress periods from 1 and fill in a
 * quiet record for any period that the caller's map leaves out, so a test spells out only what
 * differs. write_study puts the inputs in a directory, and run_in_process then runs a program body
 * there.
 */
#include "tests/wells/well_study.h"
#include "tools/model_text.h"
#include "wells/wells_run.h"

#include <charconv>

namespace well_study {

namespace {

void append_int(std::string& s, long v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating null, so the end of the digits comes from r.ptr.
  s.append(buf, r.ptr);
}

// Gives exactly n characters: longer text is cut, shorter text is filled with blanks.
std::string padded(const std::string& s, std::size_t n) {
  std::string r = s.substr(0, n);
  r.resize(n, ' ');
  return r;
}

}  // namespace

std::string cell_record(int column, int row, const CellValues& v) {
  std::string s;
  s.reserve(96);
  // Fields 1 to 8: a cell number, row, column, a name, three reals, ibound; then
  // fields 9 to 25 with zeros in those that are not kept.
  append_int(s, (row - 1) * 335 + column);
  s += ' ';
  append_int(s, row);
  s += ' ';
  append_int(s, column);
  s += " c 1.5 2.5 1000.0 1";
  // Position decides the field: inrx47 is field 9 and fosk_2mi field 25, so the literal zeros must
  // stay to keep later values in place.
  const long fields9_25[] = {v.inrx47,  v.tzobsn,  0,         v.vdblzelo, 0,         0,
                             v.vddist,  v.ialluv,  v.qebsol1, v.qebsol2,  0,         0,
                             v.sfr_kq1, v.sfr_kq2, v.sfr_kq3, v.fosk_1mi, v.fosk_2mi};
  for (long f : fields9_25) {
    s += ' ';
    append_int(s, f);
  }
  return s;
}

std::string cell_file(const std::map<std::pair<int, int>, CellValues>& named) {
  std::string s = "cell attributes\n";
  s.reserve(60300 * 56);
  const CellValues zero;
  for (int row = 1; row <= 180; ++row) {
    for (int column = 1; column <= 335; ++column) {
      // The key is column first, then row; a key outside the grid is never looked up and so has no
      // effect.
      auto it = named.find({column, row});
      s += cell_record(column, row, it == named.end() ? zero : it->second);
      s += '\n';
    }
  }
  return s;
}

std::string Parameters::text() const {
  std::string s;
  for (const std::string* n : {&model_well_list, &cell_file, &scenario_list, &basin_list, &count_file})
    s += "'" + *n + "'\n";
  s += std::to_string(mxwell) + "\n";
  s += std::to_string(iscen) + " '" + scenario_name + "'\n";
  s += std::to_string(iyrstart) + " " + frac + "\n";
  s += std::to_string(naug) + "\n";
  // With naug at 0 the text ends here, and monaug, augflow and wells are left out even if filled.
  if (naug > 0) {
    for (int m : monaug) s += std::to_string(m) + " ";
    s += "\n";
    model_text::for_each_schedule_year([&](int year, bool ends_line) {
      auto it = augflow.find(year);
      s += it == augflow.end() ? "0" : it->second;
      s += ends_line ? "\n" : " ";
    });
    s += "\n";
    for (const AugWell& w : wells) {
      s += std::to_string(w.layer) + " " + std::to_string(w.row) + " " + std::to_string(w.column) +
           " ";
      char buf[32];
      // Shortest form that reads back as the same double; std::to_string would round to six
      // decimals.
      auto r = std::to_chars(buf, buf + sizeof buf, w.fraction);
      s.append(buf, r.ptr);
      s += "\n";
    }
  }
  return s;
}

std::string WellList::text() const {
  std::string s;
  for (const auto& h : headers) s += h + "\n";
  for (const auto& l : leading) s += l + "\n";
  for (int isp = 1; isp <= 817; ++isp) {
    auto it = periods.find(isp);
    if (it == periods.end()) {
      s += "0 none\nend\n";
      continue;
    }
    // The count line is copied as given and not checked against the number of wells, so a test can
    // make them disagree.
    s += it->second.count_line + "\n";
    for (const auto& w : it->second.wells) s += w + "\n";
    s += it->second.trailing + "\n";
  }
  return s;
}

int period_of(int year, int month) { return (year - 1939) * 12 + month - 11; }

std::string label_of(int isp) {
  // Inverse of period_of: period 1 gives 11 % 12 + 1 = 12 and year 1939; period 2 gives month 1 of
  // 1940.
  const int month = (isp + 10) % 12 + 1;
  const int year = 1939 + (isp + 10) / 12;
  std::string s;
  if (month < 10) s += '0';
  append_int(s, month);
  s += '/';
  append_int(s, year);
  return s;
}

// Only the text is padded, so count5 must already be five characters wide for the columns to line
// up.
std::string period_header(const std::string& count5, const std::string& text, int isp) {
  return count5 + " " + padded(text, 50) + " " + label_of(isp);
}

std::string trailing_record(const std::string& text) {
  std::string r(1, ' ');
  r += padded(text, 80);
  return r;
}

void write_study(const std::filesystem::path& dir, const Parameters& p, const std::string& cells,
                 const WellList& wells) {
  testing_support::write_file(dir / "p.par", p.text());
  // The name comes from the parameters, so the file written is the one p.par names.
  testing_support::write_file(dir / p.cell_file, cells);
  testing_support::write_file(dir / p.model_well_list, wells.text());
}

std::vector<std::string> default_head() {
  std::vector<std::string> head;
  for (const auto& h : WellList{}.headers) head.push_back(padded(h, 50));
  return head;
}

std::string expected_list(const std::vector<std::string>& head,
                          const std::map<int, ExpectedPeriod>& periods, bool basin, int last) {
  std::string s;
  // The head is written whatever `basin` says; for a basin list the caller passes an empty one.
  for (const auto& h : head) s += h + "\r\n";
  const ExpectedPeriod quiet;
  for (int isp = 1; isp <= last; ++isp) {
    auto it = periods.find(isp);
    const ExpectedPeriod& p = it == periods.end() ? quiet : it->second;
    s += period_header(p.count5, p.text, isp) + "\r\n";
    for (const auto& r : p.records) s += r + "\r\n";
    if (!basin) s += trailing_record(p.trailing) + "\r\n";
  }
  return s;
}

std::string expected_counts(const std::map<int, std::string>& records, int last) {
  std::string s;
  for (int isp = 1; isp <= last; ++isp) {
    auto it = records.find(isp);
    s += (it == records.end() ? std::string("    0    0    0") : it->second) + "\r\n";
  }
  return s;
}

std::string fault(int statement, std::string_view channel, std::string_view cause,
                  std::string_view program) {
  std::string s = "At line ";
  append_int(s, statement);
  s += " of file ";
  s += program;
  // Nothing separates program and channel here, so a non-empty channel brings its own leading
  // blank.
  s += channel;
  s += "\nError: ";
  s += cause;
  s += "\n";
  return s;
}

Captured run_in_process(const std::filesystem::path& dir,
                        const std::function<void(common::ProgramFrame&)>& body,
                        const std::vector<std::string>& args) {
  return testing_support::run_in_process(dir, "Ostrelly", wells::kStartupProfile, args, body);
}

}  // namespace well_study
