#pragma once
// One time step of the model output: the per-cell arrays of the budget files and
// of the head file, and the reach table of the listing. The time-step driver holds
// one for the whole run, on the heap (its arrays take over four megabytes), and
// every step refills it; what a step's reads leave unchanged keeps the value of
// the step before.

#include <array>
#include <cstdint>

#include "common/grid.h"
#include "common/model_facts.h"

namespace results {

using common::kReaches;

// One time step of the stream-reach listing, entry k - 1 for the k-th reach line.
struct ReachTable {
  std::array<std::int32_t, kReaches> slay{};
  std::array<std::int32_t, kReaches> srow{};
  std::array<std::int32_t, kReaches> scol{};
  std::array<std::int32_t, kReaches> seg{};
  std::array<std::int32_t, kReaches> reach{};
  std::array<double, kReaches> fis{};
  std::array<double, kReaches> fta{};
  std::array<double, kReaches> fos{};
  std::array<double, kReaches> ovrnf{};
  std::array<double, kReaches> precip{};
  std::array<double, kReaches> set{};
};

struct TimeStep {
  // The seven budget record pairs of a step, in file order.
  common::Grid<double> well{"well"};
  common::Grid<double> rech{"rech"};
  common::Grid<double> et{"et"};
  common::Grid<double> storage{"storage"};
  common::Grid<double> ch{"ch"};
  common::Grid<double> rtface{"rtface"};
  common::Grid<double> ftface{"ftface"};
  ReachTable reaches;
  // The head record pair's array; Pelvarro never reads one.
  common::Grid<double> heads{"heads"};
};

}  // namespace results
