#include "common/record_format.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/fault.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

using namespace common;
using testing_support::crlf;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

// Passed to the read and write calls here, and expected back unchanged in the statement of a fault
// they raise.
constexpr int kStmt = 417;

// Runs f and returns the fault it raised (a default Fault with statement -1 if none).
Fault fault_of(const std::function<void()>& f) {
  // Exceptions other than Fault pass through and fail the test, so a std::invalid_argument is not
  // mistaken for a fault.
  try {
    f();
  } catch (const Fault& fault) {
    return fault;
  }
  // The cause "no fault" matches no expected cause, so a call that wrongly succeeds fails the
  // comparison that follows.
  return Fault{-1, -1, {}, "no fault"};
}

// Channels on files of a fresh directory.
class RecordFormatIO : public ::testing::Test {
 protected:
  // A channel reading `content`, as a default open of a file that may only be read.
  std::unique_ptr<Channel> input(std::string_view content, std::string name = "in.txt") {
    write_file(dir_ / name, content);
    int fd = ::open((dir_ / name).c_str(), O_RDONLY);
    return std::make_unique<Channel>(22, fd, name, Access::ReadOnly, RecordKind::Text, false, true);
  }
  // A channel writing a new file.
  Channel& output() {
    int fd = ::open((dir_ / "out.txt").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    out_ = std::make_unique<Channel>(23, fd, "out.txt", Access::ReadWrite, RecordKind::Text, false, true);
    return *out_;
  }
  // What the output channel has put in its file so far.
  std::string written() {
    out_->output().flush(0);
    return read_file(dir_ / "out.txt");
  }
  template <class... T>
  std::string write_one(std::string_view format, const T&... values) {
    Channel& ch = output();
    write_formatted(ch, kStmt, RecordFormat(format), values...);
    return written();
  }

  // Declared before out_ and so destroyed after it: the directory still exists while the channel
  // is torn down.
  TempDir dir_;
  std::unique_ptr<Channel> out_;
};

// ---- Parsing.

TEST(RecordFormatParse, ItemsRepeatCountsAndCase) {
  using K = EditKind;
  RecordFormat f("(3I4,ES14.6,f12.2)");
  ASSERT_EQ(f.items().size(), 5u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(f.items()[i].kind, K::Integer);
    EXPECT_EQ(f.items()[i].width, 4u);
  }
  EXPECT_EQ(f.items()[3].kind, K::Scientific);
  EXPECT_EQ(f.items()[3].width, 14u);
  EXPECT_EQ(f.items()[3].decimals, 6u);
  EXPECT_EQ(f.items()[4].kind, K::Fixed);
  EXPECT_EQ(f.items()[4].decimals, 2u);

  RecordFormat mixed("(I5,X,A50,1x,a7,a,30X,1h/,2g24.8)");
  const auto& it = mixed.items();
  ASSERT_EQ(it.size(), 10u);
  EXPECT_EQ(it[1].kind, K::Blanks);
  EXPECT_EQ(it[1].width, 1u);
  EXPECT_EQ(it[2].kind, K::Text);
  EXPECT_TRUE(it[2].has_width);
  EXPECT_EQ(it[2].width, 50u);
  EXPECT_EQ(it[3].width, 1u);
  EXPECT_FALSE(it[5].has_width);
  EXPECT_EQ(it[6].kind, K::Blanks);
  EXPECT_EQ(it[6].width, 30u);
  EXPECT_EQ(it[7].kind, K::Literal);
  EXPECT_EQ(it[7].literal, "/");
  EXPECT_EQ(it[8].kind, K::General);
  EXPECT_EQ(it[9].kind, K::General);
}

TEST(RecordFormatParse, LiteralKeepsItsCharactersAndTextAfterTheParenthesisIsIgnored) {
  RecordFormat lit("(3h,)x,i2)");
  ASSERT_EQ(lit.items().size(), 2u);
  EXPECT_EQ(lit.items()[0].literal, ",)x");

  std::string held = "(335i1)" + std::string(43, ' ');
  RecordFormat mask(held);
  ASSERT_EQ(mask.items().size(), 335u);
  for (const auto& item : mask.items()) {
    EXPECT_EQ(item.kind, EditKind::Integer);
    EXPECT_EQ(item.width, 1u);
  }
  EXPECT_EQ(RecordFormat("(a) trailing words, (i4)").items().size(), 1u);

  // Only a one-digit integer field makes a format read lines.
  EXPECT_TRUE(mask.has_digit_fields());
  EXPECT_TRUE(RecordFormat("(a3,2x,i1)").has_digit_fields());
  EXPECT_FALSE(RecordFormat("(a50)").has_digit_fields());
  EXPECT_FALSE(RecordFormat("(1x,a12,1x,12i2)").has_digit_fields());
}

TEST(RecordFormatParse, MalformedFormatsAreRejected) {
  for (const char* bad : {"", "3i4", "(3i4", "(i)", "(i0)", "(f8)", "(f8.)", "(es14)", "(e14.6)",
                          "(g12.3)", "(3h/)", "(h/)", "(q4)", "(i4;i4)", "(0i4)", "(a0)"}) {
    EXPECT_THROW(RecordFormat{bad}, std::invalid_argument) << bad;
  }
  EXPECT_TRUE(RecordFormat("()").items().empty());
  // Repeat counts that would expand a short text into millions of items.
  EXPECT_EQ(RecordFormat("(99999i1,1a)").items().size(), 100000u);
  EXPECT_THROW(RecordFormat{"(99999i1,2a)"}, std::invalid_argument);
  EXPECT_EQ(RecordFormat("(1000000x,a)").items().size(), 2u);
}

// The compile-time parse gives the items of the run-time parse, literals
// included, for every fixed format of the programs and for the edge forms; the
// literal of a fixed format views the format's own text, and its storage holds
// exactly its items.
template <format_parse::Literal F>
void expect_parsed_alike(std::string_view text) {
  constexpr FormatView fixed = fixed_format<F>;
  static_assert(fixed.items().size() == format_parse::count_items(F.view()));
  const RecordFormat runtime(text);
  SCOPED_TRACE(std::string(text));
  EXPECT_EQ(fixed.has_digit_fields(), runtime.has_digit_fields());
  ASSERT_EQ(fixed.items().size(), runtime.items().size());
  for (std::size_t i = 0; i < fixed.items().size(); ++i) {
    const EditItem& a = fixed.items()[i];
    const EditItem& b = runtime.items()[i];
    EXPECT_EQ(a.kind, b.kind) << i;
    EXPECT_EQ(a.has_width, b.has_width) << i;
    EXPECT_EQ(a.width, b.width) << i;
    EXPECT_EQ(a.decimals, b.decimals) << i;
    EXPECT_EQ(a.literal, b.literal) << i;
    if (a.kind == EditKind::Literal) {
      const std::string_view own = F.view();
      EXPECT_TRUE(a.literal.data() >= own.data() && a.literal.data() + a.literal.size() <= own.data() + own.size());
    }
  }
}

TEST(RecordFormatParse, CompileTimeParseGivesTheRunTimeItems) {
  expect_parsed_alike<"(a50)">("(a50)");
  expect_parsed_alike<"(3I4,F20.5)">("(3I4,F20.5)");
  expect_parsed_alike<"(I5,X,A50,1x,a7)">("(I5,X,A50,1x,a7)");
  expect_parsed_alike<"(3i5,1x,a)">("(3i5,1x,a)");
  expect_parsed_alike<"(3I4,ES14.6)">("(3I4,ES14.6)");
  expect_parsed_alike<"(3I4,ES14.6,f12.2)">("(3I4,ES14.6,f12.2)");
  expect_parsed_alike<"(1x,a)">("(1x,a)");
  expect_parsed_alike<"(1x,a12,1x,12i2)">("(1x,a12,1x,12i2)");
  expect_parsed_alike<"(10f8.2)">("(10f8.2)");
  expect_parsed_alike<"(4i5,2f10.5,2i5)">("(4i5,2f10.5,2i5)");
  expect_parsed_alike<"(1x,4i5,2f10.5,2i5)">("(1x,4i5,2f10.5,2i5)");
  expect_parsed_alike<"(5i5,f8.1,1x,a)">("(5i5,f8.1,1x,a)");
  expect_parsed_alike<"(3i5,30x,a)">("(3i5,30x,a)");
  expect_parsed_alike<"(3i5,30x,a,i5)">("(3i5,30x,a,i5)");
  expect_parsed_alike<"(5i5,2f16.2,2F13.7)">("(5i5,2f16.2,2F13.7)");
  expect_parsed_alike<"(4i5,2f16.2,2F13.7)">("(4i5,2f16.2,2F13.7)");
  expect_parsed_alike<"(f10.6,f6.2,f10.3,2f10.2)">("(f10.6,f6.2,f10.3,2f10.2)");
  expect_parsed_alike<"(1x,a,i5,1x,3f16.2,1x,a)">("(1x,a,i5,1x,3f16.2,1x,a)");
  expect_parsed_alike<"(A128)">("(A128)");
  expect_parsed_alike<"(1x,A128)">("(1x,A128)");
  expect_parsed_alike<"(i5,12ES14.6)">("(i5,12ES14.6)");
  expect_parsed_alike<"(a18,2a24,20a24)">("(a18,2a24,20a24)");
  expect_parsed_alike<"(i5,i3,2i5,2g24.8,20g24.8)">("(i5,i3,2i5,2g24.8,20g24.8)");
  expect_parsed_alike<"(2i5,a16,6i5)">("(2i5,a16,6i5)");
  expect_parsed_alike<"(a2,1h/,i4)">("(a2,1h/,i4)");
  // Edge forms: blanks, no items, a literal holding the separators, a digit field.
  expect_parsed_alike<"  ( 2 I 4 , 3x ,a )">("  ( 2 I 4 , 3x ,a )");
  expect_parsed_alike<"()">("()");
  expect_parsed_alike<"(3h,)x,i2) and more">("(3h,)x,i2) and more");
  expect_parsed_alike<"(a3,2x,i1)">("(a3,2x,i1)");
  expect_parsed_alike<"(335i1)">("(335i1)");
}

// A run-time format holds its own copy of the text: its literals stay valid
// wherever the format is copied, whatever happens to the text it came from.
TEST(RecordFormatParse, RunTimeFormatOwnsItsLiterals) {
  std::string text = "(2h<>,i2)";
  const RecordFormat first(text);
  text.assign(text.size(), '#');
  const RecordFormat copy(first);
  for (const RecordFormat* f : {&first, &copy}) {
    ASSERT_EQ(f->items().size(), 2u);
    EXPECT_EQ(f->items()[0].literal, "<>");
    EXPECT_EQ(f->text(), "(2h<>,i2)");
  }
}

// ---- Writing records to a channel.

TEST_F(RecordFormatIO, ItemsMatchEditItemsAndTheRecordEndsWhenTheyRunOut) {
  std::int32_t a = 1, b = 22, c = 333;
  // The text field for which no item is left writes nothing, nor the blank before it.
  EXPECT_EQ(write_one("(3i5,1x,a)", a, b, c), crlf("    1   22  333\n"));

  // A50 takes the first 50 of the 80 characters, so the z's must not appear.
  Text<80> long_text(std::string(50, 'n') + std::string(30, 'z'));
  Text<7> label("12/1939");
  EXPECT_EQ(write_one("(I5,X,A50,1x,a7)", a, long_text, label),
            crlf("    1 " + std::string(50, 'n') + " 12/1939\n"));

  // A zero-length text still takes its field, so the pending blank is written.
  std::int32_t five[5] = {1, 2, 3, 4, 5};
  // Each element of the span uses up one field: five i5 fields make 25 characters, then f8.1
  // rounds 12.34 to 12.3.
  EXPECT_EQ(write_one("(5i5,f8.1,1x,a)", std::span<const std::int32_t>(five), 12.34, ""),
            crlf("    1    2    3    4    5    12.3 \n"));
  EXPECT_EQ(write_one("(5i5,f8.1,1x,a)", std::span<const std::int32_t>(five), 12.34, "name one"),
            crlf("    1    2    3    4    5    12.3 name one\n"));

  // A literal after the last item is written; blanks after it are not.
  EXPECT_EQ(write_one("(i4,3x)", b), crlf("  22\n"));
  // Blanks are held back until something follows them. The 3x is written because the literal comes
  // after it; the closing 2x has nothing after it and is dropped.
  EXPECT_EQ(write_one("(i4,3x,1h/,2x)", b), crlf("  22   /\n"));
  EXPECT_EQ(write_one("(2x,a)", ""), crlf("  \n"));
  // Without a width the empty text adds nothing, but a3 fills its three columns with blanks.
  EXPECT_EQ(write_one("(a,a3,1h/)", std::string_view(), std::string_view()), crlf("   /\n"));
  // No items at all: blanks and literals up to the first data field.
  EXPECT_EQ(write_one("(1x,a)"), crlf("\n"));
  // Output stops at i4, the first field that needs a value, so the third literal is not written.
  EXPECT_EQ(write_one("(1h/,1x,1h/,i4,1h/)"), crlf("/ /\n"));
}

TEST_F(RecordFormatIO, RecordsOfTheWellLists) {
  std::int32_t lay = 1, row = 97, col = 214;
  const double q = -12345.678, qaf = -8.62560923;
  // The number takes 12 characters and is right-aligned in 20, which gives the eight blanks after
  // the last integer.
  EXPECT_EQ(write_one("(3I4,F20.5)", lay, row, col, q), crlf("   1  97 214        -12345.67800\n"));
  EXPECT_EQ(write_one("(3I4,ES14.6)", lay, row, col, q), crlf("   1  97 214 -1.234568E+04\n"));
  EXPECT_EQ(write_one("(3I4,ES14.6,f12.2)", lay, row, col, q, qaf),
            crlf("   1  97 214 -1.234568E+04       -8.63\n"));
  std::int32_t nwell = 1234, in = 7, out = 8;
  EXPECT_EQ(write_one("(3i5,1x,a)", nwell, in, out, "12/1939"), crlf(" 1234    7    8 12/1939\n"));
}

TEST_F(RecordFormatIO, WholeArraysAndTextFieldsWiderThanTheirText) {
  std::array<std::int32_t, 12> monaug{0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0};
  // Text shorter than its field is right-aligned: the nine characters of the label get three
  // blanks before them in a12, besides the one from 1x.
  EXPECT_EQ(write_one("(1x,a12,1x,12i2)", "monaug = ", std::span<const std::int32_t>(monaug)),
            crlf("    monaug =   0 0 0 0 1 1 1 1 1 0 0 0\n"));
  std::array<double, 12> sums{};
  sums[0] = 1.5;
  sums[11] = -2.0e5;
  std::int32_t year = 1940;
  std::string line = write_one("(i5,12ES14.6)", year, std::span<const double>(sums));
  // One i5 field, twelve fields of 14 and the two line-end characters: 5 + 168 + 2 = 175.
  EXPECT_EQ(line.size(), 5u + 12 * 14 + 2);
  EXPECT_EQ(line.substr(0, 19), " 1940  1.500000E+00");
  // The last 16 characters are one whole field of 14 plus CR LF, so this checks the twelfth
  // element.
  EXPECT_EQ(line.substr(line.size() - 16), " -2.000000E+05\r\n");
}

TEST_F(RecordFormatIO, FormatReversionStartsANewRecordPerPass) {
  // With ten fields per pass, 69 values fill six records of 80 characters and leave nine values,
  // or 72 characters, for a seventh.
  std::vector<float> flows(69, 0.0f);
  flows[0] = 12.3f;
  flows[68] = std::numeric_limits<float>::infinity();
  std::string text = write_one("(10f8.2)", std::span<const float>(flows));
  std::vector<std::string> records;
  // Splits on CR LF and steps over both characters, so the sizes checked below are without line
  // ends.
  for (std::size_t p = 0; p < text.size();) {
    std::size_t e = text.find("\r\n", p);
    records.push_back(text.substr(p, e - p));
    p = e + 2;
  }
  ASSERT_EQ(records.size(), 7u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(records[i].size(), 80u);
  EXPECT_EQ(records[6].size(), 72u);
  EXPECT_EQ(records[0].substr(0, 16), "   12.30    0.00");
  // Infinity has eight letters and just fits the f8.2 field, the ninth of the record, which begins
  // at character 64.
  EXPECT_EQ(records[6].substr(64), "Infinity");

  // Exactly as many values as fields in two passes: two records, no empty third.
  std::int32_t v[4] = {1, 2, 3, 4};
  // The second pass starts again from the first item, so the 1x is written at the head of both
  // records.
  EXPECT_EQ(write_one("(1x,2i3)", std::span<const std::int32_t>(v)), crlf("   1  2\n   3  4\n"));
  // Whole-text writes, one record per text.
  EXPECT_EQ(write_one("(a)", "first", "second"), crlf("first\nsecond\n"));
  // The hydrograph line: four integers, two times and five points.
  std::int32_t head[4] = {1940, 1, 2, 3};
  double times[2] = {30.4375, 10.145833333333334};
  double points[5] = {0, -0.0, 1e-5, 123.456, 1e9};
  // The values use 5 + 3 + 10 + 48 characters for integers and times and 5 * 24 for the points,
  // 186 in all. The fifteen g24.8 fields left over write nothing.
  std::string hyd = write_one("(i5,i3,2i5,2g24.8,20g24.8)", std::span<const std::int32_t>(head),
                              std::span<const double>(times), std::span<const double>(points));
  EXPECT_EQ(hyd.size(), 186u + 2);
  EXPECT_EQ(hyd.substr(0, 23), " 1940  1    2    3     ");
  // 1e9 is too large for eight digits without an exponent, so it takes the exponent form,
  // right-aligned in its 24 columns.
  EXPECT_EQ(hyd.substr(hyd.size() - 26), "          0.10000000E+10\r\n");
}

TEST_F(RecordFormatIO, SinglePrecisionValuesInFixedFields) {
  // The digits are those of the stored single-precision value: 12345.678f is held as about
  // 12345.6777344, which fills f13.7 exactly. Negative zero keeps its sign.
  const float a = 12345.678f, b = 0.1f, c = 12.3f * 86400.f, zero = -0.0f;
  EXPECT_EQ(write_one("(f13.7,f10.6,f16.2,f6.2)", a, b, c, zero),
            crlf("12345.6777344  0.100000      1062720.00 -0.00\n"));
}

TEST_F(RecordFormatIO, ItemThatDoesNotSuitItsFieldWritesNothing) {
  Channel& ch = output();
  std::int32_t i = 3;
  EXPECT_THROW(write_formatted(ch, kStmt, RecordFormat("(i4,a)"), i, i), std::invalid_argument);
  EXPECT_THROW(write_formatted(ch, kStmt, RecordFormat("(i4)"), 2.5), std::invalid_argument);
  EXPECT_THROW(write_formatted(ch, kStmt, RecordFormat("(f8.2)"), "x"), std::invalid_argument);
  EXPECT_EQ(ch.output().record_size(), 0u);
  EXPECT_EQ(written(), "");
}

// ---- Writing into a text variable.

TEST(RecordFormatText, LabelAndBlankFill) {
  static const RecordFormat label_format("(a2,1h/,i4)");
  Text<7> label;
  std::int32_t year = 1939;
  write_formatted_text(label.span(), kStmt, label_format, "12", year);
  EXPECT_EQ(label.view(), "12/1939");
  // Five digits do not fit i4, so the field becomes asterisks; the text and the literal before it
  // are still written.
  std::int32_t big = 10000;
  write_formatted_text(label.span(), kStmt, label_format, "01", big);
  EXPECT_EQ(label.view(), "01/****");

  // Filled with x beforehand, so the six blanks after "  42" must come from the call and not from
  // an empty variable.
  Text<10> wide("xxxxxxxxxx");
  std::int32_t v = 42;
  write_formatted_text(wide.span(), kStmt, RecordFormat("(i4,3x)"), v);
  EXPECT_EQ(wide.view(), "  42      ");
}

TEST(RecordFormatText, RecordLongerThanTheVariableIsAFault) {
  std::int32_t year = 1939;
  Text<6> small;
  // The format makes 2 + 1 + 4 = 7 characters for a variable of 6. There is no channel, hence the
  // unit of -1.
  Fault f = fault_of([&] { write_formatted_text(small.span(), kStmt, RecordFormat("(a2,1h/,i4)"), "12", year); });
  EXPECT_EQ(f.statement, kStmt);
  EXPECT_EQ(f.unit, -1);
  EXPECT_EQ(f.cause, "End of record");
  // A second pass through the format would need a second record.
  Text<20> roomy;
  f = fault_of([&] { write_formatted_text(roomy.span(), kStmt, RecordFormat("(i4)"), year, year); });
  EXPECT_EQ(f.cause, "End of record");
}

// ---- Reading text fields.

TEST_F(RecordFormatIO, TextFieldsTakeOneRecord) {
  static const RecordFormat a50("(a50)");
  const std::string sixty = std::string(50, 'p') + "0123456789";
  auto ch = input("abc\n" + sixty + "\nnext line\n\nlast, \"quoted\"\t/;");
  Text<80> v;
  read_formatted(*ch, kStmt, a50, v);
  EXPECT_EQ(v.view(), "abc" + std::string(77, ' '));
  EXPECT_EQ(ch->input().offset(), 4u);
  read_formatted(*ch, kStmt, a50, v);
  EXPECT_EQ(v.view(), std::string(50, 'p') + std::string(30, ' '));
  read_formatted(*ch, kStmt, a50, v);  // the rest of the long line was skipped
  EXPECT_EQ(v.trimmed(), "next line");
  read_formatted(*ch, kStmt, a50, v);
  EXPECT_EQ(v.view(), std::string(80, ' '));
  // Every character is data; a last line without a line feed is a record.
  read_formatted(*ch, kStmt, a50, v);
  EXPECT_EQ(v.trimmed(), "last, \"quoted\"\t/;");
  EXPECT_EQ(ch->input().offset(), 4u + 61 + 10 + 1 + 17);

  Fault f = fault_of([&] { read_formatted(*ch, kStmt, a50, v); });
  EXPECT_EQ(f.statement, kStmt);
  EXPECT_EQ(f.unit, 22);
  EXPECT_EQ(f.file, "in.txt");
  EXPECT_EQ(f.cause, "End of file");
}

TEST_F(RecordFormatIO, LineEndsAndTheLoneCarriageReturn) {
  static const RecordFormat a50("(a50)");
  static const RecordFormat whole("(a)");
  Text<80> v;
  // CR LF reads like LF.
  auto ch = input("ab\r\n\r\ncd\n");
  read_formatted(*ch, kStmt, a50, v);
  EXPECT_EQ(v.trimmed(), "ab");
  EXPECT_EQ(ch->input().offset(), 4u);
  read_formatted(*ch, kStmt, a50, v);
  EXPECT_EQ(v.view(), std::string(80, ' '));
  read_formatted(*ch, kStmt, a50, v);
  EXPECT_EQ(v.trimmed(), "cd");

  // A lone CR inside the field ends the record; the next read starts after it.
  ch = input("ab\rcd\n");
  read_formatted(*ch, kStmt, a50, v);
  EXPECT_EQ(v.trimmed(), "ab");
  EXPECT_EQ(ch->input().offset(), 3u);
  read_formatted(*ch, kStmt, a50, v);
  EXPECT_EQ(v.trimmed(), "cd");

  // A lone CR after the field is part of the skipped rest of the record.
  ch = input("abcdef\rgh\nnext\n");
  Text<3> three;
  read_formatted(*ch, kStmt, whole, three);
  EXPECT_EQ(three.view(), "abc");
  read_formatted(*ch, kStmt, whole, three);
  EXPECT_EQ(three.view(), "nex");

  // A CR that ends the file.
  ch = input("xy\r");
  read_formatted(*ch, kStmt, whole, v);
  EXPECT_EQ(v.trimmed(), "xy");
  EXPECT_EQ(fault_of([&] { read_formatted(*ch, kStmt, whole, v); }).cause, "End of file");

  // An empty file holds no record.
  ch = input("");
  EXPECT_EQ(fault_of([&] { read_formatted(*ch, kStmt, whole, v); }).cause, "End of file");
}

// Records longer than the channel's buffer, and line ends split between two blocks.
TEST_F(RecordFormatIO, RecordsAcrossBufferBlocks) {
  static const RecordFormat whole("(a)");
  static const RecordFormat a5("(a5)");
  const std::size_t block = 256 * 1024;
  std::vector<char> big(block + 100);
  for (const char* end : {"\r\n", "\r", "\n"}) {
    const std::string line(block - 1, 'x');
    auto ch = input(line + end + "next\n");
    read_formatted(*ch, kStmt, whole, std::span<char>(big));
    EXPECT_EQ(std::string(big.data(), block - 1), line);
    EXPECT_EQ(std::string(big.data() + block - 1, 101), std::string(101, ' '));
    Text<8> v;
    read_formatted(*ch, kStmt, whole, v);
    EXPECT_EQ(v.trimmed(), "next") << "line end " << (end[0] == '\r' ? "CR" : "LF");
  }
  // A long line of which a short field takes only the start.
  auto ch = input(std::string(3 * block, 'y') + "\nz\n");
  Text<5> v;
  read_formatted(*ch, kStmt, a5, v);
  EXPECT_EQ(v.view(), "yyyyy");
  read_formatted(*ch, kStmt, a5, v);
  EXPECT_EQ(v.view(), "z    ");
  EXPECT_EQ(ch->input().offset(), 3 * block + 3);
}

TEST_F(RecordFormatIO, BlanksSkipCharactersOnInput) {
  auto ch = input("abcdef\nx\n");
  Text<3> v, w;
  // On "abcdef" the format skips "ab", takes "cde", skips "f" and finds nothing left for the
  // second field.
  read_formatted(*ch, kStmt, RecordFormat("(2x,a3,1x,a3)"), v, w);
  EXPECT_EQ(v.view(), "cde");
  EXPECT_EQ(w.view(), "   ");  // the record ended before the field
  Text<2> narrow;
  // On input a field wider than its variable is refused, unlike on output, where a3 accepts a
  // shorter text.
  EXPECT_THROW(read_formatted(*ch, kStmt, RecordFormat("(a3)"), narrow), std::invalid_argument);
}

TEST_F(RecordFormatIO, ReadPositionAllowsSteppingBackOneRecord) {
  static const RecordFormat whole("(a)");
  Text<10> v;
  auto ch = input("one\r\ntwo\nthree");
  read_formatted(*ch, kStmt, whole, v);
  read_formatted(*ch, kStmt, whole, v);
  ASSERT_EQ(ch->input().step_back(), 0);
  read_formatted(*ch, kStmt, whole, v);
  EXPECT_EQ(v.trimmed(), "two");
  read_formatted(*ch, kStmt, whole, v);
  ASSERT_EQ(ch->input().step_back(), 0);
  read_formatted(*ch, kStmt, whole, v);
  EXPECT_EQ(v.trimmed(), "three");
}

// ---- Reading one-digit integer fields.

TEST_F(RecordFormatIO, OneDigitFieldsOfTheZoneMask) {
  const std::string held = "(335i1)" + std::string(43, ' ');
  const RecordFormat mask(held);
  std::string row1(335, '0');
  row1[0] = '1';
  // A blank and a comma both read as 0. The 9 right after them shows that each still takes just
  // one column.
  row1[4] = ' ';
  row1[5] = ',';
  row1[6] = '9';
  row1[334] = '7';
  const std::string row2 = "0123";
  const std::string row3 = std::string(335, '2') + std::string(65, '5');
  auto ch = input(row1 + "\r\n" + row2 + "\n" + row3 + "\n\n" + "4");
  std::array<std::int32_t, 335> zone;
  // Starting from -1 makes sure that the zeros found later were stored by the read.
  zone.fill(-1);
  read_formatted(*ch, kStmt, mask, std::span<std::int32_t>(zone));
  EXPECT_EQ(zone[0], 1);
  EXPECT_EQ(zone[4], 0);
  EXPECT_EQ(zone[5], 0);
  EXPECT_EQ(zone[6], 9);
  EXPECT_EQ(zone[334], 7);

  // "0123" fills four elements and the other 331 are set to 0, so the 7 left in the last one by
  // the first row disappears.
  read_formatted(*ch, kStmt, mask, std::span<std::int32_t>(zone));  // short line: zeros after it
  EXPECT_EQ((std::vector<std::int32_t>(zone.begin(), zone.begin() + 5)),
            (std::vector<std::int32_t>{0, 1, 2, 3, 0}));
  EXPECT_EQ(zone[334], 0);

  read_formatted(*ch, kStmt, mask, std::span<std::int32_t>(zone));  // long line: the rest skipped
  // The 65 fives past column 335 must not reach the array or the next read.
  EXPECT_EQ(zone[0], 2);
  EXPECT_EQ(zone[334], 2);

  read_formatted(*ch, kStmt, mask, std::span<std::int32_t>(zone));  // empty line
  for (std::int32_t z : zone) ASSERT_EQ(z, 0);

  read_formatted(*ch, kStmt, mask, std::span<std::int32_t>(zone));  // last line without LF
  EXPECT_EQ(zone[0], 4);
  EXPECT_EQ(zone[1], 0);

  Fault f = fault_of([&] { read_formatted(*ch, kStmt, mask, std::span<std::int32_t>(zone)); });
  EXPECT_EQ(f.cause, "End of file");
  EXPECT_EQ(f.unit, 22);
}

TEST_F(RecordFormatIO, OneDigitFieldsRejectOtherCharacters) {
  const RecordFormat mask("(335i1)");
  std::array<std::int32_t, 335> zone{};
  // Each line has one character that is neither a digit, a blank nor a comma, in most of them
  // after valid digits, so the fault must come from the middle of a record.
  for (const char* line : {"12-4\n", "12\t4\n", "+\n", "1a\n", "1.\n", "\"1\"\n"}) {
    auto ch = input(line, "mask.txt");
    Fault f = fault_of([&] { read_formatted(*ch, kStmt, mask, std::span<std::int32_t>(zone)); });
    EXPECT_EQ(f.statement, kStmt) << line;
    EXPECT_EQ(f.unit, 22);
    EXPECT_EQ(f.file, "mask.txt");
    EXPECT_EQ(f.cause, "Bad value during integer read") << line;
  }
  // A lone CR ends the line inside the fields; the next read starts after it.
  auto ch = input("12\r34\n", "mask.txt");
  // The CR stops the fields after "12", and the elements from the third on become 0.
  read_formatted(*ch, kStmt, mask, std::span<std::int32_t>(zone));
  EXPECT_EQ(zone[0], 1);
  EXPECT_EQ(zone[1], 2);
  EXPECT_EQ(zone[2], 0);
  read_formatted(*ch, kStmt, mask, std::span<std::int32_t>(zone));
  EXPECT_EQ(zone[0], 3);
  EXPECT_EQ(zone[1], 4);
}

// After the last one-digit field the line ends at LF, at CR LF or at a lone CR,
// and the next read starts right after it (text fields alone skip such a CR up to
// the line feed: LineEndsAndTheLoneCarriageReturn).
TEST_F(RecordFormatIO, OneDigitLineEndsAtALoneCarriageReturnAfterTheLastField) {
  const RecordFormat mask("(335i1)");
  const std::string ones(335, '1');
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> rows;  // the codes of each read as digits, zeros after them
    std::string then;               // the cause of the read after them
  };
  const Case cases[] = {
      {"lone CR after surplus characters", ones + "xyz\r-\n", {ones}, "Bad value during integer read"},
      {"lone CR right after the last field", ones + "\r22\n", {ones, "22"}, "End of file"},
      {"CR LF after surplus characters is one line end", ones + "xy\r\n3\n", {ones, "3"}, "End of file"},
      {"two lone CRs: an empty line between", ones + "\r\r4\n", {ones, "", "4"}, "End of file"},
      {"lone CR ends the file", ones + "9\r", {ones}, "End of file"},
      {"the surplus runs to the end of the file", ones + "99", {ones}, "End of file"},
      {"short lines ended by a lone CR and by CR LF", "12\r3\r\n", {"12", "3"}, "End of file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto ch = input(c.content);
    std::array<std::int32_t, 335> zone;
    for (const std::string& row : c.rows) {
      zone.fill(-1);
      read_formatted(*ch, kStmt, mask, std::span<std::int32_t>(zone));
      std::array<std::int32_t, 335> want{};
      for (std::size_t i = 0; i < row.size(); ++i) want[i] = row[i] - '0';
      EXPECT_EQ(zone, want);
    }
    EXPECT_EQ(fault_of([&] { read_formatted(*ch, kStmt, mask, std::span<std::int32_t>(zone)); }).cause,
              c.then);
  }

  // A format that mixes text and one-digit fields reads lines too, whichever
  // field comes last.
  auto ch = input("abc12xy\r34def\rghi\nz\n");
  Text<3> t;
  std::array<std::int32_t, 2> d{};
  read_formatted(*ch, kStmt, RecordFormat("(a3,2i1)"), t, std::span<std::int32_t>(d));
  EXPECT_EQ(t.view(), "abc");
  EXPECT_EQ(d, (std::array<std::int32_t, 2>{1, 2}));
  read_formatted(*ch, kStmt, RecordFormat("(2i1,a2)"), std::span<std::int32_t>(d), t);
  EXPECT_EQ(d, (std::array<std::int32_t, 2>{3, 4}));
  EXPECT_EQ(t.view(), "de ");
  read_formatted(*ch, kStmt, RecordFormat("(a3,i1)"), t, std::span<std::int32_t>(d).first(1));
  EXPECT_EQ(t.view(), "ghi");
  EXPECT_EQ(d[0], 0);
  read_formatted(*ch, kStmt, RecordFormat("(a3)"), t);
  EXPECT_EQ(t.view(), "z  ");
}

// The same reads wherever the channel's first block ends: the file comes through
// a pipe that holds only the bytes before the cut when the channel first reads,
// so the cut falls before, on and after each CR, between a CR and its LF, and
// inside the fields.
TEST(RecordFormatRead, OneDigitLinesWhereverTheFirstBlockEnds) {
  const RecordFormat mask("(335i1)");
  const std::string ones(335, '1');
  const std::string content = ones + "xyz\r2\r" + std::string(335, '3') + "\r\n4\r\r5\n6\r";
  const std::vector<std::string> rows = {ones, "2", std::string(335, '3'), "4", "", "5", "6"};
  for (std::size_t cut = 0; cut <= content.size(); ++cut) {
    SCOPED_TRACE(::testing::Message() << "cut " << cut);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    Channel ch(22, fds[0], "mask.txt", Access::ReadOnly, RecordKind::Text, false, true);
    ASSERT_EQ(::write(fds[1], content.data(), cut), static_cast<ssize_t>(cut));
    if (cut > 0) {
      ASSERT_TRUE(ch.input().refill());
      ASSERT_EQ(ch.input().peek().size(), cut);
    }
    const std::size_t rest = content.size() - cut;
    ASSERT_EQ(::write(fds[1], content.data() + cut, rest), static_cast<ssize_t>(rest));
    ::close(fds[1]);
    std::array<std::int32_t, 335> zone;
    for (const std::string& row : rows) {
      zone.fill(-1);
      read_formatted(ch, kStmt, mask, std::span<std::int32_t>(zone));
      std::array<std::int32_t, 335> want{};
      for (std::size_t i = 0; i < row.size(); ++i) want[i] = row[i] - '0';
      ASSERT_EQ(zone, want) << "row " << row.substr(0, 3);
    }
    EXPECT_EQ(fault_of([&] { read_formatted(ch, kStmt, mask, std::span<std::int32_t>(zone)); }).cause,
              "End of file");
  }
}

}  // namespace
