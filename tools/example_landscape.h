#pragma once
// The made-up region behind an example study: the active model domain, the
// stream basins (the Vedrin basin among them), land-surface elevations, and the
// district and zone flags that the scenario rules test. Wells, stream reaches,
// zone mask and model output are all placed on this one landscape, so that the
// files of a study fit each other.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/example_random.h"

namespace example {

constexpr int kCols = 335;
constexpr int kRows = 180;
constexpr int kCells = kCols * kRows;
constexpr int kVedrinCode = 50;
constexpr int kBasins = 9;
// Basin codes by basin index; index 1 is the Vedrin basin, zone 1 of the mask.
constexpr int kBasinCode[kBasins + 1] = {0, kVedrinCode, 10, 20, 30, 40, 60, 70, 80, 90};
constexpr double kCellFeet = 5280.0;

// Position of cell (col, row), both from 1, column varying fastest.
inline int cell_at(int col, int row) { return (row - 1) * kCols + (col - 1); }
inline int col_of(int cell) { return cell % kCols + 1; }
inline int row_of(int cell) { return cell / kCols + 1; }

struct Ellipse {
  double col = 0, row = 0, a = 1, b = 1;  // centre and half-axes in cells
  bool holds(int c, int r) const {
    double dc = (c - col) / a, dr = (r - row) / b;
    return dc * dc + dr * dr <= 1.0;
  }
};

// A straight valley through the Vedrin basin; the main river follows it.
struct Valley {
  double col0 = 0, row0 = 0, slope = 0;  // row = row0 + slope * (col - col0)
  double row_at(double col) const { return row0 + slope * (col - col0); }
  double distance(int c, int r) const {
    return std::fabs(r - row_at(c)) / std::sqrt(1.0 + slope * slope);
  }
};

struct Landscape {
  std::vector<std::uint8_t> active;  // inside the model domain
  std::vector<int> ibound;           // 1 active, -1 constant head, 0 outside
  std::vector<int> basin;            // basin index 1..9, 0 outside the domain
  std::vector<double> surface;       // land-surface elevation, feet
  std::vector<double> water_depth;   // depth to water before pumping, feet
  std::vector<int> county, soil, landuse;
  // Flags of the grid-cell attribute file (0 or 1 each).
  std::vector<std::uint8_t> inrx47, alluv, vdblzelo, vddist, ialluv, qebsol1, qebsol2, qebsol3,
      qebsol4, sfr_kq1, sfr_kq2, sfr_kq3, fosk_1mi, fosk_2mi;
  std::vector<int> active_cells;  // cell positions, ascending
  std::vector<int> vedrin_cells;  // cell positions of the Vedrin basin, ascending
  Valley valley;
  double vedrin_col = 0, vedrin_row = 0;  // centre of the Vedrin basin
  int vedrin_first_col = kCols, vedrin_last_col = 1;

  int code(int cell) const { return kBasinCode[basin[cell]]; }
  bool in_vedrin(int cell) const { return basin[cell] == 1; }
};

namespace landscape_detail {

// Triangle wave of period 1 in [-1, 1]: a smooth-enough wobble without trigonometry.
inline double wave(double x) {
  double f = x - std::floor(x);
  return 4.0 * (f < 0.5 ? f : 1.0 - f) - 1.0;
}

inline double bump(double dc, double dr, double spread) {
  return 1.0 / (1.0 + (dc * dc + dr * dr) / (spread * spread));
}

inline int pick(Rng& rng, const std::vector<int>& cells) {
  return cells[static_cast<std::size_t>(rng.next() % cells.size())];
}

inline Ellipse ellipse_at(Rng& rng, int cell, double rmin, double rmax) {
  Ellipse e;
  e.col = col_of(cell) + rng.uniform(-0.5, 0.5);
  e.row = row_of(cell) + rng.uniform(-0.5, 0.5);
  e.a = rng.uniform(rmin, rmax);
  e.b = e.a * rng.uniform(0.55, 1.0);
  return e;
}

inline void paint(std::vector<std::uint8_t>& flag, const Ellipse& e) {
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c)
      if (e.holds(c, r)) flag[cell_at(c, r)] = 1;
}

// `count` patches, most of them centred in the Vedrin basin where the rules act.
inline void patches(Rng& rng, const Landscape& land, std::vector<std::uint8_t>& flag, int count,
                    double rmin, double rmax) {
  for (int i = 0; i < count; ++i) {
    const auto& from = rng.chance(0.8) ? land.vedrin_cells : land.active_cells;
    paint(flag, ellipse_at(rng, pick(rng, from), rmin, rmax));
  }
}

// Patches nested in each other: flag[0] inside flag[1] inside flag[2] ...
inline void nested(Rng& rng, const Landscape& land, std::vector<std::vector<std::uint8_t>*> flags,
                   int count, double rmin, double rmax) {
  for (int i = 0; i < count; ++i) {
    Ellipse e = ellipse_at(rng, pick(rng, land.vedrin_cells), rmin, rmax);
    double grow = 1.0;
    for (auto* f : flags) {
      Ellipse g = e;
      g.a *= grow;
      g.b *= grow;
      paint(*f, g);
      grow += 0.7;
    }
  }
}

}  // namespace landscape_detail

inline Landscape build_landscape(std::uint64_t seed) {
  using namespace landscape_detail;
  Rng rng(seed, Stream::landscape);
  Landscape land;
  auto zeros8 = [] { return std::vector<std::uint8_t>(kCells, 0); };
  land.active = zeros8();
  land.ibound.assign(kCells, 0);
  land.basin.assign(kCells, 0);
  land.surface.assign(kCells, 0.0);
  land.water_depth.assign(kCells, 0.0);
  land.county.assign(kCells, 0);
  land.soil.assign(kCells, 0);
  land.landuse.assign(kCells, 0);
  for (auto* f : {&land.inrx47, &land.alluv, &land.vdblzelo, &land.vddist, &land.ialluv,
                  &land.qebsol1, &land.qebsol2, &land.qebsol3, &land.qebsol4, &land.sfr_kq1,
                  &land.sfr_kq2, &land.sfr_kq3, &land.fosk_1mi, &land.fosk_2mi})
    *f = zeros8();

  // Domain: a wobbly ellipse filling most of the grid.
  double ph1 = rng.uniform(), ph2 = rng.uniform();
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) {
      double dc = (c - 168.0) / 163.0, dr = (r - 90.5) / 88.0;
      double edge = 1.0 + 0.05 * wave(c / 41.0 + ph1) + 0.04 * wave(r / 23.0 + ph2);
      if (dc * dc + dr * dr <= edge * edge) land.active[cell_at(c, r)] = 1;
    }

  // Basins: a power diagram of nine centres; the Vedrin basin gets a head start
  // so that it is one of the larger, and its region is convex, so contiguous.
  struct Centre { double col, row, weight; };
  std::vector<Centre> centre(kBasins + 1);
  land.vedrin_col = rng.uniform(170, 205);
  land.vedrin_row = rng.uniform(72, 108);
  centre[1] = {land.vedrin_col, land.vedrin_row, 900.0};
  for (int b = 2; b <= kBasins; ++b) {
    for (int tries = 0;; ++tries) {
      Centre k{rng.uniform(20, 315), rng.uniform(12, 168), 0.0};
      bool far = true;
      for (int o = 1; o < b; ++o) {
        double dc = k.col - centre[o].col, dr = k.row - centre[o].row;
        if (dc * dc + dr * dr < 55.0 * 55.0) far = false;
      }
      int cell = cell_at(static_cast<int>(k.col), static_cast<int>(k.row));
      if ((far && land.active[cell]) || tries > 500) {
        centre[b] = k;
        break;
      }
    }
  }
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) {
      int cell = cell_at(c, r);
      if (!land.active[cell]) continue;
      int best = 1;
      double best_d = 0;
      for (int b = 1; b <= kBasins; ++b) {
        double dc = c - centre[b].col, dr = r - centre[b].row;
        double d = dc * dc + dr * dr - centre[b].weight;
        if (b == 1 || d < best_d) best = b, best_d = d;
      }
      land.basin[cell] = best;
    }

  // Bedrock islands outside the Vedrin basin leave holes in the domain.
  for (int i = 0; i < 3; ++i) {
    // One draw at a time: the order of a call's arguments is the compiler's choice.
    const int hole_row = rng.between(15, 165);
    const int hole_col = rng.between(20, 315);
    Ellipse hole = ellipse_at(rng, cell_at(hole_col, hole_row), 3, 7);
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c) {
        int cell = cell_at(c, r);
        if (hole.holds(c, r) && land.basin[cell] > 1) land.active[cell] = 0, land.basin[cell] = 0;
      }
  }

  for (int cell = 0; cell < kCells; ++cell) {
    if (!land.active[cell]) continue;
    land.active_cells.push_back(cell);
    if (land.in_vedrin(cell)) {
      land.vedrin_cells.push_back(cell);
      land.vedrin_first_col = std::min(land.vedrin_first_col, col_of(cell));
      land.vedrin_last_col = std::max(land.vedrin_last_col, col_of(cell));
    }
  }

  // Boundary: active cells at the domain's edge; the eastern ones hold constant heads.
  for (int cell : land.active_cells) {
    int c = col_of(cell), r = row_of(cell);
    bool edge = c == 1 || c == kCols || r == 1 || r == kRows || !land.active[cell - 1] ||
                !land.active[cell + 1] || !land.active[cell - kCols] ||
                !land.active[cell + kCols];
    land.ibound[cell] = edge && c > 290 ? -1 : 1;
  }

  // Land surface falls to the east; a few hills and basins on top.
  double tilt = rng.uniform(4.5, 6.5);
  std::vector<Centre> hill(7);
  for (auto& h : hill) h = {rng.uniform(1, 335), rng.uniform(1, 180), rng.uniform(-350, 450)};
  std::vector<double> spread(hill.size());
  for (auto& s : spread) s = rng.uniform(15, 45);
  for (int cell = 0; cell < kCells; ++cell) {
    int c = col_of(cell), r = row_of(cell);
    double z = 6300.0 - tilt * c - 1.2 * std::fabs(r - 90.5);
    for (std::size_t h = 0; h < hill.size(); ++h)
      z += hill[h].weight * bump(c - hill[h].col, r - hill[h].row, spread[h]);
    z += rng.uniform(-4, 4);
    land.surface[cell] = std::round(z * 100.0) / 100.0;
    double d = 25.0 + 90.0 * bump(c - 60.0, r - 40.0, 70.0) + 40.0 * wave(c / 57.0 + r / 83.0);
    land.water_depth[cell] = d + rng.uniform(0, 8);
  }

  // The valley of the main river crosses the Vedrin basin from west to east.
  land.valley = {land.vedrin_col, land.vedrin_row, rng.uniform(-0.3, 0.3)};
  for (int cell = 0; cell < kCells; ++cell) {
    int c = col_of(cell), r = row_of(cell);
    double d = land.valley.distance(c, r);
    if (d < 3.5) land.alluv[cell] = 1;
    if (d < 3.5 && land.in_vedrin(cell)) land.ialluv[cell] = 1;
    if (d < 1.5) land.fosk_1mi[cell] = 1;
    if (d < 2.5) land.fosk_2mi[cell] = 1;
  }
  // A second alluvial valley elsewhere, which no rule looks at.
  Valley other{rng.uniform(40, 120), rng.uniform(30, 150), rng.uniform(-0.5, 0.5)};
  for (int cell = 0; cell < kCells; ++cell)
    if (other.distance(col_of(cell), row_of(cell)) < 2.5) land.alluv[cell] = 1;

  // The RX47 district straddles the Vedrin basin's edge.
  const double rx47_offset = rng.uniform(30, 42);
  const int rx47_side = rng.chance(0.5) ? 1 : -1;
  Ellipse rx47{land.vedrin_col + rx47_offset * rx47_side,
               land.vedrin_row + rng.uniform(-10, 10), rng.uniform(22, 34), rng.uniform(14, 22)};
  paint(land.inrx47, rx47);

  patches(rng, land, land.vddist, 4, 12, 24);
  patches(rng, land, land.qebsol1, 2, 6, 13);
  // One patch of qebsol2 overlaps qebsol1, so that rule 6 sees both cases.
  paint(land.qebsol2, ellipse_at(rng, pick(rng, land.vedrin_cells), 8, 15));
  {
    Ellipse e = ellipse_at(rng, pick(rng, land.vedrin_cells), 6, 12);
    paint(land.qebsol1, e);
    e.col += e.a * 0.8;
    paint(land.qebsol2, e);
  }
  patches(rng, land, land.qebsol3, 1, 6, 12);
  patches(rng, land, land.qebsol4, 1, 6, 12);
  nested(rng, land, {&land.sfr_kq1, &land.sfr_kq2, &land.sfr_kq3}, 2, 4, 8);
  patches(rng, land, land.vdblzelo, 3, 3, 7);

  // Flags only mean something inside the domain.
  for (int cell = 0; cell < kCells; ++cell) {
    int c = col_of(cell), r = row_of(cell);
    land.county[cell] = 1 + (c - 1) / 56 + 6 * ((r - 1) / 90);
    land.soil[cell] = 1 + static_cast<int>(mix64(seed * 31 + static_cast<std::uint64_t>(cell)) % 4);
    if (!land.active[cell]) {
      for (auto* f : {&land.inrx47, &land.alluv, &land.vdblzelo, &land.vddist, &land.ialluv,
                      &land.qebsol1, &land.qebsol2, &land.qebsol3, &land.qebsol4, &land.sfr_kq1,
                      &land.sfr_kq2, &land.sfr_kq3, &land.fosk_1mi, &land.fosk_2mi})
        (*f)[cell] = 0;
      land.landuse[cell] = 0;
      continue;
    }
    std::uint64_t h = mix64(seed * 17 + static_cast<std::uint64_t>(cell)) % 100;
    land.landuse[cell] = land.fosk_1mi[cell] ? 5 : h < 40 ? 1 : h < 62 ? 2 : h < 90 ? 3 : 4;
  }
  return land;
}

// Land-use labels of the grid-cell attribute file (seven characters at most).
inline const char* landuse_label(int use) {
  static const char* const label[] = {"INACTIV", "IRR_SPR", "IRR_FLD", "DRYLAND", "URBAN",
                                      "RIPARN"};
  return label[use];
}

}  // namespace example
