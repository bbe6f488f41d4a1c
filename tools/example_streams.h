/*
 * Writes three text files of the study from one network: streams.par, names.txt and model.sfr.
 * write_stream_study builds the network, then runs the three writers in turn, handing a single
 * random stream to the first and the last. Their order therefore matters: draws made for the
 * augmentation flows decide which numbers the segment inflows get. The parameter file and the
 * routing input take the augmented block from the same function, so both refer to the same
 * segment.
 */
#pragma once
// The stream-inflow part of an example study: the stream-scenario parameter file,
// the stream-name file and the model stream-routing input.

#include <algorithm>
#include <string>
#include <vector>

#include "tools/example_landscape.h"
#include "tools/example_network.h"
#include "tools/example_output.h"
#include "tools/example_plan.h"
#include "tools/example_random.h"
#include "tools/example_seasons.h"

namespace example {

constexpr int kMaxReaches = 5705;

// Block position whose inflow the scenario augments: a segment of the Vedrin River.
inline int augmented_position(const Network& net) {
  // Two thirds of the way down the river's segments, rounded up: 10 segments give 22 / 3 = 7. With
  // no such segments the division gives 0, and the max keeps the position 1-based.
  return std::max(1, (2 * net.vedrin_segments + 2) / 3);
}

namespace streams_detail {

// Segment blocks of a stress period: all segments, except a few periods that
// reuse the last ones (-1), have none (0), or stop short of the augmented block.
inline int period_blocks(int period, int nseg, int segaug) {
  auto [month, year] = period_date(period);
  // Both negative and zero counts make the block loop in write_model_sfr run zero times, so these
  // periods draw no random numbers either.
  if (month <= 2 && (year == 1945 || year == 1960 || year == 1985)) return -1;
  if ((month == 3 && year == 1952) || (month == 7 && year == 1990)) return 0;
  // Ends just before the augmented block: with segaug 7, June 1980 has blocks 1 to 6. A segaug of
  // 1 falls through to the full count, since there is no shorter non-empty list.
  if (month == 6 && year == 1980 && segaug > 1) return segaug - 1;
  return nseg;
}

// From 1975 on the augmented segment is fed by a canal from the segment above it.
inline int augmented_upstream(int segaug, int nseg, int year) {
  if (year < 1975) return 0;
  // Segment 1 has none above it, so it takes segment 2, or itself in a network of one segment.
  return segaug > 1 ? segaug - 1 : nseg > 1 ? 2 : 1;
}

}  // namespace streams_detail

inline Written write_streams_par(const Plan& plan, const Network& net, Rng& rng) {
  OutFile f(plan.path("streams.par"));
  auto line = [&](std::string_view value, std::string_view remark) {
    // Values need to stay under 30 characters, because a longer one gets no blank before the
    // remark. The scenario line below uses 28 when the number has one digit.
    f.left(value, 30);
    f.put(remark);
    f.eol();
  };
  int numseg = std::min(plan.reaches, kMaxReaches);
  line("model.sfr", "model stream-routing input");
  line("scenario.sfr", "scenario stream-routing input (written)");
  line("names.txt", "stream names, one per reach");
  line(std::to_string(numseg) + " " + std::to_string(kPeriods), "numseg, nper");
  line(std::to_string(plan.scenario) + " 'Augment the Vedrin River'", "scenario number and name");
  line("1", "numaug");
  line("0 0 0 0 1 1 1 1 1 0 0 0", "augmentation months, January first");
  write_augmentation_flows(f, rng);
  line(std::to_string(augmented_position(net)), "segaug: position of the augmented block");
  f.close();
  return {f.path(), f.size()};
}

inline Written write_names(const Plan& plan, const Network& net) {
  OutFile f(plan.path("names.txt"));
  f.put("Stream names, one line for each reach record of model.sfr");
  f.eol();
  // Same cap as numseg in streams.par, so the name lines match the count given there.
  int numseg = std::min(plan.reaches, kMaxReaches);
  for (int k = 0; k < numseg; ++k) {
    f.put(net.reach_name(k));
    f.eol();
  }
  f.close();
  return {f.path(), f.size()};
}

inline Written write_model_sfr(const Plan& plan, const Network& net, Rng& rng) {
  using namespace streams_detail;
  const int nstrm = plan.reaches;
  const int nseg = static_cast<int>(net.seg.size());
  const int segaug = augmented_position(net);
  // Drawn from the climate stream of the seed, not from rng, so wet and dry years agree with those
  // of the model output.
  auto wet = year_factors(plan.seed);

  OutFile f(plan.path("model.sfr"));
  f.put("# Regional model stream network: ");
  f.integer(nstrm);
  f.put(" reaches in ");
  f.integer(nseg);
  f.put(" segments");
  f.eol();
  f.put("# Streamflow-Routing input, monthly stress periods 12/1939-12/2007");
  f.eol();
  f.integer(nstrm, 5);
  f.integer(nseg, 5);
  f.integer(0, 5);
  f.integer(0, 5);
  f.put("     1.486    0.0001");
  f.integer(-1, 5);
  f.integer(40, 5);
  f.put("     ;NSTRM NSS NSFRPAR NPARSEG CONST DLEAK ISTCB1 ISTCB2");
  f.eol();
  for (int k = 0; k < nstrm; ++k) {
    const Reach& x = net.reach[static_cast<std::size_t>(k)];
    f.integer(x.lay, 5);
    f.integer(x.row, 5);
    f.integer(x.col, 5);
    f.integer(x.seg, 5);
    // Some records were typed with a tab, as hand-edited files often are.
    if (k % 10 == 9) {
      // The tab replaces the padding, so every tenth record breaks the five-column layout and has
      // to be split on white space.
      f.put('\t');
      f.integer(x.ireach);
    } else {
      f.integer(x.ireach, 5);
    }
    f.fixed(x.length, 1, 10);
    if (k == 0) f.put("     ;KRCH IRCH JRCH ISEG IREACH RCHLEN");
    f.eol();
  }

  for (int p = 1; p <= kPeriods; ++p) {
    auto [month, year] = period_date(p);
    const auto m = static_cast<std::size_t>(month - 1);
    int itmp = period_blocks(p, nseg, segaug);
    f.integer(itmp, 5);
    f.integer(p == 1 ? 0 : 1, 5);
    f.integer(0, 5);
    if (p == 1) f.put("     ;ITMP IRDFLG IPTFLG");
    f.eol();
    double w = year_factor(wet, year);
    for (int k = 1; k <= itmp; ++k) {
      const Segment& g = net.seg[static_cast<std::size_t>(k - 1)];
      const River& r = net.river[static_cast<std::size_t>(g.river)];
      double flow = 0.0;
      // Only a head segment with no upstream segment draws a number here; changing which segments
      // qualify shifts all later inflows.
      if (g.head && g.iupseg == 0) flow = r.inflow * kSnowmelt[m] * w * rng.uniform(0.9, 1.1);
      // Diverted flow is zero outside April to October and grows in dry years: a year factor of
      // 0.8 scales it by 1.2.
      if (g.head && g.iupseg > 0) flow = r.inflow * kDiversion[m] * (2.0 - w);
      int iupseg = g.iupseg, iprior = g.iprior;
      // A segment that already has an upstream source keeps it. The flow computed above is left
      // unchanged by the switch.
      if (k == segaug && iupseg == 0) {
        iupseg = augmented_upstream(segaug, nseg, year);
        iprior = 0;
      }
      bool remark = p == 1 && k == 1;
      f.integer(k, 5);
      f.integer(0, 5);
      f.integer(g.outseg, 5);
      f.integer(iupseg, 5);
      // The priority field exists only when there is an upstream segment, so the number of fields
      // on this line varies.
      if (iupseg > 0) f.integer(iprior, 5);
      f.fixed(flow, 1, 12);
      f.fixed(g.runoff * kRain[m], 1, 10);
      f.fixed(g.etsw * kEvaporation[m], 4, 9);
      f.fixed(g.pptsw * kRain[m], 4, 9);
      if (remark) f.put("     ;NSEG ICALC OUTSEG IUPSEG [IPRIOR] FLOW RUNOFF ETSW PPTSW");
      f.eol();
      // Two lines per block, the upstream end first and then the downstream end.
      for (int end = 0; end < 2; ++end) {
        f.fixed(end ? g.hcond2 : g.hcond1, 3, 10);
        f.fixed(end ? g.thick2 : g.thick1, 1, 6);
        f.fixed(end ? g.elevdn : g.elevup, 2, 10);
        f.fixed(end ? g.width2 : g.width1, 1, 8);
        f.fixed(end ? g.depth2 : g.depth1, 2, 7);
        if (remark) f.put(end ? "     ;HCOND2 THICKM2 ELEVDN WIDTH2 DEPTH2"
                              : "     ;HCOND1 THICKM1 ELEVUP WIDTH1 DEPTH1");
        else if (k % 3 == 0) f.put(' ');  // stray trailing blanks, as editors leave them
        f.eol();
      }
    }
  }
  f.close();
  return {f.path(), f.size()};
}

inline std::vector<Written> write_stream_study(const Plan& plan, const Landscape& land) {
  Rng rng(plan.seed, Stream::streams);
  Network net = build_network(land, plan.reaches, plan.blocks, plan.seed);
  std::vector<Written> out;
  // Keep this call ahead of write_model_sfr: both advance rng, and swapping them would change the
  // contents of both files for the same seed.
  out.push_back(write_streams_par(plan, net, rng));
  out.push_back(write_names(plan, net));
  out.push_back(write_model_sfr(plan, net, rng));
  return out;
}

}  // namespace example
