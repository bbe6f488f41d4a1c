#include "common/free_format_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/fault.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"
#include "tools/example_random.h"

using namespace common;
using testing_support::crlf;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

// Handed to the reads as the statement number; read_once expects each caught fault to carry it
// back unchanged.
constexpr int kStatement = 41;
// The report text "unit = 21" in FaultNamesTheStatementAndTheChannel spells this value out, so the
// two have to change together.
constexpr int kUnit = 21;
// The channel reads its file in blocks of this size.
constexpr std::size_t kBlock = 256 * 1024;

// A text input connected to a channel, as a deliverable's open connects it.
class Input {
 public:
  explicit Input(std::string_view content, std::string name = "in.txt") {
    std::filesystem::path path = dir_ / name;
    write_file(path, content);
    int fd = ::open(path.c_str(), O_RDONLY);
    channel_ = std::make_unique<Channel>(kUnit, fd, name, Access::ReadOnly, RecordKind::Text, false, true);
  }
  Channel& channel() { return *channel_; }
  // Everything from the read position to the end of the file.
  std::string rest() {
    std::string r;
    InputBuffer& in = channel_->input();
    while (in.next() != in.limit() || in.refill()) {
      r.append(in.peek());
      in.advance_to(in.limit());
    }
    return r;
  }

 private:
  // Declared before the channel, so the directory exists before the file is opened in it and is
  // destroyed after the channel.
  TempDir dir_;
  std::unique_ptr<Channel> channel_;
};

// std::to_chars without a precision writes the shortest text that reads back to the same double.
// Two finite values therefore render alike only when they are equal, and 0.10000000000000001 shows
// as 0.1.
std::string shortest(double v) {
  char b[64];
  return std::string(b, std::to_chars(b, b + sizeof b, v).ptr);
}
// A separate overload, because the shortest text depends on the type: 0.1f gives "0.1" here, but
// widened to double it would give 0.10000000149011612.
std::string shortest(float v) {
  char b[64];
  return std::string(b, std::to_chars(b, b + sizeof b, v).ptr);
}

// The items of one read, written as a list of words: "i" a 32-bit integer, "d" a
// double, "f" a single-precision value, "u" one that is checked and not kept
// (shown as "?"), "t7" a text of 7 characters, "I3", "D3", "F3", "U3", "T3x2"
// arrays (3 elements; texts of 2), "c" a call that notes the values at the moment
// the read gets there. Every kept item starts with a marker value, shown as "_"
// while the read has left it unchanged.
class Items {
 public:
  explicit Items(std::string_view kinds) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < kinds.size()) {
      while (i < kinds.size() && kinds[i] == ' ') ++i;
      std::size_t j = i;
      while (j < kinds.size() && kinds[j] != ' ') ++j;
      if (j > i) words.emplace_back(kinds.substr(i, j - i));
      i = j;
    }
    slots_.reserve(words.size());
    for (const std::string& w : words) {
      Slot s;
      s.kind = static_cast<char>(std::tolower(static_cast<unsigned char>(w[0])));
      bool array = std::isupper(static_cast<unsigned char>(w[0]));
      std::size_t x = w.find('x');
      if (s.kind == 't') {
        s.count = array ? std::stoul(w.substr(1, x - 1)) : 1;
        s.length = std::stoul(array ? w.substr(x + 1) : w.substr(1));
      } else if (array) {
        s.count = std::stoul(w.substr(1));
      }
      s.i.assign(s.kind == 'i' ? s.count : 0, kIntMark);
      s.d.assign(s.kind == 'd' ? s.count : 0, kDoubleMark);
      s.f.assign(s.kind == 'f' ? s.count : 0, kFloatMark);
      s.t.assign(s.kind == 't' ? s.count * s.length : 0, '~');
      slots_.push_back(std::move(s));
    }
    for (Slot& s : slots_) {
      switch (s.kind) {
        case 'i': list_.push_back(ItemRef(std::span<std::int32_t>(s.i))); break;
        case 'd': list_.push_back(ItemRef(std::span<double>(s.d))); break;
        case 'f': list_.push_back(ItemRef(std::span<float>(s.f))); break;
        case 'u': list_.push_back(ItemRef::checked_floats(s.count)); break;
        case 't':
          list_.push_back(ItemRef::texts(s.t.data(), s.count, s.length));
          break;
        case 'c': list_.push_back(ItemRef::call_point(&Items::note, this)); break;
        default: ADD_FAILURE() << "bad item kinds " << kinds;
      }
    }
  }
  std::span<const ItemRef> list() const { return list_; }

  std::string render() const {
    std::string r;
    auto add = [&](const std::string& v) {
      if (!r.empty()) r += ' ';
      r += v;
    };
    for (const Slot& s : slots_) {
      for (std::uint32_t e = 0; e < s.count && s.kind != 'c'; ++e) {
        switch (s.kind) {
          case 'i': add(s.i[e] == kIntMark ? "_" : std::to_string(s.i[e])); break;
          case 'd': add(s.d[e] == kDoubleMark ? "_" : shortest(s.d[e])); break;
          case 'f': add(s.f[e] == kFloatMark ? "_" : shortest(s.f[e])); break;
          case 'u': add("?"); break;
          case 't': {
            std::string v(s.t.data() + e * s.length, s.length);
            add(v == std::string(s.length, '~') ? "_" : "[" + v + "]");
            break;
          }
        }
      }
    }
    return r;
  }
  std::vector<std::string> calls;

 private:
  static constexpr std::int32_t kIntMark = -777777;
  static constexpr double kDoubleMark = -777.25;
  static constexpr float kFloatMark = -777.25f;
  struct Slot {
    char kind = 'i';
    std::uint32_t count = 1;
    std::uint32_t length = 0;
    std::vector<std::int32_t> i;
    std::vector<double> d;
    std::vector<float> f;
    std::vector<char> t;
  };
  static void note(void* self) {
    auto* items = static_cast<Items*>(self);
    items->calls.push_back(items->render());
  }
  std::vector<Slot> slots_;
  std::vector<ItemRef> list_;
};

// Usual goes through read_list, which may take the fast road; GeneralOnly calls read_list_general
// directly, so the same input can be compared by both.
enum class Road { Usual, GeneralOnly };

struct Outcome {
  std::string values;
  std::string fault;  // the cause, when the read faulted
  std::string rest;   // what the next read on the channel starts with
  std::vector<std::string> calls;
};

Outcome read_once(std::string_view content, std::string_view kinds, Road road) {
  Input in(content);
  Items items(kinds);
  Outcome o;
  // The fast road takes only a line that is already in the buffer, as every line
  // but the first of a block is; the first read of a channel finds it empty.
  if (road == Road::Usual) in.channel().input().refill();
  try {
    if (road == Road::GeneralOnly)
      read_list_general(in.channel(), kStatement, items.list());
    else
      read_list(in.channel(), kStatement, items.list());
  } catch (const Fault& f) {
    o.fault = f.cause;
    EXPECT_EQ(f.statement, kStatement);
    EXPECT_EQ(f.unit, kUnit);
    EXPECT_EQ(f.file, "in.txt");
  }
  o.values = items.render();
  o.rest = in.rest();
  o.calls = items.calls;
  return o;
}

struct Case {
  std::string_view input;
  std::string_view kinds;
  std::string_view values;  // after the read, also when it faulted
  std::string_view fault;   // the cause, or empty when the read succeeds
  std::string_view rest;    // where the next read starts (checked when no fault)
};

// Every case runs by both roads, and with LF and with CR LF line ends.
void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    for (bool with_crlf : {false, true}) {
      std::string input = with_crlf ? crlf(c.input) : std::string(c.input);
      // The rest is converted as well, since the unread part of a CR LF file keeps its CR LF line
      // ends.
      std::string rest = with_crlf ? crlf(c.rest) : std::string(c.rest);
      SCOPED_TRACE(::testing::Message() << "input \"" << input << "\" items \"" << c.kinds << "\"");
      Outcome usual = read_once(input, c.kinds, Road::Usual);
      Outcome general = read_once(input, c.kinds, Road::GeneralOnly);
      EXPECT_EQ(usual.values, c.values);
      EXPECT_EQ(usual.fault, c.fault);
      if (c.fault.empty()) {
        // The tables give no rest for a read that faults, so here it is compared only on success.
        // The comparison of the two roads below still covers the position after a fault.
        EXPECT_EQ(usual.rest, rest);
      }
      // The general road is compared with the usual one rather than with the table; together with
      // the checks above this ties both to the expected values.
      EXPECT_EQ(general.values, usual.values);
      EXPECT_EQ(general.fault, usual.fault);
      EXPECT_EQ(general.rest, usual.rest);
    }
  }
}

// In these rows "1,,3" leaves the second item as it was, because nothing stands between the two
// commas. The rest column shows how far a read goes after its last value: "7   \n\nnext\n" leaves
// "\nnext\n", so one line end is taken and the empty line stays for the next read.
TEST(FreeFormatRead, SeparatorsNullValuesAndCommasAtLineEnds) {
  check({
      {"1 2\t3\n", "i i i", "1 2 3", "", ""},
      {"1,,3\n", "i i i", "1 _ 3", "", ""},
      {"1;2 ; 3\n", "i i i", "1 2 3", "", ""},
      {"1 ,  2\n", "i i", "1 2", "", ""},
      {"1, ;3\n", "i i i", "1 _ 3", "", ""},
      {",5\n", "i i", "_ 5", "", ""},
      {"  ;5\n", "i i", "_ 5", "", ""},
      {",\nnext\n", "i", "_", "", "next\n"},
      {"1 2 3\nnext\n", "i i", "1 2", "", "next\n"},
      {"1\n\n  \n2\nnext\n", "i i", "1 2", "", "next\n"},
      // A comma after a line end belongs to it unless a comma came before.
      {"1,\n,2\nnext\n", "i i i", "1 _ 2", "", "next\n"},
      {"1\n,2\nnext\n", "i i", "1 2", "", "next\n"},
      {"1\n ,\n,2\n", "i i", "1 2", "", ""},
      {"1\n,,2\n", "i i i", "1 _ 2", "", ""},
      {"1,\n\n2\n", "i i", "1 2", "", ""},
      {"1,\n,\n,2\n", "i i i i", "1 _ _ 2", "", ""},
      {"1 ;\n,2\n", "i i i", "1 _ 2", "", ""},
      // A semicolon at the start of a continuation line never belongs to the line end.
      {"1\n;2\nnext\n", "i i i", "1 _ 2", "", "next\n"},
      // Before the first value.
      {"\n,5 6\n", "i i", "5 6", "", ""},
      {"  \n;5\n", "i i", "_ 5", "", ""},
      // The read ends: a line end after the last value is taken whole; otherwise the
      // rest of the line goes, whatever stands there.
      {"7\nnext\n", "i", "7", "", "next\n"},
      {"7,\nnext\n", "i", "7", "", "next\n"},
      {"7 , 8 remark\nnext\n", "i", "7", "", "next\n"},
      {"7   \n\nnext\n", "i", "7", "", "\nnext\n"},
      {"1\n2 3 4\nnext\n", "i i", "1 2", "", "next\n"},
      // A carriage return without a line feed is a blank.
      {"1\r2\n", "i i", "1 2", "", ""},
      {"1\r\r\n2\n", "i i", "1 2", "", ""},
      {"abc\rdef\n", "t4 t4", "[abc ] [def ]", "", ""},
  });
}

// A slash ends the read: the items not yet reached keep their values and the rest of the line is
// dropped. "3*5/" fills three of five items. The slash also ends an unquoted text, so
// "C:/model/wells.dat 5" gives "C:" and leaves the integer alone, while the quoted 'C:/a' is taken
// whole.
TEST(FreeFormatRead, Slash) {
  check({
      {"5/\nnext\n", "i i i", "5 _ _", "", "next\n"},
      {"5 / 6\n7\n", "i i", "5 _", "", "7\n"},
      {"5\n/7\nnext\n", "i i", "5 _", "", "next\n"},
      {"/\nnext\n", "i i", "_ _", "", "next\n"},
      {"  /5\n", "i", "_", "", ""},
      {"1, /\n", "i i", "1 _", "", ""},
      {"1,/\n", "i i", "1 _", "", ""},
      {"3*5/\n", "i i i i i", "5 5 5 _ _", "", ""},
      {"2*/\n", "i i i", "_ _ _", "", ""},
      {"C:/model/wells.dat 5\nnext\n", "t7 i", "[C:     ] _", "", "next\n"},
      {"'C:/a' 5\n", "t7 i", "[C:/a   ] 5", "", ""},
      {"'abc'/ 5\n", "t7 i", "[abc    ] _", "", ""},
      {"1.5/2\n", "d d", "1.5 _", "", ""},
  });
}

// A count repeats the value that follows it, and one with nothing after it stands for that many
// null values. Repeats left when the items run out are dropped, as in "4*1 5" for two integers. A
// repeated value keeps the type of the item it was first read for, so "2*1" into an integer and a
// double faults at item 2. The largest count accepted is 200000000; one more is an overflow.
TEST(FreeFormatRead, RepeatCounts) {
  check({
      {"3*7\n8 9\n", "i i i i i", "7 7 7 8 9", "", ""},
      {"2*\nnext\n", "i i", "_ _", "", "next\n"},
      {"4*1 5\nnext\n", "i i", "1 1", "", "next\n"},
      {"3* 7\n", "i i i i", "_ _ _ 7", "", ""},
      {"3*,7\n", "i i i i", "_ _ _ 7", "", ""},
      {"1 2*5\nnext\n", "i i i", "1 5 5", "", "next\n"},
      {"2*-5 1*6\n", "i i i", "-5 -5 6", "", ""},
      {"2*1.5 3\n", "d d d", "1.5 1.5 3", "", ""},
      {"2*1.5d1\n", "f f", "15 15", "", ""},
      {"2*5 6\n", "I3", "5 5 6", "", ""},
      {"2*'a b'\n", "t3 t5", "[a b] [a b  ]", "", ""},
      {"2*abc\n", "t2 t4", "[ab] [abc ]", "", ""},
      {"12*\n", "t2 t2", "_ _", "", ""},
      {"12 12abc *5 ab*\n", "t4 t6 t3 t3", "[12  ] [12abc ] [*5 ] [ab*]", "", ""},
      {"2*3*4\n", "t4 t4", "[3*4 ] [3*4 ]", "", ""},
      {"200000000*5\n", "i i", "5 5", "", ""},
      {"2*\n", "i d", "_ _", "", ""},
      {"0*5\n", "i", "_", "Zero repeat count in item 1 of list input", ""},
      {"1 00*5\n", "i i", "1 _", "Zero repeat count in item 2 of list input", ""},
      {"200000001*5\n", "i", "_", "Repeat count overflow in item 1 of list input", ""},
      {"99999999999999999999999*5\n", "d", "_", "Repeat count overflow in item 1 of list input", ""},
      {"2*1\n", "i d", "1 _", "Read type INTEGER where REAL was expected for item 2", ""},
      {"2*1\n", "i t2", "1 _", "Read type INTEGER where CHARACTER was expected for item 2", ""},
      {"2*1.5\n", "d i", "1.5 _", "Read type REAL where INTEGER was expected for item 2", ""},
      {"2*ab\n", "t2 i", "[ab] _", "Read type CHARACTER where INTEGER was expected for item 2", ""},
      {"2*1.5\n", "d f", "1.5 _", "Read kind 8 REAL where kind 4 is required for item 2", ""},
      {"2*1.5\n", "f d", "1.5 _", "Read kind 4 REAL where kind 8 is required for item 2", ""},
      {"1 2 3 4 5 6 7 8 9 10 2*11\n", "I5 D6 F5", "1 2 3 4 5 6 7 8 9 10 11 _ _ _ _ _",
       "Read kind 8 REAL where kind 4 is required for item 12", ""},
      {"+3*5\n", "i", "_", "Bad integer for item 1 in list input", ""},
      {"3*4*5\n", "i", "_", "Bad integer for item 1 in list input", ""},
      {"*5\n", "i", "_", "Bad integer for item 1 in list input", ""},
      {"*5\n", "d", "_", "Bad real number in item 1 of list input", ""},
      {".5*3\n", "d", "_", "Bad real number in item 1 of list input", ""},
      {"1.5*3\n", "d", "_", "Bad real number in item 1 of list input", ""},
  });
}

// Both ends of the 32-bit range are read and one step beyond each is an overflow. A fault leaves
// its own item unchanged and keeps the earlier ones. Items are numbered by element, not by list
// entry: in "I3 i" the bad value after the array is item 4.
TEST(FreeFormatRead, Integers) {
  check({
      {"2147483647 -2147483648 +7 -0 0000000000012\n", "i i i i i", "2147483647 -2147483648 7 0 12",
       "", ""},
      {"2147483648\n", "i", "_", "Integer overflow while reading item 1", ""},
      {"-2147483649\n", "i", "_", "Integer overflow while reading item 1", ""},
      {"1 99999999999999999999999\n", "i i", "1 _", "Integer overflow while reading item 2", ""},
      {"12.5\n", "i", "_", "Bad integer for item 1 in list input", ""},
      {"1e3\n", "i", "_", "Bad integer for item 1 in list input", ""},
      {"12abc\n", "i", "_", "Bad integer for item 1 in list input", ""},
      {"+ 5\n", "i", "_", "Bad integer for item 1 in list input", ""},
      {"-\n", "i", "_", "Bad integer for item 1 in list input", ""},
      {"'5'\n", "i", "_", "Bad integer for item 1 in list input", ""},
      {"abc\n", "i", "_", "Bad integer for item 1 in list input", ""},
      {"5!\n", "i", "_", "Bad integer for item 1 in list input", ""},
      {"1 2 x\n", "i i i", "1 2 _", "Bad integer for item 3 in list input", ""},
      {"1 2 3 x\n", "I3 i", "1 2 3 _", "Bad integer for item 4 in list input", ""},
  });
}

// The exponent may be written with E, D or Q, or as a sign alone, so "1.5-3" is 0.0015. Two causes
// are kept apart: a finished number without any digit before the exponent, such as "." or ".E5",
// is a floating point error, while text that breaks the form, such as "1.5.3" or ".e", is a bad
// real number.
TEST(FreeFormatRead, Reals) {
  // Half way between 1 and the next double; the digits far after it decide.
  const std::string half = "1.00000000000000011102230246251565404236316680908203125";
  // The tie itself goes to the even neighbour, 1. The final 1, over 900 digits later, puts the
  // number just above the tie, so it must give 1.0000000000000002; a conversion that dropped the
  // far digits would still answer 1.
  const std::string above_half = half + std::string(900, '0') + "1\n";
  // The digit stands 401 places after the point, and the exponent 400 brings it back to 0.1. The
  // range can be judged only after both are combined: the digits alone are below the smallest
  // double and the exponent alone is above the largest.
  const std::string tiny_zeros = "0." + std::string(400, '0') + "1e400\n";
  check({
      {"5 5. .5 -1.25 +2.5\n", "d d d d d", "5 5 0.5 -1.25 2.5", "", ""},
      {"1.5E3 1.5e-3 1d2 1D+2 2q+2 1.5Q-1\n", "d d d d d d", "1500 0.0015 100 100 200 0.15", "", ""},
      {"1.5-3 2+3 -4.-1\n", "d d d", "0.0015 2000 -0.4", "", ""},
      {"1.0950E+03 -2.5545E-01 0.000E+00 1000.25\n", "d d d d", "1095 -0.25545 0 1000.25", "", ""},
      {"0.10000000000000001 12345678901234567\n", "d d", "0.1 12345678901234568", "", ""},
      {"1e0000000000000000000000005\n", "d", "1e+05", "", ""},
      {half + "\n", "d", "1", "", ""},
      {above_half, "d", "1.0000000000000002", "", ""},
      {tiny_zeros, "d", "0.1", "", ""},
      {"-INFINITY inf NaN NAN(1) +Inf nan() Infinity\n", "d d d d d d d", "-inf inf nan nan inf nan inf",
       "", ""},
      // Beyond the range: an infinity or a zero of the sign, or a subnormal number.
      {"1e400 -1e400 1e-400 -1e-400 4e-320\n", "d d d d d", "inf -inf 0 -0 4e-320", "", ""},
      {"1e99999999999999999999999 0e99999999999999999999999 -0\n", "d d d", "inf 0 -0", "", ""},
      {".\n", "d", "_", "Error during floating point read", ""},
      {"+.\n", "d", "_", "Error during floating point read", ""},
      {".E5\n", "d", "_", "Error during floating point read", ""},
      {"1 -.d-5\n", "d d", "1 _", "Error during floating point read", ""},
      {"1.5.3\n", "d", "_", "Bad real number in item 1 of list input", ""},
      {"1.5e x\n", "d", "_", "Bad real number in item 1 of list input", ""},
      {"1.5- \n", "d", "_", "Bad real number in item 1 of list input", ""},
      {".e\n", "d", "_", "Bad real number in item 1 of list input", ""},
      {"1e5x\n", "d", "_", "Bad real number in item 1 of list input", ""},
      {"1e5.\n", "d", "_", "Bad real number in item 1 of list input", ""},
      {"+ 5\n", "d", "_", "Bad real number in item 1 of list input", ""},
      {"e5\n", "d", "_", "Bad real number in item 1 of list input", ""},
      {"infx\n", "d", "_", "Bad real number in item 1 of list input", ""},
      {"INFIN\n", "d", "_", "Bad real number in item 1 of list input", ""},
      {"NAN(1 2)\n", "d", "_", "Bad real number in item 1 of list input", ""},
      {"NAN(1)x\n", "d", "_", "Bad real number in item 1 of list input", ""},
      {"'1.5'\n", "d", "_", "Bad real number in item 1 of list input", ""},
      {"0x10\n", "d", "_", "Bad real number in item 1 of list input", ""},
      {"1 2 3 4 5 6 7 8 9 10 11 x\n", "I5 D6 F5", "1 2 3 4 5 6 7 8 9 10 11 _ _ _ _ _",
       "Bad real number in item 12 of list input", ""},
  });
}

// The tie between 1 and the next float is 1.000000059604644775390625. The first number lies just
// above it and must round up, but the nearest double is the tie itself, which would then go to 1.
// 16777217 is a true tie and goes to the even 16777216.
TEST(FreeFormatRead, SinglePrecisionConvertsStraightFromTheDecimalText) {
  check({
      // Rounding through a double would give 1 for the first.
      {"1.0000000596046447753906258 1.000000059604644775390625\n", "f f", "1.0000001 1", "", ""},
      {"0.1 -2.5545E-01 1d0 16777217\n", "f f f f", "0.1 -0.25545 1 16777216", "", ""},
      {"3.4028236e38 -1e39 1e-46 -1e-46 1e-40\n", "f f f f f", "inf -inf 0 -0 1e-40", "", ""},
      {"-inf nan(x)\n", "f f", "-inf nan", "", ""},
      {".\n", "f", "_", "Error during floating point read", ""},
      {"1.5x\n", "f", "_", "Bad real number in item 1 of list input", ""},
  });
}

std::string first_words(const std::string& s, int n) {
  std::size_t at = 0;
  for (int k = 0; k < n && at != std::string::npos; ++k) at = s.find(' ', at + 1);
  return s.substr(0, at);
}

// Single-precision values that are checked and not kept take what kept ones take,
// and fault as they do: the same cause, item number and place.
TEST(FreeFormatRead, CheckedValuesFaultAsKeptOnesDo) {
  check({
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\nnext\n", "I5 D6 U5", "1 2 3 4 5 6 7 8 9 10 11 ? ? ? ? ?", "",
       "next\n"},
      {"1 2 3 4 5 6 7 8 9 10 11 1e400 -INF nan(x) 1.5D3 +.5\n", "I5 D6 U5", "1 2 3 4 5 6 7 8 9 10 11 ? ? ? ? ?",
       "", ""},
      {"1 2 3 4 5 6 7 8 9 10 11 5.-3 -1e-400 2*7e-46 0.000E+00\n", "I5 D6 U5",
       "1 2 3 4 5 6 7 8 9 10 11 ? ? ? ? ?", "", ""},
      {"1 2 3 4 5 6 7 8 9 10 11 x\n", "I5 D6 U5", "1 2 3 4 5 6 7 8 9 10 11 ? ? ? ? ?",
       "Bad real number in item 12 of list input", ""},
      {"1 2 3 4 5 6 7 8 9 10 11 1 2 1.5.3 4 5\n", "I5 D6 U5", "1 2 3 4 5 6 7 8 9 10 11 ? ? ? ? ?",
       "Bad real number in item 14 of list input", ""},
      {"1 2 3 4 5 6 7 8 9 10 11 1 2 3 4 .\n", "I5 D6 U5", "1 2 3 4 5 6 7 8 9 10 11 ? ? ? ? ?",
       "Error during floating point read", ""},
      {"1 2 3 4 5 6 7 8 9 10 2*11\n", "I5 D6 U5", "1 2 3 4 5 6 7 8 9 10 11 ? ? ? ? ?",
       "Read kind 8 REAL where kind 4 is required for item 12", ""},
      {"1 2 3 4 5 6 7 8 9 10 11 0*1\n", "I5 D6 U5", "1 2 3 4 5 6 7 8 9 10 11 ? ? ? ? ?",
       "Zero repeat count in item 12 of list input", ""},
      {"1 2 3 4 5 6 7 8 9 10 11 1 2 3 4 1.5e", "I5 D6 U5", "1 2 3 4 5 6 7 8 9 10 11 ? ? ? ? ?", "End of file", ""},
      // A reach line broken after 11 values; null values and a slash.
      {"1 2 3 4 5 6 7 8 9 10 11\n12 13 14 15 16 remark\nnext\n", "I5 D6 U5",
       "1 2 3 4 5 6 7 8 9 10 11 ? ? ? ? ?", "", "next\n"},
      {"1,,3 / 5\nnext\n", "U3 f", "? ? ? _", "", "next\n"},
      // A repeated value reaches checked and kept items alike.
      {"3*2.5\n", "u f f", "? 2.5 2.5", "", ""},
      {"1*2.5 3\n", "u f", "? 3", "", ""},
      {"2* 3\n", "u f f", "? _ 3", "", ""},
      {"2*1.5\n", "u d", "? _", "Read kind 4 REAL where kind 8 is required for item 2", ""},
      {"2*1.5\n", "f u", "1.5 ?", "", ""},
      {"2*1\n", "i u", "1 ?", "Read type INTEGER where REAL was expected for item 2", ""},
      {"2*ab\n", "t2 u", "[ab] ?", "Read type CHARACTER where REAL was expected for item 2", ""},
  });
}

// Every form of value in each of the five checked places of a reach line, read
// with the five kept and with the five checked only, by both roads: the same
// fault and the same place where the next read starts.
TEST(FreeFormatRead, CheckedValuesOfAReachLineFaultAsBefore) {
  const char* tokens[] = {"1.5",   "-2.5545E-01", "0.000E+00", "1e400", "-1e-400", "7e-46",    "16777217.000000001",
                          "+5",    "5.",          ".5",        "-.5",   "1.5D+02", "1.5-3",    "-INFINITY",
                          "NaN(7)", "x",          "1.5.3",     "1e5x",  ".",       "+.",       "-",
                          "1.5e",  "1.5e+ 2",     "NAN(1 2)",  "'1.5'", "0x10",    "2*3",      "0*3",
                          "1,",    ",",           "/",         "1/",    "5!",      "1.5*3",    "INFIN"};
  int cases = 0;
  for (const char* token : tokens) {
    for (int place = 12; place <= 16; ++place) {
      for (const char* ending : {"\r\nnext\r\n", ""}) {
        std::string line = "   1   93  154     1     1";
        for (int v = 6; v <= 16; ++v) line += v == place ? std::string("  ") + token : "  " + std::to_string(v) + ".5";
        const std::string content = line + ending;
        SCOPED_TRACE(::testing::Message() << "\"" << content << "\"");
        Outcome kept = read_once(content, "I5 D6 F5", Road::Usual);
        for (Road road : {Road::Usual, Road::GeneralOnly}) {
          Outcome checked = read_once(content, "I5 D6 U5", road);
          EXPECT_EQ(checked.fault, kept.fault);
          EXPECT_EQ(checked.rest, kept.rest);
          EXPECT_EQ(first_words(checked.values, 11), first_words(kept.values, 11));
        }
        ++cases;
      }
    }
  }
  EXPECT_EQ(cases, 350);
}

// Numbers whose form sits at the edge of what std::from_chars takes on its own:
// where it stops early, where it refuses, and where the result leaves the range.
TEST(FreeFormatRead, NumbersAtTheEdgeOfThePlainForm) {
  // Some rows differ only in the last digit around a rounding limit. Half of the smallest
  // subnormal double lies between 2.4703282292062327e-324 and 2.4703282292062328e-324, so the
  // first reads as 0 and the second as 5e-324. Likewise 1.7976931348623158e308 still rounds to the
  // largest double, and 1.7976931348623159e308 becomes an infinity.
  check({
      {"1. .5 -.5 +5 5.-3 1.5+2 -0.\n", "d d d d d d d", "1 0.5 -0.5 5 0.005 150 -0", "", ""},
      {"1. .5 -.5 +5 5.-3\n", "f f f f f", "1 0.5 -0.5 5 0.005", "", ""},
      {"+5 -0 007 -2147483648,2147483647;9\n", "i i i i i i", "5 0 7 -2147483648 2147483647 9", "",
       ""},
      {"-nan 5\n", "d i", "nan 5", "", ""},
      {"-Inf -nan(7) +5\n", "f f f", "-inf nan 5", "", ""},
      {"1.5e 2\n", "d d", "_ _", "Bad real number in item 1 of list input", ""},
      {"7 1.5e\t2\n", "i f", "7 _", "Bad real number in item 2 of list input", ""},
      {"1.5e+ 2\n", "d", "_", "Bad real number in item 1 of list input", ""},
      {"- 5\n", "d", "_", "Bad real number in item 1 of list input", ""},
      {"-.e5\n", "d", "_", "Error during floating point read", ""},
      {"-. 5\n", "d", "_", "Error during floating point read", ""},
      {"1.5x 2\n", "d d", "_ _", "Bad real number in item 1 of list input", ""},
      {"0x1A\n", "d", "_", "Bad real number in item 1 of list input", ""},
      {"0x1A\n", "i", "_", "Bad integer for item 1 in list input", ""},
      {"5.-3\n", "i", "_", "Bad integer for item 1 in list input", ""},
      {"-5x\n", "i", "_", "Bad integer for item 1 in list input", ""},
      {"12*\n", "i i", "_ _", "", ""},
      {"3*1.5 2\n", "d d d d", "1.5 1.5 1.5 2", "", ""},
      // Values a plain token gives beyond the range: from_chars refuses them, and
      // they still read as zeros and infinities of their sign or as subnormals.
      {"1e-400 -1e-400 2.4703282292062327e-324 2.4703282292062328e-324 4.9406564584124654e-324\n",
       "d d d d d", "0 -0 0 5e-324 5e-324", "", ""},
      {"1.7976931348623157e308 1.7976931348623158e308 1.7976931348623159e308 -1e309\n", "d d d d",
       "1.7976931348623157e+308 1.7976931348623157e+308 inf -inf", "", ""},
      {"2.2250738585072011e-308 2.2250738585072014e-308\n", "d d", "2.225073858507201e-308 2.2250738585072014e-308",
       "", ""},
      // 17 significant digits and more.
      {"0.12345678901234567 1234567890123456.7 9007199254740993 -9.8765432109876543e-100\n", "d d d d",
       "0.12345678901234566 1234567890123456.8 9007199254740992 -9.876543210987654e-100", "", ""},
      // Single precision at its boundaries, converted straight from the text:
      // through a double, 16777217.000000001 would tie and round to 16777216.
      {"3.4028235e38 3.40282356e38 3.4028236e38 -3.4028236e38 1.17549435e-38\n", "f f f f f",
       "3.4028235e+38 3.4028235e+38 inf -inf 1.1754944e-38", "", ""},
      {"1.4e-45 7.1e-46 7e-46 -7e-46 1e-50 16777217.000000001\n", "f f f f f f", "1e-45 1e-45 0 -0 0 16777218",
       "", ""},
  });
}

// A text is cut or padded with blanks to the length of its item. Inside quotes a doubled quote
// stands for one and the other kind of quote is an ordinary character; in a text that does not
// begin with a quote, quotes are ordinary too. A closing quote directly followed by a letter is a
// fault, as in "'abc'x".
TEST(FreeFormatRead, Texts) {
  check({
      {"'ab''c'\n", "t7", "[ab'c   ]", "", ""},
      {"abcdefghij\n", "t7", "[abcdefg]", "", ""},
      {"'abcdefghij'\n", "t7", "[abcdefg]", "", ""},
      {"''\n", "t7", "[       ]", "", ""},
      {"\"\" 5\n", "t3 i", "[   ] 5", "", ""},
      {"'a b,c/d'\n", "t7", "[a b,c/d]", "", ""},
      {"\"it's\" 'say \"hi\"' \"a\"\"b\"\n", "t4 t8 t3", "[it's] [say \"hi\"] [a\"b]", "", ""},
      {"ab'cd x\"y\n", "t7 t3", "[ab'cd  ] [x\"y]", "", ""},
      {"a/b 5\nnext\n", "t7 i", "[a      ] _", "", "next\n"},
      {"1.5 -7 x;y\n", "t3 t2 t1 t1", "[1.5] [-7] [x] [y]", "", ""},
      {"'abc'\t5\n", "t3 i", "[abc] 5", "", ""},
      {"'abc',5\n", "t3 i", "[abc] 5", "", ""},
      {"'abc';5\n", "t3 i", "[abc] 5", "", ""},
      {"'abc'!x\n", "t7 t7", "[abc    ] [!x     ]", "", ""},
      {"'abc'x\n", "t7", "_", "Invalid string input in item 1", ""},
      {"5 'abc''d'e\n", "i t7", "5 _", "Invalid string input in item 2", ""},
      // Line ends inside quotes are dropped; the read ends after the closing line.
      {"'ab\ncd' 5\nnext\n", "t7 i", "[abcd   ] 5", "", "next\n"},
      {"'ab\n\ncd'\nnext\n", "t7", "[abcd   ]", "", "next\n"},
      {"'a\rb'\n", "t3", "[ab ]", "", ""},
      // Texts of an array, each cut or padded to its own length.
      {"ab 'c d' efgh\n", "T3x3", "[ab ] [c d] [efg]", "", ""},
  });
}

// What counts is whether the value could stand as it is when the file ends. "5", "1." and even the
// unclosed "'abc" are complete, but "1.5e" and "INFIN" still need characters and report the end of
// the file. With more text after it, "1.5e x" is a bad real number instead.
TEST(FreeFormatRead, EndOfFile) {
  check({
      {"", "i", "_", "End of file", ""},
      {"   \n\n  \n", "t7", "_", "End of file", ""},
      {"5\n", "i i", "5 _", "End of file", ""},
      {"5,\n\n", "i i", "5 _", "End of file", ""},
      {"3*", "i", "_", "End of file", ""},
      {"3*\n", "i i i i", "_ _ _ _", "End of file", ""},
      {"1 -", "i i", "1 _", "End of file", ""},
      {"+", "d", "_", "End of file", ""},
      {"1.5e", "d", "_", "End of file", ""},
      {"1.5e+", "d", "_", "End of file", ""},
      {"1.5-", "d", "_", "End of file", ""},
      {".e", "d", "_", "End of file", ""},
      {"IN", "d", "_", "End of file", ""},
      {"INFIN", "d", "_", "End of file", ""},
      {"NAN(1", "f", "_", "End of file", ""},
      // A value that the end of the file ends is complete.
      {"5", "i", "5", "", ""},
      {"5 remark", "i", "5", "", ""},
      {"5 6 7", "i i", "5 6", "", ""},
      {"5 /", "i i", "5 _", "", ""},
      {"1.", "d", "1", "", ""},
      {"-inf", "d", "-inf", "", ""},
      {"NAN(1)", "d", "nan", "", ""},
      {"abc", "t4", "[abc ]", "", ""},
      {"'abc", "t4", "[abc ]", "", ""},
      {"'ab\ncd", "t4", "[abcd]", "", ""},
      {"'abc'", "t4", "[abc ]", "", ""},
      {"5\r", "i", "5", "", ""},
      {".", "d", "_", "Error during floating point read", ""},
  });
}

TEST(FreeFormatRead, NextReadStartsOnTheLineAfterTheLastLineUsed) {
  const char* files[] = {"1 2 remark\n\n3\n4 5\n'a\nb' 6 /\nlast", "1 2 remark\r\n\r\n3\r\n4 5\r\n'a\r\nb' 6 /\r\nlast"};
  for (const char* content : files) {
    SCOPED_TRACE(content);
    Input in(content);
    std::int32_t a = 0, b = 0, c = 0, d = 0;
    Text<2> t;
    read_free_format(in.channel(), kStatement, a);
    EXPECT_EQ(a, 1);
    // Takes 3 from one line and 4 from the next; the 5 left on that line is dropped when the read
    // ends.
    read_free_format(in.channel(), kStatement, b, c);  // the empty line is skipped
    EXPECT_EQ(b, 3);
    EXPECT_EQ(c, 4);
    read_free_format(in.channel(), kStatement, t, d);
    EXPECT_EQ(t.view(), "ab");
    EXPECT_EQ(d, 6);
    // The slash line was used up by the read before, so this one starts at "last", which is cut to
    // the two characters of the item.
    read_free_format(in.channel(), kStatement, t);
    EXPECT_EQ(t.view(), "la");
    try {
      read_free_format(in.channel(), kStatement, a);
      ADD_FAILURE() << "a read after the last line must meet the end of the file";
    } catch (const Fault& f) {
      EXPECT_EQ(f.cause, "End of file");
    }
  }
}

TEST(FreeFormatRead, StepBackAfterAReadReturnsToItsLine) {
  Input in("HD 1 2 3 label\nnext\n");
  Text<2> type;
  Text<20> label;
  std::int32_t lay = 0, row = 0, col = 0;
  read_free_format(in.channel(), kStatement, type);
  EXPECT_EQ(in.channel().input().offset(), 15u);
  ASSERT_EQ(in.channel().input().step_back(), 0);
  read_free_format(in.channel(), kStatement, type, lay, row, col, label);
  EXPECT_EQ(type.view(), "HD");
  EXPECT_EQ(lay + row + col, 6);
  EXPECT_EQ(label.trimmed(), "label");
  EXPECT_EQ(in.rest(), "next\n");
}

// Success does not mean that a value was stored: "/" and "," succeed and leave v at -1, the same
// value that a failed read leaves. A caller therefore has to set the variable beforehand to a
// value it can recognise.
TEST(FreeFormatRead, TryReadReturnsTheFailureAndKeepsTheValue) {
  struct TryCase {
    std::string_view input;
    bool ok;
    std::int32_t value;
  } cases[] = {
      {"5\n", true, 5}, {"/\n", true, -1}, {",\n", true, -1}, {"", false, -1},
      {"\n\n", false, -1}, {"x\n", false, -1}, {"2147483648\n", false, -1}, {"3*", false, -1},
  };
  for (const TryCase& c : cases) {
    SCOPED_TRACE(c.input);
    Input in(c.input);
    std::int32_t v = -1;
    EXPECT_EQ(try_read_free_format(in.channel(), kStatement, v), c.ok);
    EXPECT_EQ(v, c.value);
  }
}

// A call runs when the items before it in the list have been dealt with, so it sees those values
// and not the later ones. A slash does not suppress it: "1 /" still gives "1 _ _". A fault at an
// earlier item does, as in "1 x 3", whereas a fault after it comes too late to matter.
TEST(FreeFormatRead, CallsComeOnceWhenTheReadGetsThere) {
  struct CallCase {
    std::string_view input;
    std::string_view kinds;
    std::vector<std::string> calls;
    std::string_view values;
    std::string_view fault;
  } cases[] = {
      {"1 2 3\n", "i i c i", {"1 2 _"}, "1 2 3", ""},
      {"1\n2 3\n", "i i c i", {"1 2 _"}, "1 2 3", ""},
      {"1 2,3\n", "i i c i", {"1 2 _"}, "1 2 3", ""},
      {"1 /\n", "i i c i", {"1 _ _"}, "1 _ _", ""},
      {"2*5 6\n", "i c i", {"5 _"}, "5 5", ""},
      {"7\n", "c i c", {"_", "7"}, "7", ""},
      {"1 2 x\n", "i i c i", {"1 2 _"}, "1 2 _", "Bad integer for item 3 in list input"},
      {"1 x 3\n", "i i c i", {}, "1 _ _", "Bad integer for item 2 in list input"},
  };
  for (const CallCase& c : cases) {
    for (Road road : {Road::Usual, Road::GeneralOnly}) {
      SCOPED_TRACE(::testing::Message() << c.input << " " << c.kinds << " general " << (road == Road::GeneralOnly));
      Outcome o = read_once(c.input, c.kinds, road);
      EXPECT_EQ(o.calls, c.calls);
      EXPECT_EQ(o.values, c.values);
      EXPECT_EQ(o.fault, c.fault);
    }
  }
}

TEST(FreeFormatRead, FaultNamesTheStatementAndTheChannel) {
  constexpr int kStmtRead = 7;
  Input in("", "wells.dat");
  std::int32_t v = 0;
  try {
    read_free_format(in.channel(), kStmtRead, v);
    FAIL() << "an empty file has no value";
  } catch (const Fault& f) {
    EXPECT_EQ(fault_report("Ostrelly", f), "At line " + std::to_string(kStmtRead) +
                                               " of file Ostrelly (unit = 21, file = 'wells.dat')\nError: End of file\n");
  }
}

// Values and line ends that straddle the edge of the channel's buffer, and values
// longer than the buffer itself.
TEST(FreeFormatRead, ValuesAcrossTheBufferEdge) {
  struct EdgeCase {
    std::string content;
    std::string_view kinds;
    std::string_view values;
    std::string_view rest;
  };
  // Leaves four bytes of the first block. "12345" is thus split after the 4, "1.5 " fills the
  // block so that the CR LF opens the next one, and "  1\r" puts the edge between the carriage
  // return and its line feed.
  const std::string pad(kBlock - 4, ' ');
  // Longer than one block of 262144 bytes, so a number built from it cannot fit in the buffer at
  // once. In "0." + zeros + "15e300001" the 1 stands at place 300001 after the point, which the
  // exponent cancels, giving 1.5.
  const std::string long_zeros(300000, '0');
  std::vector<EdgeCase> cases = {
      {pad + "12345 7\nnext\n", "i i", "12345 7", "next\n"},
      {pad + "1.5 \r\n2\nnext\n", "d i", "1.5 2", "next\n"},
      {pad + "  1\r\n2\nnext\n", "i i", "1 2", "next\n"},
      {pad + "'abcdef' 3\n", "t4 i", "[abcd] 3", ""},
      {pad + "   5\r", "i", "5", ""},
      {"0." + long_zeros + "15e300001 " + long_zeros + "42 " + std::string(300000, 'x') + " 9\nnext\n",
       "d i t3 i", "1.5 42 [xxx] 9", "next\n"},
      {"1 " + std::string(kBlock * 2, ' ') + "\n\n2 remark" + std::string(kBlock, '.') + "\nnext\n", "i i",
       "1 2", "next\n"},
  };
  for (const EdgeCase& c : cases) {
    for (Road road : {Road::Usual, Road::GeneralOnly}) {
      SCOPED_TRACE(::testing::Message() << c.kinds << " " << c.values);
      Outcome o = read_once(c.content, c.kinds, road);
      EXPECT_EQ(o.fault, "");
      EXPECT_EQ(o.values, c.values);
      EXPECT_EQ(o.rest, c.rest);
    }
  }
}

// Reads that take turns on two channels give what each channel gives alone: the
// fast road's knowledge of where a line feed lies belongs to no one channel.
TEST(FreeFormatRead, ReadsTakingTurnsOnTwoChannels) {
  std::string one, two;
  for (int k = 0; k < 3000; ++k) {
    one += std::to_string(k) + " " + std::to_string(k % 7) + ".25E+0" + std::to_string(k % 3) + "\n";
    two += "  -" + std::to_string(k * 3 + 1) + std::string(static_cast<std::size_t>(k % 90), ' ') + "\r\n";
  }
  Input a(one), b(two), alone(one);
  for (int k = 0; k < 3000; ++k) {
    Items ia("i d"), ib("i"), ialone("i d");
    read_list(a.channel(), kStatement, ia.list());
    read_list(b.channel(), kStatement, ib.list());
    read_list(alone.channel(), kStatement, ialone.list());
    ASSERT_EQ(ia.render(), ialone.render()) << k;
    ASSERT_EQ(a.channel().input().offset(), alone.channel().input().offset()) << k;
    ASSERT_EQ(ib.render(), "-" + std::to_string(k * 3 + 1)) << k;
  }
  EXPECT_EQ(a.rest(), "");
  EXPECT_EQ(b.rest(), "");
}

// The result of a series of reads: for each read its values, its fault and the
// channel's offset after it; the series stops at the first fault.
std::vector<std::string> read_series(Channel& ch, const std::vector<std::string_view>& specs, Road road) {
  std::vector<std::string> r;
  for (std::string_view kinds : specs) {
    Items items(kinds);
    std::string fault;
    try {
      if (road == Road::GeneralOnly)
        read_list_general(ch, kStatement, items.list());
      else
        read_list(ch, kStatement, items.list());
    } catch (const Fault& f) {
      fault = f.cause;
    }
    r.push_back(items.render() + " | " + fault + " | " + std::to_string(ch.input().offset()));
    if (!fault.empty()) break;
  }
  return r;
}

// The same reads wherever the channel's first block ends: the file comes through
// a pipe that holds only the bytes before the cut when the channel first reads,
// so the cut falls inside a value, between a carriage return and its line feed,
// directly after a line feed, and so on. Every cut gives what one whole block
// gives.
TEST(FreeFormatRead, ReadsAgreeWhereverTheFirstBlockEnds) {
  struct Series {
    std::string content;
    std::vector<std::string_view> specs;
  };
  const std::string reach =
      "   1   93  154     1     1    4.2235E+06  9.8324E+01   4.2236E+06  9.297E+01  1.513E+02  8.532E+01  "
      "5.44955E+03  1.190E+00  6.032E+01  1.762E+04  1.395E-01\r\n";
  const std::vector<Series> series = {
      {reach + reach + "  2 -3 +4 5 6 1. .5 -.5 5.-3 -nan 1e400 1e-400 16777217.000000001 7e-46 2 3\n",
       {"I5 D6 F5", "I5 D6 F5", "I5 D6 F5"}},
      // A reach line broken after 11 values, trailing blanks, empty lines before a line.
      {"1 2 3 4 5 6 7 8 9 10 11\n12 13 14 15 16 remark\n\n  \n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16   \r\n7",
       {"I5 D6 F5", "I5 D6 F5", "i"}},
      // Forms the fast road hands over, and faults after plain values.
      {"1 2,3 2*4\n'a b' 5/\n1.5d0 1.5e 2\n", {"i i i i i", "t3 i i", "d d d"}},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16x\n", {"I5 D6 F5"}},
      {"2147483647 2147483648\n", {"i i"}},
  };
  for (const Series& s : series) {
    Input whole(s.content);
    const std::vector<std::string> expected = read_series(whole.channel(), s.specs, Road::GeneralOnly);
    for (std::size_t cut = 0; cut <= s.content.size(); ++cut) {
      for (Road road : {Road::Usual, Road::GeneralOnly}) {
        SCOPED_TRACE(::testing::Message() << "cut " << cut << " general " << (road == Road::GeneralOnly)
                                          << " in \"" << s.content << "\"");
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        Channel ch(kUnit, fds[0], "in.txt", Access::ReadOnly, RecordKind::Text, false, true);
        ASSERT_EQ(::write(fds[1], s.content.data(), cut), static_cast<ssize_t>(cut));
        if (cut > 0) {
          ASSERT_TRUE(ch.input().refill());
          ASSERT_EQ(ch.input().peek().size(), cut);
        }
        const std::size_t rest = s.content.size() - cut;
        ASSERT_EQ(::write(fds[1], s.content.data() + cut, rest), static_cast<ssize_t>(rest));
        ::close(fds[1]);
        EXPECT_EQ(read_series(ch, s.specs, road), expected);
      }
    }
  }
}

// Many reads from one file by both roads: every read gives the same values and
// leaves the channel at the same place. The file spans several buffers and mixes
// plain lines with every kind of line the fast road hands over.
TEST(FreeFormatRead, BothRoadsAgreeOverAWholeFile) {
  example::Rng rng(12345, example::Stream::results);
  auto pick = [&](int n) { return static_cast<int>(rng.next() % static_cast<unsigned>(n)); };
  auto real_text = [&]() -> std::string {
    static const char* forms[] = {"%.4E", "%.3E", "%.2f", "%.17g", "%g"};
    char b[64];
    double v = std::ldexp(static_cast<double>(rng.next() % 1000000) - 500000.0, pick(40) - 30);
    std::snprintf(b, sizeof b, forms[pick(5)], v);
    return b;
  };
  std::string content;
  int lines = 0;
  while (content.size() < 3 * kBlock) {
    std::vector<std::string> v;
    for (int k = 0; k < 5; ++k) v.push_back(std::to_string(static_cast<int>(rng.next() % 200000) - 100000));
    for (int k = 0; k < 11; ++k) v.push_back(real_text());
    v.push_back(pick(2) ? "abc" : "'a b'");
    // Tokens at the edge of the plain form, none of them a fault.
    static const char* edge_reals[] = {"1.", ".5", "-.5", "+5", "5.-3", "1.5+2", "-nan", "NaN(7)", "-Inf",
                                       "1e400", "-1e-400", "2.4703282292062328e-324", "1.7976931348623159e308",
                                       "0.12345678901234567", "16777217.000000001", "3.4028236e38", "7e-46",
                                       "1.5D+02", "2q-1", "-0.", "00012.50"};
    static const char* edge_integers[] = {"+5", "-0", "007", "2147483647", "-2147483648"};
    int kind = pick(14);
    if (kind == 0) v[3] = "";                               // a null value
    if (kind == 1) v[7] = "1.5D+02";                         // an exponent letter D
    if (kind == 2) v[6] = "2*" + v[6], v.erase(v.begin() + 7);  // a repeat count
    if (kind == 3) v[16] = "'quoted\ntext'";                // a text over two lines
    if (kind == 4) content += "\n  \n";                      // empty lines before
    if (kind == 12)
      for (int k = 0; k < 3; ++k) v[5 + pick(11)] = edge_reals[pick(std::size(edge_reals))];
    if (kind == 13) v[pick(5)] = edge_integers[pick(std::size(edge_integers))];
    std::string line;
    for (std::size_t k = 0; k < v.size(); ++k) {
      if (k > 0) line += kind == 0 || kind == 5 ? "," : (kind == 6 && k == 9 ? "\n" : (pick(8) ? " " : "\t "));
      line += v[k];
    }
    if (kind == 7) line += " remark";
    if (kind == 8) line.replace(line.find(' ', line.size() / 2), 1, "\n\n");  // values go on after an empty line
    line += kind == 9 || pick(2) ? "\r\n" : "\n";
    content += line;
    ++lines;
  }
  Input a(content), b(content);
  for (int r = 0; r < lines; ++r) {
    Items ia("I5 D6 F5 t8"), ib("I5 D6 F5 t8");
    std::string fa, fb;
    try { read_list(a.channel(), kStatement, ia.list()); } catch (const Fault& f) { fa = f.cause; }
    try { read_list_general(b.channel(), kStatement, ib.list()); } catch (const Fault& f) { fb = f.cause; }
    ASSERT_EQ(fa, fb) << "read " << r;
    ASSERT_EQ(ia.render(), ib.render()) << "read " << r;
    ASSERT_EQ(a.channel().input().offset(), b.channel().input().offset()) << "read " << r;
    ASSERT_EQ(fa, "") << "read " << r;
  }
  EXPECT_EQ(a.rest(), "");
}

TEST(FreeFormatRead, ModelReachListing) {
  if (!testing_support::has_real_files()) GTEST_SKIP() << "no real model files";
  Input usual(testing_support::read_file(testing_support::real_file("test1tr.flw")));
  Input general(testing_support::read_file(testing_support::real_file("test1tr.flw")));
  auto skip_lines = [](Channel& c, int n) {
    for (int k = 0; k < n;) {
      InputBuffer& in = c.input();
      if (in.next() == in.limit() && !in.refill()) return false;
      if (*in.next() == '\n') ++k;
      in.advance(1);
    }
    return true;
  };
  int steps = 0;
  while (skip_lines(usual.channel(), 8) && skip_lines(general.channel(), 8) &&
         !usual.channel().input().at_end()) {
    for (int k = 0; k < 36; ++k) {
      Items a("I5 D6 F5"), b("I5 D6 F5");
      read_list(usual.channel(), kStatement, a.list());
      read_list_general(general.channel(), kStatement, b.list());
      ASSERT_EQ(a.render(), b.render());
      ASSERT_EQ(usual.channel().input().offset(), general.channel().input().offset());
      if (steps == 0 && k == 0) {
        EXPECT_EQ(a.render(), "1 1 1 1 1 25 0.77759 24.222 0 0 0 1094.22 1.174 12.98 0.5843 0.4436");
      }
    }
    ASSERT_EQ(usual.channel().input().offset(), general.channel().input().offset());
    ++steps;
  }
  EXPECT_GT(steps, 1);
}

}  // namespace
