/*
 * Steps the calendar through 818 monthly periods, comparing chosen ones with a table, then sets
 * its fields directly to reach labels that stepping does not.
 */
#include "common/calendar.h"

#include <gtest/gtest.h>

#include "common/fault.h"

using namespace common;

namespace {

constexpr int kStmt = 31;

TEST(Calendar, PeriodsMonthsYearsAndLabels) {
  struct Row {
    int isp, month, year;
    const char* label;
    bool new_year;
  };
  const Row rows[] = {
      {1, 12, 1939, "12/1939", false}, {2, 1, 1940, "01/1940", true},
      {12, 11, 1940, "11/1940", false}, {13, 12, 1940, "12/1940", false},
      {14, 1, 1941, "01/1941", true},   {817, 12, 2007, "12/2007", false},
      {818, 1, 2008, "01/2008", true},
  };
  // The calendar starts one month early, in November 1939, because each period advances before it
  // is used; period 1 is thus December.
  Calendar cal;
  EXPECT_EQ(cal.imo, 11);
  EXPECT_EQ(cal.iyr, 1939);
  std::size_t next = 0;
  for (int isp = 1; isp <= 818; ++isp) {
    const bool new_year = cal.advance();
    // A new year begins exactly at the periods that leave 2 when divided by 12.
    ASSERT_EQ(new_year, isp % 12 == 2) << isp;
    const Text<7> label = cal.label(kStmt);
    ASSERT_EQ(label.view().find(' '), std::string_view::npos) << isp;
    // The rows must be in rising order of period, as only the next one is looked at; the count
    // after the loop proves that none was passed over.
    if (next < std::size(rows) && rows[next].isp == isp) {
      const Row& r = rows[next++];
      EXPECT_EQ(cal.imo, r.month) << isp;
      EXPECT_EQ(cal.iyr, r.year) << isp;
      EXPECT_EQ(label.view(), r.label) << isp;
      EXPECT_EQ(new_year, r.new_year) << isp;
    }
  }
  EXPECT_EQ(next, std::size(rows));
}

TEST(Calendar, MonthTableAndYearsBeyondFourDigits) {
  Calendar cal;
  cal.imo = 9;
  cal.iyr = 10000;
  // Five digits do not fit the year's four places, which are filled with asterisks instead of
  // raising a fault.
  EXPECT_EQ(cal.label(kStmt).view(), "09/****");
  cal.imo = 13;
  try {
    cal.label(kStmt);
    FAIL() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.statement, kStmt);
    EXPECT_EQ(f.cause, "Index '13' of dimension 1 of array 'chmo' above upper bound of 12");
  }
}

}  // namespace
