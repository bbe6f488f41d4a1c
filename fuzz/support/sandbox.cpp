/*
 * Runs one case at a time inside a single temporary directory and judges how the run ended. The
 * order is fresh, which empties the directory, then write for the files of the case, then
 * run_case, which works in the directory as it stands. A run that breaks a rule ends in finding,
 * so run_case returns only for status 0 or 2, and the caller can then read the outputs and pass
 * them to check_records.
 */
#include "fuzz/support/sandbox.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "fuzz/support/fuzz_channel.h"
#include "tests/support/program_runner.h"

namespace fuzz_support {

Sandbox::Sandbox() {
  // TMPDIR when it is set (the run script points it into its working directory,
  // which it removes, also after a crash), else memory-backed when the machine
  // has it: a case writes and reads several files.
  std::error_code ec;
  const char* tmpdir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. The directory test takes an error code so that a failure
  // there moves on to the next choice instead of throwing.
  std::filesystem::path base = tmpdir && *tmpdir ? std::filesystem::path(tmpdir)
                               : std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                                   ? std::filesystem::path("/dev/shm")
                                   : std::filesystem::temp_directory_path();
  std::string tmpl = (base / "suite-fuzz-XXXXXX").string();
  // The call replaces the six X's inside tmpl itself, so path_ can be taken from it only
  // afterwards.
  if (::mkdtemp(tmpl.data()) == nullptr) finding("fuzz harness: mkdtemp failed");
  path_ = tmpl;
}

Sandbox::~Sandbox() {
  std::error_code ec;
  // With the error code a failed removal is not thrown; an exception leaving a destructor would
  // terminate the process.
  std::filesystem::remove_all(path_, ec);
}

const Sandbox& Sandbox::current() {
  static Sandbox sandbox;  // removed when the fuzzer exits normally
  return sandbox;
}

const Sandbox& Sandbox::fresh() {
  const Sandbox& s = current();
  s.clear();
  return s;
}

// Only the entries go; the directory stays, so path_ holds for the whole process.
void Sandbox::clear() const {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(path_, ec)) std::filesystem::remove_all(entry.path(), ec);
}

void Sandbox::write(std::string_view name, std::string_view bytes) const {
  // Joining with an absolute name would discard path_, so a name that comes from a case has to
  // pass through confined first.
  testing_support::write_file(path_ / std::string(name), bytes);
}

std::string Sandbox::read(std::string_view name) const { return testing_support::read_file(path_ / std::string(name)); }

testing_support::Captured run_case(std::string_view deliverable, const common::StartupProfile& profile,
                                   const std::function<void(common::ProgramFrame&)>& body) {
  testing_support::Captured c =
      testing_support::run_in_process(Sandbox::current().path(), deliverable, profile, {"p.par"}, body);
  // This comes before the status is looked at, so a run that ends in a fault must leave whole
  // console records too.
  check_records("the console", c.out);
  const std::string location = "At line ";
  const std::string at_file = " of file " + std::string(deliverable);
  if (c.status == 0) {
    if (!c.err.empty()) finding("a run that ended with status 0 wrote " + c_literal(c.err));
    return c;
  }
  if (c.status != 2) finding("a run ended with status " + std::to_string(c.status));
  const std::size_t first = c.err.find('\n');
  // The second line end must be the last byte: in "a\nb\n" they lie at 1 and 3, and the size is 4.
  const bool two_lines = first != std::string::npos && c.err.find('\n', first + 1) == c.err.size() - 1;
  std::size_t digits = location.size();
  while (digits < c.err.size() && c.err[digits] >= '0' && c.err[digits] <= '9') ++digits;
  const std::string_view rest = std::string_view(c.err).substr(digits);
  // The order of the tests matters: the character after at_file is looked at only once at_file has
  // matched and the text is known to end in a line end. Requiring a line end or " (unit = " there
  // rejects a longer program name that merely starts the same.
  const bool shaped = two_lines && c.err.compare(0, location.size(), location) == 0 &&
                      digits > location.size() && rest.substr(0, at_file.size()) == at_file &&
                      (rest[at_file.size()] == '\n' || rest.substr(at_file.size(), 9) == " (unit = ") &&
                      c.err.compare(first + 1, common::kCausePrefix.size(), common::kCausePrefix) == 0;
  // Statement 0 is the runner's own: an exception that no input may reach.
  if (!shaped || c.err.compare(0, location.size() + 2, location + "0 ") == 0)
    finding("a fault report out of shape: " + c_literal(c.err));
  return c;
}

void check_records(std::string_view what, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // "a\nb" is reported at byte 1, and "\r\r\n" at byte 0, since the first CR has no LF after it.
    const bool bad = (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) ||
                     (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'));
    if (bad) finding(std::string(what) + ": a line end inside a record at byte " + std::to_string(i) + " of " +
                     c_literal(bytes.substr(0, 2000)));
  }
  // The loop lets "a\r\nb" through, as its one line end is a proper pair; the unfinished "b" is
  // caught here.
  if (!bytes.empty() && bytes.back() != '\n') finding(std::string(what) + ": the last record is not complete");
}

// "../x" becomes ".._x", a plain name, but "." and ".." come back unchanged and are left to the
// caller.
std::string confined(std::string_view name) {
  std::string r(name);
  for (char& c : r)
    if (c == '/') c = '_';
  return r;
}

std::vector<std::string> parts(std::string_view input, std::size_t count) {
  constexpr std::string_view kSeparator = "\n%%%%\n";
  std::vector<std::string> r;
  // The last part takes all that remains, further separators included. For a count of 2,
  // "a\n%%%%\nb" gives "a\n" and "b"; an input that starts with "%%%%" is not split there, because
  // the separator begins with a line end.
  while (r.size() + 1 < count) {
    const std::size_t at = input.find(kSeparator);
    if (at == std::string_view::npos) break;
    r.emplace_back(input.substr(0, at + 1));  // the part keeps its last line end
    input.remove_prefix(at + kSeparator.size());
  }
  r.emplace_back(input);
  // Callers index the parts without checking how many separators there were.
  r.resize(count);
  return r;
}

}  // namespace fuzz_support
