/*
 * Drives the scenario engine in memory, without study files, and checks curtailment, junior cells,
 * annual sums, bounds faults and augmentation wells. A well passes through evaluate_input_well,
 * which adds to the engine's sums and cell totals and appends the well to a PeriodWellStore unless
 * it is dropped. annual_reset and period_start clear different parts of that state, and
 * snapshot_1957 carries the 1957 cell totals into later years, where they decide which cells are
 * junior. Doubles are compared for exact equality, so the order of operations in an expected value
 * matters. Grids are indexed by column, then row, but wells are given as layer, row, column, rate.
 */
#include "wells/scenario_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "common/fault.h"

using namespace wells;

namespace {

constexpr int kCol = 10;
constexpr int kRow = 20;

// A scenario engine over heap-held parameters and cells, with its own store.
struct Engine {
  std::unique_ptr<ScenarioParameters> p = std::make_unique<ScenarioParameters>();
  std::unique_ptr<CellAttributes> cells = std::make_unique<CellAttributes>();
  // The engine is built from *p and *cells, so both must be declared before it. It keeps looking
  // at these objects: tests change parameters and cells after construction and expect the next
  // well to follow them.
  std::unique_ptr<ScenarioEngine> e = std::make_unique<ScenarioEngine>(*p, *cells);
  std::unique_ptr<PeriodWellStore> store = std::make_unique<PeriodWellStore>();

  // Runs one input well through a fresh year and period; returns 'K' kept at
  // full rate, 'R' reduced, 'D' dropped.
  char outcome(int iyr, double q = -1000.0, int col = kCol, int row = kRow) {
    // The reset clears the sums and cell totals of the year but leaves qacftyr_1957 alone, so a
    // test can set a 1957 total first and then call this method. Calls are independent of each
    // other, and the years may come in any order.
    annual_reset(*e, iyr);
    period_start(*e);
    store->clear();
    evaluate_input_well(*e, iyr, {3, row, col, q}, *store);
    if (store->count == 0) return 'D';
    EXPECT_EQ(store->count, 1);
    EXPECT_EQ((store->locwell[0]), (std::array<std::int32_t, 3>{3, row, col}));
    // An unchanged rate is what marks a well as kept, so a fraction of 1 would also be reported as
    // 'K'.
    if (store->qwell[0] == q) {
      EXPECT_EQ(store->afwell[0], q * kAcreFootFactor);
      return 'K';
    }
    EXPECT_EQ(store->qwell[0], p->frac * q);
    // The brackets follow the engine's rounding: the acre-feet are worked out at full rate and
    // then multiplied by the fraction. Grouping the factors otherwise could differ in the last bit
    // and fail the exact comparison.
    EXPECT_EQ(store->afwell[0], p->frac * (q * kAcreFootFactor));
    return 'R';
  }
};

// Gives the one grid whose flag switches the rule of scenarios 3 to 11, or null for a scenario
// that looks at no such flag.
common::Grid<std::int32_t>* zone_of(CellAttributes& c, int iscen) {
  switch (iscen) {
    case 3: return &c.vddist;
    case 4: return &c.ialluv;
    case 5: return &c.qebsol1;
    case 6: return &c.qebsol2;
    case 7: return &c.sfr_kq1;
    case 8: return &c.sfr_kq2;
    case 9: return &c.sfr_kq3;
    case 10: return &c.fosk_1mi;
    case 11: return &c.fosk_2mi;
    default: return nullptr;
  }
}

void set_zone_flags(CellAttributes& c, int iscen, bool on) {
  // This list has to hold each grid that zone_of() can return; one left out would not be set, and
  // its scenario would be tested with a stale flag.
  common::Grid<std::int32_t>* all[] = {&c.vddist,  &c.ialluv,  &c.qebsol1, &c.qebsol2, &c.sfr_kq1,
                                       &c.sfr_kq2, &c.sfr_kq3, &c.fosk_1mi, &c.fosk_2mi};
  common::Grid<std::int32_t>* own = zone_of(c, iscen);
  for (auto* g : all) {
    // "On": the scenario's own flag alone (every flag where it has none); "off":
    // every other flag, so that only the scenario's own flag can matter.
    int v = own == nullptr ? (on ? 1 : 0) : (g == own ? (on ? 1 : 0) : (on ? 0 : 1));
    if (iscen == 6 && g == &c.qebsol1) v = 0;  // rule 6 also needs qebsol1 = 0
    (*g)(kCol, kRow) = v;
  }
}

// The conditions of one well in a junior basin cell, iyrstart 1970.
struct Condition {
  bool zone_on;
  // A value of 1 keeps the well at full rate under every scenario in the table, even where year
  // and zone would curtail it.
  int vdblzelo;
  int year;
};
// The position here is the position of the letter in the expected strings. The 1957 total is zero
// throughout, so the cell is junior from 1958, and 1969 and 1970 lie on either side of iyrstart.
constexpr Condition kConditions[] = {
    {true, 0, 1957}, {true, 0, 1958}, {true, 0, 1969}, {true, 0, 1970},
    {false, 0, 1970}, {true, 1, 1970}, {true, 0, 2007},
};

TEST(CurtailmentRules, EachScenarioKeepsOrCurtailsAsItsRuleSays) {
  // One letter per condition above: K kept, C curtailed.
  const struct {
    // Scenario 1 reads K for 1957, C from 1958 on, and K at the sixth condition, where vdblzelo is
    // 1. Scenario 2 waits for 1970 but ignores the zone, so its fifth letter is still C; scenarios
    // 3 to 11 have K there because their zone is off.
    int iscen;
    const char* expected;
  } table[] = {
      {0, "KKKKKKK"},  {1, "KCCCCKC"},  {2, "KKKCCKC"},  {3, "KKKCKKC"},  {4, "KKKCKKC"},
      {5, "KKKCKKC"},  {6, "KKKCKKC"},  {7, "KKKCKKC"},  {8, "KKKCKKC"},  {9, "KKKCKKC"},
      {10, "KKKCKKC"}, {11, "KKKCKKC"}, {12, "KKKKKKK"}, {-1, "KKKKKKK"},
  };
  // The two fractions lie on either side of the limit for dropping a well: 0.5 reduces it, while
  // 0.001 itself is still too small and drops it.
  for (const char* frac : {"0.5", "0.001"}) {
    for (const auto& row : table) {
      Engine t;
      t.p->iscen = row.iscen;
      t.p->iyrstart = 1970;
      t.p->frac = std::stod(frac);
      t.cells->tzobsn(kCol, kRow) = 50;
      std::string got;
      for (const Condition& c : kConditions) {
        set_zone_flags(*t.cells, row.iscen, c.zone_on);
        t.cells->vdblzelo(kCol, kRow) = c.vdblzelo;
        got += t.outcome(c.year);
      }
      std::string want = row.expected;
      for (char& ch : want)
        if (ch == 'C') ch = t.p->frac > 0.001 ? 'R' : 'D';
      EXPECT_EQ(got, want) << "iscen " << row.iscen << ", frac " << frac;
    }
  }
}

TEST(CurtailmentRules, ScenarioSixNeedsQebsol1Zero) {
  Engine t;
  t.p->iscen = 6;
  t.p->iyrstart = 1960;
  // With a zero fraction a curtailed well vanishes, so 'D' means the rule applied and 'K' that it
  // did not.
  t.p->frac = 0.0;
  t.cells->tzobsn(kCol, kRow) = 50;
  t.cells->qebsol2(kCol, kRow) = 1;
  EXPECT_EQ(t.outcome(1990), 'D');
  t.cells->qebsol1(kCol, kRow) = 1;
  EXPECT_EQ(t.outcome(1990), 'K');
  t.cells->qebsol2(kCol, kRow) = 0;
  EXPECT_EQ(t.outcome(1990), 'K');
}

TEST(CurtailmentRules, RulesStartInTheLaterOf1958AndIyrstart) {
  Engine t;
  t.p->frac = 0.5;
  t.cells->tzobsn(kCol, kRow) = 50;
  t.p->iscen = 1;
  t.p->iyrstart = 2100;  // rule 1 has no year test
  EXPECT_EQ(t.outcome(1957), 'K');
  EXPECT_EQ(t.outcome(1958), 'R');
  t.p->iscen = 2;
  // A start before 1958 gains nothing, because no cell is junior until 1958; with 1970 the start
  // year itself decides.
  t.p->iyrstart = 1950;
  EXPECT_EQ(t.outcome(1957), 'K');
  EXPECT_EQ(t.outcome(1958), 'R');
  t.p->iyrstart = 1970;
  EXPECT_EQ(t.outcome(1969), 'K');
  EXPECT_EQ(t.outcome(1970), 'R');
}

TEST(CurtailmentRules, OnlyBasinCode50IsCurtailed) {
  Engine t;
  t.p->iscen = 1;
  t.p->frac = 0.0;
  // The value -50 shows that the sign counts, and 49 and 51 that the test is for equality and not
  // for a range.
  for (int code : {0, 49, 51, -50}) {
    t.cells->tzobsn(kCol, kRow) = code;
    EXPECT_EQ(t.outcome(1990), 'K') << code;
  }
  t.cells->tzobsn(kCol, kRow) = 50;
  EXPECT_EQ(t.outcome(1990), 'D');
}

TEST(CurtailmentRules, FractionDecidesBetweenReducedAndDropped) {
  const struct {
    double frac;
    char outcome;
  } table[] = {
      {0.5, 'R'}, {0.001, 'D'}, {0.0010000000000000002, 'R'}, {0.0, 'D'}, {-0.5, 'D'}, {2.0, 'R'},
  };
  for (const auto& row : table) {
    Engine t;
    t.p->iscen = 1;
    t.p->frac = row.frac;
    t.cells->tzobsn(kCol, kRow) = 50;
    EXPECT_EQ(t.outcome(1990, -800.0), row.outcome) << row.frac;
    const double qaf = -800.0 * kAcreFootFactor;
    // The basin sums take the full acre-feet even when the well is dropped, while sumIncl takes
    // what is left. At one half, -800 adds -0.559 to sumVedrin and -0.279 to sumIncl.
    EXPECT_EQ(t.e->sums.sumVedrin, qaf);
    EXPECT_EQ(t.e->sums.sumVedrin_jr, qaf);
    EXPECT_EQ(t.e->sums.sumIncl, row.outcome == 'D' ? 0.0 : row.frac * qaf) << row.frac;
  }
}

TEST(JuniorCells, MagnitudeOfThe1957TotalBelowOneIsJunior) {
  // The nearest double under one pins the limit exactly: this total is junior, 1.0 is not.
  const double below_one = std::nextafter(1.0, 0.0);
  const struct {
    double total_1957;
    bool junior;
  } table[] = {
      {0.0, true},  {0.9, true},  {-0.9, true},    {below_one, true}, {-below_one, true},
      {1.0, false}, {-1.0, false}, {250.0, false},
  };
  for (const auto& row : table) {
    Engine t;
    t.p->iscen = 1;
    t.p->frac = 0.0;
    t.cells->tzobsn(kCol, kRow) = 50;
    t.cells->inrx47(kCol, kRow) = 1;
    // Setting the total directly stands in for a whole 1957 followed by snapshot_1957().
    t.e->qacftyr_1957(kCol, kRow) = row.total_1957;
    EXPECT_EQ(t.outcome(1958, 500.0), row.junior ? 'D' : 'K') << row.total_1957;
    const double qaf = 500.0 * kAcreFootFactor;
    EXPECT_EQ(t.e->sums.sumRX47_jr, row.junior ? qaf : 0.0);
    EXPECT_EQ(t.e->sums.sumVedrin_jr, row.junior ? qaf : 0.0);
    // Not junior in 1957 or earlier, whatever the total.
    EXPECT_EQ(t.outcome(1957, 500.0), 'K');
    EXPECT_EQ(t.e->sums.sumRX47_jr, 0.0);
    EXPECT_EQ(t.e->sums.sumVedrin_jr, 0.0);
  }
}

TEST(JuniorCells, SnapshotKeepsThe1957WellsOfEachCellBeforeCurtailment) {
  // The smallest rate whose acre-feet reach one.
  double one_af = 1.0 / kAcreFootFactor;
  while (one_af * kAcreFootFactor < 1.0) one_af = std::nextafter(one_af, 1e9);
  Engine t;
  t.p->iscen = 1;
  t.p->frac = 0.0;
  for (int col = 1; col <= 5; ++col) t.cells->tzobsn(col, 1) = 50;
  annual_reset(*t.e, 1957);
  // Cell 1: +0.9 af in two wells; cell 2: -0.9 af; cell 3: +1 af; cell 4: -1 af in
  // two months; cell 5: no 1957 well.
  const double q09 = 0.9 / kAcreFootFactor;
  // Two halves in the same cell show that the total is summed per cell before it is compared with
  // one.
  evaluate_input_well(*t.e, 1957, {1, 1, 1, q09 / 2}, *t.store);
  evaluate_input_well(*t.e, 1957, {1, 1, 1, q09 / 2}, *t.store);
  evaluate_input_well(*t.e, 1957, {1, 1, 2, -q09}, *t.store);
  evaluate_input_well(*t.e, 1957, {1, 1, 3, one_af}, *t.store);
  evaluate_input_well(*t.e, 1957, {1, 1, 4, -one_af}, *t.store);
  // The snapshot must be taken before the reset for 1958, which zeroes qacftyr; taken later it
  // would hold zeros, and all five cells would be junior.
  snapshot_1957(*t.e);
  EXPECT_EQ(t.store->count, 5);  // nothing is curtailed in 1957
  EXPECT_EQ(t.e->qacftyr_1957(3, 1), one_af * kAcreFootFactor);

  annual_reset(*t.e, 1958);
  EXPECT_EQ(t.e->qacftyr(3, 1), 0.0);
  EXPECT_EQ(t.e->qacftyr_1957(3, 1), one_af * kAcreFootFactor);
  std::string kept;
  for (int col = 1; col <= 5; ++col) {
    t.store->clear();
    evaluate_input_well(*t.e, 1958, {1, 1, col, -100.0}, *t.store);
    kept += t.store->count == 1 ? 'K' : 'D';
  }
  // Cells 1 and 2 total 0.9 in magnitude and cell 5 has nothing, so they are junior and dropped;
  // cells 3 and 4 reach one and keep their wells.
  EXPECT_EQ(kept, "DDKKD");
}

TEST(AnnualSums, EachWellAddsToItsSumsInOrder) {
  Engine t;
  // Cell A: district only; B: basin only; C: both; D: neither.
  t.cells->inrx47(1, 1) = 1;
  t.cells->tzobsn(2, 1) = 50;
  t.cells->inrx47(3, 1) = 1;
  t.cells->tzobsn(3, 1) = 50;
  t.cells->inrx47(4, 1) = 2;    // only exactly 1 is the district
  t.cells->tzobsn(4, 1) = 500;  // only exactly 50 is the basin
  annual_reset(*t.e, 1940);
  period_start(*t.e);
  const struct {
    int col;
    double q;
  } wells_[] = {{1, 1000.0}, {2, -250.0}, {3, 4000.0}, {4, 77.0}, {3, -3.0}, {2, 0.0}, {1, -60.0}};
  for (const auto& w : wells_) evaluate_input_well(*t.e, 1940, {1, 1, w.col, w.q}, *t.store);
  auto af = [](double q) { return q * kAcreFootFactor; };
  // Being a reference, s also shows the later effects of december_totals() and annual_reset().
  const AnnualSums& s = t.e->sums;
  // The terms stand in the order in which the wells were evaluated, since adding doubles in
  // another order can round differently.
  EXPECT_EQ(s.sumPos, af(1000.0) + af(4000.0) + af(77.0));
  EXPECT_EQ(s.sumNeg, af(-250.0) + af(-3.0) + af(-60.0));
  EXPECT_EQ(s.sumRX47, af(1000.0) + af(4000.0) + af(-3.0) + af(-60.0));
  EXPECT_EQ(s.sumPosRX47, af(1000.0) + af(4000.0));
  EXPECT_EQ(s.sumVedrin, af(-250.0) + af(4000.0) + af(-3.0) + af(0.0));
  EXPECT_EQ(s.sumPosVedrin, af(4000.0));
  EXPECT_EQ(s.sumIncl,
            af(1000.0) + af(-250.0) + af(4000.0) + af(77.0) + af(-3.0) + af(0.0) + af(-60.0));
  EXPECT_EQ(s.sumRX47_jr, 0.0);
  EXPECT_EQ(s.sumVedrin_jr, 0.0);
  // Two wells in cell B and two in cell C; the count is of wells, not of cells.
  EXPECT_EQ(t.e->nwell_Vedrin, 4);  // the zero-rate well counts too
  EXPECT_EQ(t.e->qacftyr(3, 1), af(4000.0) + af(-3.0));
  EXPECT_EQ(t.store->count, 7);

  // sumAll and sumExcl are filled in here from the running sums, so this call has to come after
  // the last well of the year.
  december_totals(*t.e);
  EXPECT_EQ(s.sumAll, s.sumPos + s.sumNeg);
  EXPECT_EQ(s.sumExcl, s.sumAll - s.sumIncl);

  // Starting a period clears the basin count alone; the sums and cell totals last until the annual
  // reset.
  period_start(*t.e);
  EXPECT_EQ(t.e->nwell_Vedrin, 0);
  annual_reset(*t.e, 1941);
  EXPECT_EQ(s.sumPos, 0.0);
  EXPECT_EQ(s.sumIncl, 0.0);
  EXPECT_EQ(t.e->qacftyr(3, 1), 0.0);
}

TEST(AnnualSums, SumExclIsWhatCurtailmentTookAway) {
  Engine t;
  t.p->iscen = 1;
  t.p->frac = 0.25;
  t.cells->tzobsn(kCol, kRow) = 50;
  annual_reset(*t.e, 1980);
  evaluate_input_well(*t.e, 1980, {1, kRow, kCol, -4000.0}, *t.store);
  evaluate_input_well(*t.e, 1980, {1, 1, 1, -1000.0}, *t.store);
  december_totals(*t.e);
  const double a = -4000.0 * kAcreFootFactor;
  const double b = -1000.0 * kAcreFootFactor;
  // The well at (1, 1) lies outside the basin and keeps its rate. In acre-feet sumAll is -2.795 -
  // 0.699 = -3.494 and sumIncl is -0.699 - 0.699 = -1.397, which leaves -2.096 for sumExcl.
  EXPECT_EQ(t.e->sums.sumAll, (0.0 + a + b) + 0.0);
  EXPECT_EQ(t.e->sums.sumIncl, 0.25 * a + b);
  EXPECT_EQ(t.e->sums.sumExcl, (a + b) - (0.25 * a + b));
}

TEST(InputWells, CellOutsideTheGridFaultsRowFirst) {
  const struct {
    // Dimension 1 is the column, up to 335, and dimension 2 the row, up to 180. With row 0 and
    // column 0 both wrong, the message names dimension 2, so the row is tested first.
    int row, col;
    const char* cause;
  } table[] = {
      {181, 5, "Index '181' of dimension 2 of array 'qacftyr' above upper bound of 180"},
      {0, 0, "Index '0' of dimension 2 of array 'qacftyr' below lower bound of 1"},
      {5, 336, "Index '336' of dimension 1 of array 'qacftyr' above upper bound of 335"},
      {180, -7, "Index '-7' of dimension 1 of array 'qacftyr' below lower bound of 1"},
  };
  for (const auto& row : table) {
    Engine t;
    annual_reset(*t.e, 1950);
    try {
      evaluate_input_well(*t.e, 1950, {1, row.row, row.col, 5.0}, *t.store);
      ADD_FAILURE() << "no fault";
    } catch (const common::Fault& f) {
      EXPECT_EQ(f.cause, row.cause);
      EXPECT_EQ(f.unit, -1);
    }
    // The fault comes before anything is stored or added, so a failed well leaves no trace in the
    // store or the sums.
    EXPECT_EQ(t.store->count, 0);
    EXPECT_EQ(t.e->sums.sumPos, 0.0);
  }
}

TEST(PeriodStore, HoldsOneHundredThousandWells) {
  auto store = std::make_unique<PeriodWellStore>();
  // The running number serves as the rate, so the last slot can be recognised by its value.
  for (int n = 0; n < 100000; ++n) store->append(1, 2, 3, n, 0.0, 0);
  EXPECT_EQ(store->count, 100000);
  EXPECT_EQ(store->qwell[99999], 99999.0);
  try {
    store->append(1, 2, 3, 0.0, 0.0, 0);
    ADD_FAILURE() << "no fault";
  } catch (const common::Fault& f) {
    EXPECT_EQ(f.cause, "Index '100001' of dimension 2 of array 'locwell' above upper bound of 100000");
  }
  // A refused append must leave the count at its limit, or later readers would run past the
  // arrays.
  EXPECT_EQ(store->count, 100000);
}

struct AugEngine : Engine {
  AugEngine() {
    p->naug = 2;
    p->monaug[11] = 1;  // December
    p->monaug[4] = 2;   // May: only exactly 1 is on
    p->monaug[5] = -1;  // June
    p->layaug = {4, 2};
    p->rowaug = {7, 0};  // the second well lies outside the grid: not checked here
    p->colaug = {8, 9};
    p->augfraction = {0.75, 0.25};
    // Column 8, row 7 is the cell of the first augmentation well. Being in the basin, it would
    // show up in the basin sums and count if such wells were treated like input wells.
    cells->tzobsn(8, 7) = 50;
  }
  // Index 0 is 1939 and index 68 is 2007; the year is not checked here.
  void set_flow(int year, double flow) { p->augflow[static_cast<std::size_t>(year - 1939)] = flow; }
};

TEST(AugmentationStep, SwitchedMonthsOfYearsWithFlowAppendTheWells) {
  AugEngine t;
  t.set_flow(1939, 2.5);
  // The reset works out the year's qaug from the flow, so set_flow() has to come first. Here 2.5 *
  // 86400 * 0.75 = 162000 and the second well gets 54000.
  annual_reset(*t.e, 1939);
  const double q1 = 2.5 * 86400.0 * 0.75;
  const double q2 = 2.5 * 86400.0 * 0.25;
  EXPECT_EQ(t.e->qaug[0], q1);
  EXPECT_EQ(t.e->qaug[1], q2);
  augmentation_step(*t.e, 12, 1939, *t.store);
  ASSERT_EQ(t.store->count, 2);
  EXPECT_EQ((t.store->locwell[0]), (std::array<std::int32_t, 3>{4, 7, 8}));
  EXPECT_EQ((t.store->locwell[1]), (std::array<std::int32_t, 3>{2, 0, 9}));
  EXPECT_EQ(t.store->qwell[0], q1);
  EXPECT_EQ(t.store->afwell[1], q2 * kAcreFootFactor);
  EXPECT_EQ(t.e->sums.sumAug, q1 * kAcreFootFactor + q2 * kAcreFootFactor);
  // They enter no other sum, no cell total and no basin count.
  EXPECT_EQ(t.e->sums.sumPos, 0.0);
  EXPECT_EQ(t.e->sums.sumVedrin, 0.0);
  EXPECT_EQ(t.e->sums.sumIncl, 0.0);
  EXPECT_EQ(t.e->nwell_Vedrin, 0);
  EXPECT_EQ(t.e->qacftyr(8, 7), 0.0);

  for (int month : {5, 6, 1}) {
    // The step appends to whatever the store holds, so December's two wells must go before a count
    // of 0 can mean anything.
    t.store->clear();
    augmentation_step(*t.e, month, 1939, *t.store);
    EXPECT_EQ(t.store->count, 0) << month;
  }
}

// The flow must exceed the threshold in magnitude, and there must be wells.
TEST(AugmentationStep, FlowAboveTheThresholdAndAugmentationWellsAppendTheWells) {
  const struct {
    int naug;
    int year;
    double flow;
    int wells;
  } table[] = {
      {2, 1975, 1e-6, 0}, {2, 1975, -1e-6, 0}, {2, 1975, 0.0, 0}, {2, 1975, 1.1e-6, 2},
      {2, 1975, -3.0, 2}, {0, 1980, 5.0, 0},
  };
  for (const auto& row : table) {
    AugEngine t;
    t.p->naug = row.naug;
    t.set_flow(row.year, row.flow);
    annual_reset(*t.e, row.year);
    augmentation_step(*t.e, 12, row.year, *t.store);
    EXPECT_EQ(t.store->count, row.wells) << row.naug << " " << row.flow;
    if (row.wells > 0) {
      EXPECT_EQ(t.store->qwell[0], row.flow * 86400.0 * 0.75);
      EXPECT_EQ(std::signbit(t.store->qwell[0]), row.flow < 0);
    } else {
      EXPECT_EQ(t.e->sums.sumAug, 0.0) << row.naug << " " << row.flow;
    }
  }
}

}  // namespace
