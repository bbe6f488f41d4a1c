#pragma once
// The stream network of an example study: rivers made of segments, segments made
// of reaches, each reach in one cell of the grid. The Vedrin River runs down the
// valley of the Vedrin basin; canals divert water from it. The stream-routing
// input and the model's stream-reach listing are both written from this network.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/example_landscape.h"
#include "tools/example_random.h"

namespace example {

struct Reach {
  int lay = 1, row = 1, col = 1, seg = 1, ireach = 1;
  double length = kCellFeet;  // feet
  double bed = 0;             // streambed top, feet
  double thick = 1;           // streambed thickness, feet
  double cond = 0;            // streambed conductance, ft2/day
  double width = 20;          // feet
  double leak = 0;            // typical flow to the aquifer, ft3/day (negative: gaining)
  double runoff = 0, precip = 0, et = 0;  // typical overland runoff, rain and ET, ft3/day
};

struct Segment {
  int first = 0, count = 0;  // reaches first .. first + count - 1 (0-based)
  int river = 0;
  bool head = false;  // first segment of a river: gets the river's inflow
  int outseg = 0, iupseg = 0, iprior = 0;
  double runoff = 0, etsw = 0, pptsw = 0;
  double hcond1 = 0, thick1 = 0, elevup = 0, width1 = 0, depth1 = 0;
  double hcond2 = 0, thick2 = 0, elevdn = 0, width2 = 0, depth2 = 0;
};

struct River {
  std::string name;
  int first_seg = 0, nseg = 0;  // 0-based
  bool canal = false;
  double inflow = 0;  // typical inflow at the head, ft3/day
};

struct Network {
  std::vector<Reach> reach;
  std::vector<Segment> seg;
  std::vector<River> river;
  int vedrin_segments = 0;  // segments 1 .. this number are the Vedrin River

  const std::string& reach_name(int k) const { return river[seg[reach[k].seg - 1].river].name; }
};

namespace network_detail {

constexpr int kStep[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

inline const char* const kCreekNames[] = {
    "Alder Creek",      "Sand Creek",   "Kessel Creek",   "Bitter Springs Draw",
    "North Fork Vedrin River", "Willow Slough", "Coyote Run", "Dry Creek",
    "Owl Creek",        "Little Sandy River", "Horse Creek", "Cottonwood Creek",
    "Ransom Drain",     "Lone Tree Creek", "Badger Wash",  "Antelope Creek",
    "Elk Horn Creek",   "Tamarack Gulch", "Sweetwater Creek", "Red Bluff Creek"};
inline const char* const kCanalNames[] = {"Vedrin Canal No. 3", "Farmers Ditch",
                                          "Highline Canal", "Lateral 12, Lower Vedrin",
                                          "Mill Ditch", "Platner Supply Canal"};

// A walker that follows a heading, turns now and then, and stays in the domain
// (and, when asked, in the Vedrin basin while it can).
struct Walker {
  int col, row, dir;
  void step(Rng& rng, const Landscape& land, int prefer, bool keep_in_vedrin) {
    if (prefer >= 0 && rng.chance(0.6)) dir = prefer;
    else if (rng.chance(0.3)) dir = (dir + (rng.chance(0.5) ? 1 : 7)) % 8;
    for (int pass = keep_in_vedrin ? 0 : 1; pass < 2; ++pass)
      for (int turn = 0; turn < 8; ++turn) {
        int d = (dir + (turn % 2 ? 8 - (turn + 1) / 2 : turn / 2)) % 8;
        int c = col + kStep[d][0], r = row + kStep[d][1];
        if (c < 1 || c > kCols || r < 1 || r > kRows) continue;
        int cell = cell_at(c, r);
        if (land.active[static_cast<std::size_t>(cell)] && (pass == 1 || land.in_vedrin(cell))) {
          col = c, row = r, dir = d;
          return;
        }
      }
  }
};

}  // namespace network_detail

// `nreach` reaches in `nseg` segments.
inline Network build_network(const Landscape& land, int nreach, int nseg, std::uint64_t seed) {
  using namespace network_detail;
  Rng rng(seed, Stream::network);
  Network net;
  nseg = std::max(nseg, 1);

  // Rivers: the Vedrin River takes a quarter of the segments (at most 15), the
  // rest go to creeks and canals of about eight segments each.
  int vedrin = std::clamp(nseg / 4, 1, 15);
  net.vedrin_segments = vedrin;
  net.river.push_back({"Vedrin River", 0, vedrin, false, 0});
  int rest = nseg - vedrin;
  int others = rest > 0 ? std::max(1, (rest + 7) / 8) : 0;
  int next_seg = vedrin, creeks = 0, canals = 0;
  for (int i = 0; i < others; ++i) {
    int n = rest / others + (i < rest % others ? 1 : 0);
    River r;
    r.first_seg = next_seg;
    r.nseg = n;
    r.canal = i % 5 == 3;
    if (r.canal) {
      r.name = kCanalNames[canals % 6];
      if (canals >= 6) r.name += " " + std::to_string(canals / 6 + 1);
      ++canals;
    } else {
      r.name = kCreekNames[creeks % 20];
      if (creeks >= 20) r.name += " " + std::to_string(creeks / 20 + 1);
      ++creeks;
    }
    net.river.push_back(r);
    next_seg += n;
  }
  for (auto& r : net.river)
    r.inflow = r.canal ? rng.uniform(1.5e5, 9.0e5) : rng.spread(2.0e5, 6.0e6);
  net.river[0].inflow = rng.uniform(8.0e6, 1.6e7);

  // Reaches per segment: the Vedrin's segments get about as many as the basin is
  // wide, so that the river stays in its basin; the others share the rest evenly.
  net.seg.resize(static_cast<std::size_t>(nseg));
  int span = land.vedrin_last_col - land.vedrin_first_col + 1;
  int per_vedrin = rest > 0 ? std::clamp(std::min(nreach / nseg, span / vedrin), 1, nreach) : 0;
  int vedrin_reaches = rest > 0 ? std::min(per_vedrin * vedrin, nreach) : nreach;
  auto share = [](int total, int parts, int i) { return total / parts + (i < total % parts ? 1 : 0); };
  for (int s = 0, k = 0; s < nseg; ++s) {
    Segment& g = net.seg[static_cast<std::size_t>(s)];
    g.first = k;
    g.count = s < vedrin ? share(vedrin_reaches, vedrin, s)
                         : share(nreach - vedrin_reaches, rest, s - vedrin);
    k += g.count;
  }

  // Paths: each river walks through the domain; its segments follow on.
  net.reach.resize(static_cast<std::size_t>(std::max(nreach, 0)));
  for (std::size_t ri = 0; ri < net.river.size(); ++ri) {
    const River& r = net.river[ri];
    Walker w{};
    if (ri == 0) {
      w.col = std::min(land.vedrin_first_col + 2, kCols);
      w.row = std::clamp(static_cast<int>(std::lround(land.valley.row_at(w.col))), 1, kRows);
      w.dir = 0;
      if (!land.active[cell_at(w.col, w.row)]) {
        int cell = land.vedrin_cells.front();
        w.col = col_of(cell), w.row = row_of(cell);
      }
    } else {
      const auto& from = rng.chance(0.4) ? land.vedrin_cells : land.active_cells;
      int cell = from[static_cast<std::size_t>(rng.next() % from.size())];
      w.col = col_of(cell), w.row = row_of(cell), w.dir = rng.between(0, 7);
    }
    for (int s = r.first_seg; s < r.first_seg + r.nseg; ++s) {
      Segment& g = net.seg[static_cast<std::size_t>(s)];
      g.river = static_cast<int>(ri);
      g.head = s == r.first_seg;
      g.outseg = s + 1 < r.first_seg + r.nseg ? s + 2 : 0;
      double width = r.canal ? rng.uniform(8, 25) : ri == 0 ? rng.uniform(60, 140) : rng.uniform(12, 60);
      double hcond = std::round(rng.uniform(0.02, 1.8) * 1000.0) / 1000.0;
      for (int i = 0; i < g.count; ++i) {
        Reach& x = net.reach[static_cast<std::size_t>(g.first + i)];
        if (i > 0 || s > r.first_seg) {
          // The Vedrin keeps to its valley while it crosses the basin.
          int prefer = -1;
          if (ri == 0 && w.col < land.vedrin_last_col) {
            double want = land.valley.row_at(w.col + 1);
            prefer = want > w.row + 0.7 ? 1 : want < w.row - 0.7 ? 7 : 0;
          }
          w.step(rng, land, prefer, ri == 0 && w.col < land.vedrin_last_col);
        }
        x.lay = 1;
        x.row = w.row;
        x.col = w.col;
        x.seg = s + 1;
        x.ireach = i + 1;
        bool diagonal = w.dir % 2 == 1;
        x.length = std::round((diagonal ? 7467.0 : kCellFeet) * rng.uniform(1.0, 1.45) * 10.0) / 10.0;
        x.thick = std::round(rng.uniform(1.0, 3.0) * 10.0) / 10.0;
        x.bed = land.surface[static_cast<std::size_t>(cell_at(x.col, x.row))] - rng.uniform(3, 12);
        x.width = width;
        x.cond = hcond * width * x.length / x.thick;
        // Upper reaches lose water to the aquifer, lower ones gain it.
        double along = g.count > 1 ? static_cast<double>(i) / (g.count - 1) : 0.5;
        x.leak = x.cond * rng.uniform(-0.02, 0.05) * (1.2 - along);
        x.runoff = rng.chance(0.3) ? rng.uniform(100, 4000) : 0.0;
        x.precip = width * x.length * rng.uniform(0.001, 0.004);
        x.et = width * x.length * rng.uniform(0.002, 0.006);
      }
      g.runoff = rng.chance(0.25) ? std::round(rng.uniform(500, 20000)) : 0.0;
      g.etsw = std::round(rng.uniform(0.0, 0.012) * 1e4) / 1e4;
      g.pptsw = rng.chance(0.5) ? std::round(rng.uniform(0.0, 0.004) * 1e4) / 1e4 : 0.0;
      g.hcond1 = hcond;
      g.thick1 = std::round(rng.uniform(1.0, 3.0) * 10.0) / 10.0;
      g.width1 = std::round(width * 10.0) / 10.0;
      g.depth1 = std::round(rng.uniform(0.8, 3.5) * 100.0) / 100.0;
      g.hcond2 = std::round(hcond * rng.uniform(0.7, 1.3) * 1000.0) / 1000.0;
      g.thick2 = g.thick1;
      g.width2 = std::round(width * rng.uniform(1.0, 1.25) * 10.0) / 10.0;
      g.depth2 = std::round(g.depth1 * rng.uniform(1.0, 1.3) * 100.0) / 100.0;
      if (g.count > 0) {
        g.elevup = std::round(net.reach[static_cast<std::size_t>(g.first)].bed * 100.0) / 100.0;
        g.elevdn = std::round(net.reach[static_cast<std::size_t>(g.first + g.count - 1)].bed * 100.0) / 100.0;
      } else {
        g.elevup = g.elevdn = std::round(land.surface[static_cast<std::size_t>(cell_at(w.col, w.row))] * 100.0) / 100.0;
      }
    }
    // A creek ends in the Vedrin now and then; a canal returns nothing.
    if (ri > 0 && !r.canal && rng.chance(0.5)) {
      net.seg[static_cast<std::size_t>(r.first_seg + r.nseg - 1)].outseg = rng.between(1, vedrin);
    }
    // A canal diverts from a Vedrin segment.
    if (r.canal) {
      Segment& g = net.seg[static_cast<std::size_t>(r.first_seg)];
      g.iupseg = rng.between(1, vedrin);
      static const int kPriors[] = {0, 0, 0, -1, -2, -3};
      g.iprior = kPriors[rng.between(0, 5)];
    }
  }
  return net;
}

}  // namespace example
