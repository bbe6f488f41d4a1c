// The binary record reader and the head and budget record pairs, against a
// model of the frame rules on the file held in memory: what every item gets,
// the fault of each read (end of file, corrupt file, past the end of a record,
// a file that ends inside an item), the file position after every step and the
// console echo of the budget headers.
//
// The file is either the fuzzer's bytes as they stand, with a sequence of reader
// steps, or one built from a short description of frames (each frame's leading
// length, the data it really holds, its trailing length), so that arrays of
// 482,400 bytes, records of several frames and lengths up to 2 GB come from a
// few bytes of input; such files are read as record pairs.

#include <fuzzer/FuzzedDataProvider.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/binary_record_reader.h"
#include "common/grid.h"
#include "fuzz/support/fuzz_channel.h"
#include "results/record_pairs.h"
#include "tools/model_records.h"

namespace {

using fuzz_support::finding;
using fuzz_support::c_literal;
using fuzz_support::Raised;

constexpr results::BudgetPairStatements kBudget{31, 32, 33};
constexpr results::HeadPairStatements kHead{34, 35};
constexpr int kStepStatement = 36;
constexpr std::size_t kGridBytes = common::Grid<double>::byte_size();
constexpr std::size_t kMaxBuilt = 3 << 20;

// ---- The model.

class Model {
 public:
  explicit Model(const std::string& file) : f_(file) {}

  std::uint64_t position() const { return pos_; }
  const Raised& raised() const { return raised_; }

  // The statement of the record: begin_record names it, and the reads of the
  // record fault with it (a fresh channel has none: 0).
  bool begin_record(int st) {
    statement_ = st;
    return begin_frame();
  }
  bool read_item(std::string& out, std::size_t n) {
    while (n > 0) {
      if (left_ == 0) {
        if (!continues_) return fault(common::kBinaryPastEndOfRecord);
        pos_ += 4;
        if (!begin_frame()) return false;
        continue;
      }
      const std::uint64_t take = n < left_ ? n : left_;
      const std::uint64_t got = take < available() ? take : available();
      out.append(f_, static_cast<std::size_t>(pos_), static_cast<std::size_t>(got));
      pos_ += got;
      left_ -= got;
      n -= static_cast<std::size_t>(got);
      if (got < take) return fault(common::kBinaryStructureCorrupted);
    }
    return true;
  }
  bool end_record() {
    pos_ += left_ + 4;
    while (continues_) {
      if (!begin_frame()) return false;
      pos_ += left_ + 4;
    }
    left_ = 0;
    return true;
  }

 private:
  std::uint64_t available() const { return pos_ < f_.size() ? f_.size() - pos_ : 0; }
  bool begin_frame() {
    const std::uint64_t got = available() < 4 ? available() : 4;
    if (got == 0) return fault(common::kBinaryEndOfFile);
    if (got < 4) {
      pos_ += got;
      return fault(common::kBinaryCorruptFile);
    }
    const auto* b = reinterpret_cast<const unsigned char*>(f_.data() + pos_);
    pos_ += 4;
    const std::int64_t length = common::decode_int32_le(b);
    continues_ = length < 0;
    left_ = static_cast<std::uint64_t>(continues_ ? -length : length);
    return true;
  }
  bool fault(std::string_view cause) {
    raised_ = {true, {statement_, fuzz_support::kUnit, std::string(fuzz_support::kInputName), std::string(cause)}};
    return false;
  }

  const std::string& f_;
  std::uint64_t pos_ = 0;
  std::uint64_t left_ = 0;
  bool continues_ = false;
  int statement_ = 0;
  Raised raised_;
};

// ---- The file.

// Frames from their description: the leading length says one thing, the data and
// the trailing length may say another.
std::string build_file(FuzzedDataProvider& in) {
  std::string f;
  const int frames = in.ConsumeIntegralInRange<int>(1, 24);
  for (int i = 0; i < frames && f.size() < kMaxBuilt; ++i) {
    std::size_t data = 0;
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
      case 0: data = 36; break;                      // a budget header
      case 1: data = 52; break;                      // a head header
      case 2: data = kGridBytes; break;              // an array
      case 3: data = kGridBytes / 2; break;          // single-precision values
      case 4: data = kGridBytes + in.ConsumeIntegralInRange<std::size_t>(0, 16) * 8; break;
      default: data = in.ConsumeIntegralInRange<std::size_t>(0, 600); break;
    }
    if (f.size() + data > kMaxBuilt) data = kMaxBuilt - f.size();
    // The leading length: the data's, its negative (the record goes on), or any.
    std::int32_t length = static_cast<std::int32_t>(data);
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
      case 0: length = -length; break;
      case 1: length = in.ConsumeIntegral<std::int32_t>(); break;
      case 2: length = static_cast<std::int32_t>(data) + in.ConsumeIntegralInRange<std::int32_t>(-8, 8); break;
      default: break;
    }
    model_records::append_int32(f, length);
    // The data: a short pattern over and over, with the integers of a header at its start.
    std::string pattern = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(1, 16));
    if (pattern.empty()) pattern = std::string(1, '\0');
    while (pattern.size() < data) pattern += pattern;
    const std::size_t start = f.size();
    f.append(pattern, 0, data);
    for (std::size_t k = 0; k + 4 <= data && k < 16 && in.ConsumeBool(); k += 4) {
      const auto v = in.ConsumeIntegralInRange<std::int32_t>(-200000, 200000);
      model_records::put_int32(f.data() + start + k, v);
    }
    if (in.ConsumeIntegralInRange<int>(0, 9) > 0) model_records::append_int32(f, length);  // the trailing length, sometimes missing
  }
  if (in.ConsumeBool()) f.resize(f.size() - std::min<std::size_t>(f.size(), in.ConsumeIntegralInRange<std::size_t>(0, 9)));
  return f;
}

// ---- The steps.

struct Real {
  explicit Real(const std::string& file)
      : in(fuzz_support::memory_channel(file, common::RecordKind::Binary)),
        console_file(fuzz_support::memory_channel("")),
        console(6, ::dup(console_file->fd()), "", common::Access::WriteOnly, common::RecordKind::Text, false,
                true),
        reader(*in) {}
  std::unique_ptr<common::Channel> in;
  std::unique_ptr<common::Channel> console_file;
  common::Channel console;
  common::BinaryRecordReader reader;
};

common::Grid<double>& grid() {
  static auto* g = new common::Grid<double>("term");
  return *g;
}

std::string echo_line(std::int32_t kstp, std::int32_t kper, const std::string& text, std::int32_t ncol,
                      std::int32_t nrow, std::int32_t nlay, std::int32_t istp, std::int32_t imo,
                      std::int32_t iyr) {
  auto i5 = [](std::int32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%5d", v);
    return std::string(b).size() > 5 ? std::string(5, '*') : std::string(b);
  };
  return i5(kstp) + i5(kper) + text + i5(ncol) + i5(nrow) + i5(nlay) + i5(istp) + i5(imo) + i5(iyr) + "\r\n";
}

std::int32_t int32_of(const std::string& s, std::size_t at) {
  return common::decode_int32_le(reinterpret_cast<const unsigned char*>(s.data() + at));
}

struct Checker {
  const std::string& file;
  Model model;
  Real real;
  std::string echo;  // what the model says the console holds
  int step = 0;

  explicit Checker(const std::string& f) : file(f), model(f), real(f) {}

  [[noreturn]] void differ(const std::string& what, const std::string& want, const std::string& got) {
    std::string shown = file.size() <= 512 ? c_literal(file) : "(" + std::to_string(file.size()) + " bytes)";
    finding("step " + std::to_string(step) + ", " + what + ", file " + shown + "\n  expected: " + want +
            "\n  got:      " + got);
  }

  // Runs one step on both; false once either has raised a fault.
  template <class Act>
  bool run(const char* what, bool model_ok, Act act) {
    ++step;
    Raised raised;
    try {
      act();
    } catch (const common::Fault& f) {
      raised = {true, f};
    }
    if (!(raised == model.raised()) || model_ok == raised.any)
      differ(std::string(what) + ": the fault", fuzz_support::describe(model.raised()), fuzz_support::describe(raised));
    if (!raised.any && real.in->input().offset() != model.position())
      differ(std::string(what) + ": the position", std::to_string(model.position()),
             std::to_string(real.in->input().offset()));
    return !raised.any;
  }

  bool item(std::size_t n) {
    std::string want;
    const bool ok = model.read_item(want, n);
    std::string got(n, '\0');
    if (!run("item", ok, [&] { real.reader.read_item(got.data(), n); })) return false;
    if (got != want) differ("item of " + std::to_string(n) + " bytes", c_literal(want), c_literal(got));
    return true;
  }

  bool budget_pair(std::int32_t istp, std::int32_t imo, std::int32_t iyr) {
    std::string header, array;
    const bool header_ok = model.begin_record(kBudget.header) && model.read_item(header, 36) &&
                           model.end_record();
    if (header_ok)
      echo += echo_line(int32_of(header, 0), int32_of(header, 4), header.substr(8, 16), int32_of(header, 24),
                        int32_of(header, 28), int32_of(header, 32), istp, imo, iyr);
    const bool ok = header_ok && model.begin_record(kBudget.array) &&
                    model.read_item(array, kGridBytes) && model.end_record();
    std::int32_t kstp = -1, kper = -1;
    if (!run("budget pair", ok, [&] {
          results::read_budget_pair(real.reader, kBudget, real.console, grid(), kstp, kper, istp, imo, iyr);
        }))
      return false;
    if (kstp != int32_of(header, 0) || kper != int32_of(header, 4))
      differ("budget pair: KSTP and KPER", std::to_string(int32_of(header, 0)) + " " + std::to_string(int32_of(header, 4)),
             std::to_string(kstp) + " " + std::to_string(kper));
    if (std::memcmp(grid().data(), array.data(), kGridBytes) != 0) differ("budget pair: the array", "", "");
    return true;
  }

  bool head_pair() {
    std::string header, array;
    const bool ok = model.begin_record(kHead.header) && model.read_item(header, 52) &&
                    model.end_record() && model.begin_record(kHead.array) &&
                    model.read_item(array, kGridBytes) && model.end_record();
    std::int32_t kstp = -1, kper = -1;
    double pertim = -1, totim = -1;
    if (!run("head pair", ok,
             [&] { results::read_head_pair(real.reader, kHead, grid(), kstp, kper, pertim, totim); }))
      return false;
    const auto* h = reinterpret_cast<const unsigned char*>(header.data());
    if (kstp != int32_of(header, 0) || kper != int32_of(header, 4) ||
        std::memcmp(&pertim, h + 8, 8) != 0 || std::memcmp(&totim, h + 16, 8) != 0)
      differ("head pair: the header fields", "", "");
    if (std::memcmp(grid().data(), array.data(), kGridBytes) != 0) differ("head pair: the array", "", "");
    return true;
  }

  void check_console() {
    real.console.output().flush(0);
    std::string got;
    ::lseek(real.console.fd(), 0, SEEK_SET);
    char b[4096];
    for (ssize_t n; (n = ::read(real.console.fd(), b, sizeof b)) > 0;) got.append(b, static_cast<std::size_t>(n));
    if (got != echo) differ("the console", c_literal(echo), c_literal(got));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool built = in.ConsumeBool();
  std::vector<int> steps(in.ConsumeIntegralInRange<std::size_t>(1, 24));
  for (int& s : steps) s = in.ConsumeIntegralInRange<int>(0, built ? 1 : 7);
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < steps.size(); ++i) sizes.push_back(in.ConsumeIntegralInRange<std::size_t>(0, 40));
  const std::string file = built ? build_file(in) : in.ConsumeRemainingBytesAsString();

  Checker c(file);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    bool ok = true;
    const int st = kStepStatement;
    switch (built ? steps[i] + 6 : steps[i]) {
      case 0: ok = c.run("begin", c.model.begin_record(st), [&] { c.real.reader.begin_record(st); }); break;
      case 1: ok = c.item(sizes[i]); break;
      case 2: ok = c.item(sizes[i] == 0 ? kGridBytes : 8); break;
      case 3: ok = c.run("end", c.model.end_record(), [&] { c.real.reader.end_record(); }); break;
      case 4: {
        std::string want;
        const bool m = c.model.read_item(want, 4);
        std::int32_t v = 0;
        ok = c.run("int32", m, [&] { v = c.real.reader.read_int32(); });
        if (ok && v != int32_of(want, 0)) c.differ("int32", std::to_string(int32_of(want, 0)), std::to_string(v));
        break;
      }
      case 5: {
        std::string want;
        const bool m = c.model.read_item(want, 8);
        double v = 0;
        ok = c.run("double", m, [&] { v = c.real.reader.read_double(); });
        if (ok && std::memcmp(&v, want.data(), 8) != 0) c.differ("double", c_literal(want), "");
        break;
      }
      case 6: ok = c.budget_pair(static_cast<std::int32_t>(i % 3) + 1, 12, 1939 + static_cast<std::int32_t>(sizes[i])); break;
      default: ok = c.head_pair(); break;
    }
    if (!ok) break;
  }
  c.check_console();
  return 0;
}
