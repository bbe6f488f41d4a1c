#pragma once
// The well-pumping part of an example study: the well-scenario parameter file,
// the grid-cell attribute file and the model well list.

#include <array>
#include <string>
#include <vector>

#include "tools/example_landscape.h"
#include "tools/example_output.h"
#include "tools/example_plan.h"
#include "tools/example_random.h"
#include "tools/example_seasons.h"

namespace example {

namespace wells_detail {

constexpr int kLeadingBlock = 12;  // mxwell
constexpr int kAugWells = 3;

enum Kind { irrigation, municipal, domestic, injection };

// One line of the well list, stress period after stress period. A slot holds one
// well until its switch year and another, in a new cell, from then on: the new
// cells had no pumping in 1957, so their wells are junior.
struct Slot {
  int lay = 1;
  int cell_before = 0, cell_after = 0, switch_year = 9999;
  Kind kind = irrigation;
  double rate = 0;          // typical rate, ft3/day (negative: pumping)
  int small_until = 0;      // before this year the well barely pumps
  bool winter_off = false;  // rate exactly 0 in the winter months
  bool scientific = false;  // the rate is written in E format
};

// The count of a stress period's count line: every well, except in a few periods
// that list none (0) or reuse the last list (-1); none of them is a December.
inline int period_count(int period, int wells) {
  switch (period) {
    case 100: case 450: return 0;
    case 101: case 451: return -1;
    default: return wells;
  }
}

inline std::vector<Slot> make_slots(Rng& rng, const Landscape& land, int n) {
  std::vector<Slot> slots(static_cast<std::size_t>(n));
  auto any_cell = [&](double vedrin_share) {
    const auto& from = rng.chance(vedrin_share) ? land.vedrin_cells : land.active_cells;
    return from[static_cast<std::size_t>(rng.next() % from.size())];
  };
  for (auto& s : slots) {
    double u = rng.uniform();
    s.kind = u < 0.62 ? irrigation : u < 0.76 ? municipal : u < 0.94 ? domestic : injection;
    switch (s.kind) {
      case irrigation: s.rate = -rng.spread(3000, 60000); break;
      case municipal: s.rate = -rng.spread(8000, 150000); break;
      case domestic: s.rate = -rng.uniform(40, 160); break;
      case injection: s.rate = rng.spread(1000, 20000); break;
    }
    s.lay = rng.chance(0.6) ? 1 : rng.chance(0.75) ? 2 : 3;
    s.cell_before = any_cell(0.38);
    s.cell_after = s.cell_before;
    if (rng.chance(0.22)) {
      s.switch_year = rng.between(1958, 2000);
      s.cell_after = any_cell(0.7);
    }
    if (land.in_vedrin(s.cell_before) && rng.chance(0.25)) s.small_until = rng.between(1958, 1990);
    s.winter_off = s.kind == irrigation && rng.chance(0.5);
    s.scientific = rng.chance(0.2);
  }
  return slots;
}

inline double development(Kind kind, int year) {
  double t = (year - kFirstYear) / 35.0;
  switch (kind) {
    case irrigation: return 0.35 + 0.65 * (t < 1 ? t : 1.0);
    case municipal: return 0.3 + 0.7 * (year - kFirstYear) / 68.0;
    default: return 1.0;
  }
}

inline double slot_rate(Rng& rng, const Slot& s, int month, int year, double wet) {
  double season = s.kind == irrigation ? kIrrigation[static_cast<std::size_t>(month - 1)]
                  : s.kind == municipal ? kMunicipal[static_cast<std::size_t>(month - 1)]
                                        : 1.0;
  if (s.winter_off && season < 0.05) return 0.0;
  // Irrigation pumps more in dry years, the rest does not care.
  double climate = s.kind == irrigation ? 2.0 - wet : 1.0;
  double q = s.rate * season * development(s.kind, year) * climate * rng.uniform(0.92, 1.08);
  if (year < s.small_until) q *= 0.004;
  return q;
}

inline void rate_text(OutFile& f, const Slot& s, double q, int width) {
  if (s.scientific) f.sci(q, 5, width);
  else f.fixed(q, 2, width);
}

}  // namespace wells_detail

// The parameter file: five names, mxwell, the scenario, the augmentation schedule
// and the three augmentation wells.
inline Written write_wells_par(const Plan& plan, const Landscape& land, Rng& rng) {
  using namespace wells_detail;
  OutFile f(plan.path("wells.par"));
  auto line = [&](std::string_view value, std::string_view remark) {
    f.left(value, 30);
    f.put(remark);
    f.eol();
  };
  line("model.wel", "model well list");
  line("cells.dat", "grid-cell attributes");
  line("scenario.wel", "scenario well list (written)");
  line("basin.wel", "Vedrin basin wells (written)");
  line("counts.txt", "wells per stress period (written)");
  line(std::to_string(kLeadingBlock), "mxwell");
  line(std::to_string(plan.scenario) + " 'Curtail junior wells'", "scenario number and name");
  line("1970  0.5", "iyrstart, frac");
  line(std::to_string(kAugWells), "naug");
  line("0 0 0 0 1 1 1 1 1 0 0 0", "augmentation months, January first");
  write_augmentation_flows(f, rng);
  // Two wells near the Vedrin River, one outside the basin.
  const double share[kAugWells] = {0.5, 0.3, 0.2};
  const int layer[kAugWells] = {1, 1, 2};
  for (int i = 0; i < kAugWells; ++i) {
    int cell = 0;
    for (int tries = 0; tries < 100000; ++tries) {
      const auto& from = i < 2 ? land.vedrin_cells : land.active_cells;
      cell = from[static_cast<std::size_t>(rng.next() % from.size())];
      if (i < 2 ? land.fosk_2mi[static_cast<std::size_t>(cell)] != 0 : !land.in_vedrin(cell)) break;
    }
    f.integer(layer[i], 5);
    f.integer(row_of(cell), 5);
    f.integer(col_of(cell), 5);
    f.fixed(share[i], 2, 7);
    f.put("                augmentation well ");
    f.integer(i + 1);
    f.eol();
  }
  f.close();
  return {f.path(), f.size()};
}

// The grid-cell attribute file: a header, then one record of 25 values per cell,
// the cells in shuffled order.
inline Written write_cells(const Plan& plan, const Landscape& land, Rng& rng) {
  OutFile f(plan.path("cells.dat"));
  f.put(
      "cellid row col landuse xcoord ycoord surfelev ibound inrx47 tzobsn alluv vdblzelo county "
      "soil vddist ialluv qebsol1 qebsol2 qebsol3 qebsol4 sfr_kq1 sfr_kq2 sfr_kq3 fosk_1mi "
      "fosk_2mi");
  f.eol();
  std::vector<int> order(kCells);
  for (int i = 0; i < kCells; ++i) order[static_cast<std::size_t>(i)] = i;
  rng.shuffle(order);
  for (int cell : order) {
    auto c = static_cast<std::size_t>(cell);
    int col = col_of(cell), row = row_of(cell);
    f.integer(cell + 1, 6);
    f.integer(row, 5);
    f.integer(col, 5);
    f.put(' ');
    f.left(landuse_label(land.landuse[c]), 7);
    f.fixed(1250000.0 + (col - 0.5) * kCellFeet, 1, 12);
    f.fixed(800000.0 + (kRows - row + 0.5) * kCellFeet, 1, 12);
    f.fixed(land.surface[c], 2, 10);
    f.integer(land.ibound[c], 4);
    f.integer(land.inrx47[c], 3);
    f.integer(land.code(cell), 4);
    f.integer(land.alluv[c], 3);
    f.integer(land.vdblzelo[c], 3);
    f.integer(land.county[c], 4);
    f.integer(land.soil[c], 3);
    for (const auto* flag : {&land.vddist, &land.ialluv, &land.qebsol1, &land.qebsol2,
                             &land.qebsol3, &land.qebsol4, &land.sfr_kq1, &land.sfr_kq2,
                             &land.sfr_kq3, &land.fosk_1mi, &land.fosk_2mi})
      f.integer((*flag)[c], 3);
    f.eol();
  }
  f.close();
  return {f.path(), f.size()};
}

// The model well list: 4 header lines, the leading block, then per stress period
// a count line, the well records and a trailing line.
inline Written write_model_wel(const Plan& plan, const Landscape& land, Rng& rng) {
  using namespace wells_detail;
  const int n = plan.wells_per_period;
  std::vector<Slot> slots = make_slots(rng, land, n);
  auto wet = year_factors(plan.seed);

  OutFile f(plan.path("model.wel"));
  f.put("# Regional model well list: pumping 12/1939-12/2007, 817 monthly stress periods");
  f.eol();
  f.put("PARAMETER  1  ");
  f.integer(kLeadingBlock);
  f.eol();
  f.integer(n + kLeadingBlock, 10);
  f.integer(50, 10);
  f.put("    MXACTW,IWELCB");
  f.eol();
  f.put("WELLP  Q  1.0  ");
  f.integer(kLeadingBlock);
  f.eol();
  for (int i = 0; i < kLeadingBlock; ++i) {
    const Slot& s = slots[static_cast<std::size_t>(i % n)];
    f.integer(s.lay, 10);
    f.integer(row_of(s.cell_before), 10);
    f.integer(col_of(s.cell_before), 10);
    f.fixed(-rng.spread(500, 20000), 1, 12);
    f.eol();
  }
  for (int p = 1; p <= kPeriods; ++p) {
    auto [month, year] = period_date(p);
    int count = period_count(p, n);
    f.integer(count, 10);
    f.integer(0, 10);
    if (p == 1) f.put("     ITMP,NP");
    f.eol();
    if (count > 0) {
      double w = year_factor(wet, year);
      for (const Slot& s : slots) {
        int cell = year >= s.switch_year ? s.cell_after : s.cell_before;
        f.integer(s.lay, 10);
        f.integer(row_of(cell), 10);
        f.integer(col_of(cell), 10);
        rate_text(f, s, slot_rate(rng, s, month, year, w), 15);
        f.eol();
      }
    }
    f.put("WELLP");
    f.eol();
  }
  f.close();
  return {f.path(), f.size()};
}

inline std::vector<Written> write_well_study(const Plan& plan, const Landscape& land) {
  Rng rng(plan.seed, Stream::wells);
  std::vector<Written> out;
  out.push_back(write_wells_par(plan, land, rng));
  out.push_back(write_cells(plan, land, rng));
  out.push_back(write_model_wel(plan, land, rng));
  return out;
}

}  // namespace example
