#pragma once
// The model-output part of an example study, as the groundwater model would have
// written it for a case named case1: the binary head and cell-by-cell budget
// files, the text stream-reach listing, and beside them the zone mask and the
// results parameter file.

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tools/example_landscape.h"
#include "tools/example_network.h"
#include "tools/example_output.h"
#include "tools/example_plan.h"
#include "tools/example_random.h"
#include "tools/example_seasons.h"
#include "tools/model_records.h"
#include "tools/model_text.h"

namespace example {

constexpr int kListingReaches = 5705;
constexpr double kStepDays = 30.4375 / 3.0;

// One time step of model output.
struct TimeStep {
  int index;  // 0 for the first step written
  int month, year, kper, kstp;
  double pertim, totim;
};

// The time steps of the years asked for: December alone in 1939, then 36 a year.
inline std::vector<TimeStep> output_steps(const Plan& plan) {
  std::vector<TimeStep> steps;
  for (int y = plan.first_year; y <= plan.last_year; ++y)
    for (int m = y == 1939 ? 12 : 1; m <= 12; ++m)
      for (int k = 1; k <= 3; ++k) {
        int kper = period_of(m, y);
        steps.push_back({static_cast<int>(steps.size()), m, y, kper, k, k * kStepDays,
                         ((kper - 1) * 3 + k) * kStepDays});
      }
  return steps;
}

namespace results_detail {

// Typical values of every cell; a time step scales them by its season.
struct CellFields {
  std::vector<double> head, head_swing, head_decline;
  std::vector<double> well, rech, et, ch, right, front;
};

inline CellFields cell_fields(const Landscape& land, Rng& rng) {
  CellFields f;
  for (auto* v : {&f.head, &f.head_swing, &f.head_decline, &f.well, &f.rech, &f.et, &f.ch,
                  &f.right, &f.front})
    v->assign(kCells, 0.0);
  std::vector<double> trans(kCells, 0.0);
  for (int cell = 0; cell < kCells; ++cell) {
    auto c = static_cast<std::size_t>(cell);
    if (!land.active[c]) {
      f.head[c] = 1.0e30;  // no-flow cells hold the model's no-flow head
      continue;
    }
    bool pumped = rng.chance(land.in_vedrin(cell) ? 0.3 : 0.1);
    f.head[c] = land.surface[c] - land.water_depth[c];
    f.head_swing[c] = pumped ? rng.uniform(1.5, 6.0) : rng.uniform(0.2, 1.5);
    f.head_decline[c] = pumped && land.in_vedrin(cell) ? rng.uniform(0.1, 0.8) : rng.uniform(0, 0.08);
    f.well[c] = pumped ? -rng.spread(2000, 80000) : 0.0;
    f.rech[c] = kCellFeet * kCellFeet * rng.uniform(2e-6, 2e-5);
    if (land.alluv[c] || land.fosk_2mi[c]) f.et[c] = -rng.uniform(200, 3000);
    if (land.ibound[c] < 0) f.ch[c] = -rng.uniform(1000, 50000);
    trans[c] = rng.uniform(2000, 20000);
  }
  for (int cell = 0; cell < kCells; ++cell) {
    auto c = static_cast<std::size_t>(cell);
    if (!land.active[c]) continue;
    if (col_of(cell) < kCols && land.active[c + 1])
      f.right[c] = trans[c] * (f.head[c] - f.head[c + 1]);
    if (row_of(cell) < kRows && land.active[c + kCols])
      f.front[c] = trans[c] * (f.head[c] - f.head[c + kCols]);
  }
  return f;
}

// Now and then a record is split into two frames, as writers do for long
// records; the split falls inside an item on purpose.
inline void record(OutFile& f, std::string_view data, std::size_t split) {
  if (split == 0 || split >= data.size()) model_records::frame(f, data);
  else model_records::frames(f, data, {split, data.size() - split});
}

inline std::size_t header_split(const TimeStep& t) { return t.index == 1 ? 10 : 0; }
inline std::size_t array_split(const TimeStep& t) { return t.index % 7 == 3 ? 300004 : 0; }

inline std::string_view bytes_of(const std::vector<double>& values) {
  return {reinterpret_cast<const char*>(values.data()), values.size() * sizeof(double)};
}

inline void budget_pair(OutFile& f, const TimeStep& t, std::string_view text,
                        const std::vector<double>& values) {
  record(f, model_records::budget_header(t.kstp, t.kper, text, kCols, kRows, 1).data(), header_split(t));
  record(f, bytes_of(values), array_split(t));
}

inline void head_pair(OutFile& f, const TimeStep& t, const std::vector<double>& heads) {
  record(f, model_records::head_header(t.kstp, t.kper, t.pertim, t.totim, "           HEADS", kCols, kRows, 1).data(),
         header_split(t));
  record(f, bytes_of(heads), array_split(t));
}

// Doubles as the file holds them: little-endian whatever the host.
inline void to_little_endian(std::vector<double>& v) {
  if constexpr (std::endian::native == std::endian::big) {
    for (auto& x : v) {
      std::uint64_t u;
      std::memcpy(&u, &x, 8);
      std::uint64_t s = 0;
      for (int i = 0; i < 8; ++i) s = (s << 8) | ((u >> (8 * i)) & 0xff);
      std::memcpy(&x, &s, 8);
    }
  }
}

}  // namespace results_detail

inline Written write_zones(const Plan& plan, const Landscape& land) {
  OutFile f(plan.path("zones.dat"));
  f.put(model_text::zone_mask([&](int c, int r) { return land.basin[static_cast<std::size_t>(cell_at(c, r))]; }));
  f.close();
  return {f.path(), f.size()};
}

inline Written write_results_par(const Plan& plan, const Landscape& land, const Network& net) {
  Rng rng(plan.seed, Stream::points);
  OutFile f(plan.path("results.par"));
  f.put("case1\nBUDGET\nzones.dat\n");
  f.integer(plan.first_year);
  f.put(' ');
  f.integer(plan.last_year);
  f.put("                first and last calendar year\n");
  f.integer(plan.points);
  f.put("                        hydrograph points\n");
  // Reaches of the Vedrin River for the stream points.
  int vedrin_reaches = 0;
  for (int s = 0; s < net.vedrin_segments; ++s) vedrin_reaches += net.seg[static_cast<std::size_t>(s)].count;
  if (vedrin_reaches == 0) vedrin_reaches = static_cast<int>(net.reach.size());
  static const char* const kType[] = {"HD", "SI", "SO"};
  for (int i = 0; i < plan.points; ++i) {
    const char* type = kType[i % 3];
    f.put(type);
    if (i % 3 == 0) {
      const auto& from = i % 2 == 0 ? land.vedrin_cells : land.active_cells;
      int cell = from[static_cast<std::size_t>(rng.next() % from.size())];
      f.integer(rng.chance(0.8) ? 1 : 2, 4);
      f.integer(row_of(cell), 5);
      f.integer(col_of(cell), 5);
      int well = rng.between(1, 250);
      if (i % 2 == 0) {
        f.put("  'Vedrin W");
        f.integer(well);
        f.put("'");
      } else {
        f.put("  W");
        f.integer(well);
      }
    } else {
      int k = rng.between(0, vedrin_reaches - 1);
      const Reach& x = net.reach[static_cast<std::size_t>(k)];
      f.integer(x.lay, 4);
      f.integer(k + 1, 6);
      f.integer(x.ireach, 4);
      f.put(i % 2 ? "  'Vedrin seg " : "  Vedrin_");
      f.integer(x.seg);
      if (i % 2) f.put("'");
    }
    f.eol();
  }
  f.close();
  return {f.path(), f.size()};
}

namespace results_detail {

// How one time step scales the typical cell values.
struct StepScale {
  double pump, rain, evap, swing, years, flow;
};

inline StepScale step_scale(const TimeStep& t, const std::array<double, kYears>& wet) {
  const auto m = static_cast<std::size_t>(t.month - 1);
  double w = year_factor(wet, t.year);
  double step = 1.0 + 0.02 * (t.kstp - 2);
  StepScale s;
  s.pump = kIrrigation[m] * (0.35 + 0.65 * std::min(1.0, (t.year - 1939) / 35.0)) * (2.0 - w) * step;
  s.rain = kRain[m] * w * step;
  s.evap = kEvaporation[m] * step * (1.5 - 0.5 * w);  // dry years evaporate more
  s.swing = -kIrrigation[m] / 2.05 + 0.02 * (t.kstp - 2);
  s.years = (t.year - 1940) + (t.month - 1) / 12.0;
  s.flow = (1.0 + 0.04 * s.swing) * (0.9 + 0.1 * w);
  return s;
}

enum class Term { heads, well, rech, et, storage, ch, right, front };

// One per-cell array of a time step, as the file holds it.
inline void fill(Term term, const CellFields& base, const Landscape& land, const StepScale& s,
                 std::vector<double>& out) {
  for (std::size_t c = 0; c < static_cast<std::size_t>(kCells); ++c) {
    if (!land.active[c]) {
      out[c] = term == Term::heads ? base.head[c] : 0.0;
      continue;
    }
    switch (term) {
      case Term::heads:
        out[c] = base.head[c] + base.head_swing[c] * s.swing - base.head_decline[c] * s.years;
        break;
      case Term::well: out[c] = base.well[c] * s.pump; break;
      case Term::rech: out[c] = base.rech[c] * s.rain; break;
      case Term::et: out[c] = base.et[c] * s.evap; break;
      case Term::storage:
        out[c] = -0.45 * (base.well[c] * s.pump + base.rech[c] * s.rain + base.et[c] * s.evap);
        break;
      case Term::ch: out[c] = base.ch[c] * s.flow; break;
      case Term::right: out[c] = base.right[c] * s.flow; break;
      case Term::front: out[c] = base.front[c] * s.flow; break;
    }
  }
  to_little_endian(out);
}

struct BudgetTerm {
  Term term;
  std::string_view text;  // the 16 characters of the header's label
};

}  // namespace results_detail

enum class ModelFile { hds, wbd, rbd, ebd, cbb };

// One binary model file, one time step after another. The files are written
// side by side, each from the same typical values.
inline std::vector<Written> write_model_file(const Plan& plan, const Landscape& land,
                                             ModelFile which) {
  using namespace results_detail;
  Rng rng(plan.seed, Stream::results);
  const CellFields base = cell_fields(land, rng);
  const auto wet = year_factors(plan.seed);
  static const char* const kName[] = {"case1.hds", "case1.wbd", "case1.rbd", "case1.ebd",
                                      "case1.cbb"};
  std::vector<BudgetTerm> terms;
  switch (which) {
    case ModelFile::hds: break;
    case ModelFile::wbd: terms = {{Term::well, "           WELLS"}}; break;
    case ModelFile::rbd: terms = {{Term::rech, "        RECHARGE"}}; break;
    case ModelFile::ebd: terms = {{Term::et, "              ET"}}; break;
    case ModelFile::cbb:
      terms = {{Term::storage, "         STORAGE"},
               {Term::ch, "   CONSTANT HEAD"},
               {Term::right, " FLOW RIGHT FACE"},
               {Term::front, " FLOW FRONT FACE"}};
      break;
  }
  OutFile f(plan.path(kName[static_cast<int>(which)]));
  std::vector<double> values(kCells);
  for (const TimeStep& t : output_steps(plan)) {
    StepScale s = step_scale(t, wet);
    if (which == ModelFile::hds) {
      fill(Term::heads, base, land, s, values);
      head_pair(f, t, values);
    }
    for (const BudgetTerm& b : terms) {
      fill(b.term, base, land, s, values);
      budget_pair(f, t, b.text, values);
    }
  }
  f.close();
  return {{f.path(), f.size()}};
}

namespace results_detail {

// One time step of the stream-reach listing: 8 header lines and one line of 16
// values per reach, in the E formats the model prints (CR LF line ends).
inline void listing_step(Writer& f, const Network& net, const TimeStep& t,
                         const std::array<double, kYears>& wet) {
  const auto m = static_cast<std::size_t>(t.month - 1);
  double w = year_factor(wet, t.year);
  double step = 1.0 + 0.03 * (t.kstp - 2);
  f.crlf();
  f.crlf();
  f.crlf();
  f.put(" STREAM LISTING     PERIOD");
  f.integer(t.kper, 7);
  f.put("   STEP");
  f.integer(t.kstp, 9);
  f.crlf();
  f.crlf();
  f.put(" LAYER ROW COL. STREAM  RCH.  FLOW INTO     FLOW TO   FLOW OUT OF   OVRLND.     DIRECT     STREAM       STREAM     STREAM     STREAM   STREAMBED  STREAMBED");
  f.crlf();
  f.put("                SEG.NO.  NO.  STRM. RCH.    AQUIFER    STRM. RCH.    RUNOFF     PRECIP       ET          HEAD       DEPTH      WIDTH   CONDCTNC.   GRADIENT");
  f.crlf();
  f.crlf();
  double leak_season = 0.7 + 0.3 * kSnowmelt[m] / 2.45;
  for (const River& r : net.river) {
    double q = r.canal ? r.inflow * kDiversion[m] * (2.0 - w) : r.inflow * kSnowmelt[m] * w * step;
    for (int s = r.first_seg; s < r.first_seg + r.nseg; ++s) {
      const Segment& g = net.seg[static_cast<std::size_t>(s)];
      for (int k = g.first; k < g.first + g.count; ++k) {
        const Reach& x = net.reach[static_cast<std::size_t>(k)];
        double fis = q;
        double fta = x.leak * leak_season;
        double ovr = x.runoff * kRain[m] * w;
        double pre = x.precip * kRain[m] * w;
        double set = x.et * kEvaporation[m] * (1.5 - 0.5 * w);
        double fos = fis - fta + ovr + pre - set;
        if (fos < 0) {  // a dry reach: it loses what it has
          fta = fis + ovr + pre - set;
          fos = 0;
        }
        q = fos;
        double root = std::sqrt(std::sqrt(fos / 86400.0));
        double depth = 0.45 * root;
        double width = x.width * (0.75 + 0.08 * root);
        f.integer(x.lay, 4);
        f.integer(x.row, 5);
        f.integer(x.col, 5);
        f.integer(x.seg, 6);
        f.integer(x.ireach, 6);
        f.sci(fis, 4, 14);
        f.sci(fta, 4, 12);
        f.sci(fos, 4, 13);
        f.sci(ovr, 3, 11);
        f.sci(pre, 3, 11);
        f.sci(set, 3, 11);
        f.sci(x.bed + depth, 5, 13);
        f.sci(depth, 3, 11);
        f.sci(width, 3, 11);
        f.sci(x.cond, 3, 11);
        f.sci(x.cond > 0 ? 25.0 * fta / x.cond : 0.0, 3, 11);
        f.crlf();
      }
    }
  }
}

}  // namespace results_detail

// The stream-reach listing. Its time steps do not depend on each other, so they
// are formatted a batch at a time on several threads and written in order.
inline Written write_reach_listing(const Plan& plan, const Network& net) {
  using namespace results_detail;
  const auto wet = year_factors(plan.seed);
  const std::vector<TimeStep> steps = output_steps(plan);
  const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 6);
  std::vector<MemoryText> text(workers);
  OutFile f(plan.path("case1.sbd"));
  for (std::size_t first = 0; first < steps.size(); first += workers) {
    std::size_t n = std::min(workers, steps.size() - first);
    {
      std::vector<std::jthread> threads;
      for (std::size_t i = 0; i < n; ++i)
        threads.emplace_back([&, i] {
          text[i].clear();
          listing_step(text[i], net, steps[first + i], wet);
        });
    }
    for (std::size_t i = 0; i < n; ++i) f.append(text[i].data(), text[i].size());
  }
  f.close();
  return {f.path(), f.size()};
}

// The small files beside the model output: the zone mask and the parameter file.
inline std::vector<Written> write_results_inputs(const Plan& plan, const Landscape& land) {
  Network net = build_network(land, kListingReaches, plan.blocks, plan.seed);
  return {write_zones(plan, land), write_results_par(plan, land, net)};
}

inline std::vector<Written> write_listing(const Plan& plan, const Landscape& land) {
  Network net = build_network(land, kListingReaches, plan.blocks, plan.seed);
  return {write_reach_listing(plan, net)};
}

}  // namespace example
