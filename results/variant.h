#pragma once
// The one choice in which Pelmark and Pelvarro differ, made once by the program:
// where the heads and the time labels of the hydrograph lines come from.
// - Pelmark has a head file, opened with the points; in every time step with
//   points its head record pair gives the heads and all four labels.
// - Pelvarro has none: its heads stay at the 0.0 they are made with, and it counts
//   the labels itself, kper by the month, kstp by the step of the month, PERTIM
//   and TOTIM by the stored step length.
// In both, the budget record pairs of a step leave their KPER in kper, and the two
// flow-face pairs their KSTP in kstp.

#include <cstdint>

#include "common/grid.h"
#include "common/model_facts.h"

namespace results {

class ModelFiles;

// The labels of a time-step line; they keep their values from step to step.
struct TimeLabels {
  std::int32_t kper = 0;
  std::int32_t kstp = 0;
  double PERTIM = 0.0;
  double TOTIM = 0.0;
};

// The time-step length in days, stored as a double; the acre-foot factor of the
// zone budget derives from the stored value.
inline constexpr double kStepLength = common::kDaysPerMonth / common::kTimeStepsPerMonth;

class Variant {
 public:
  // Whether the run has a head file.
  virtual bool has_head_file() const = 0;
  // The counted labels at the start of the run, of every month and of every time
  // step (before anything of the step is read).
  virtual void start_of_run(TimeLabels& labels) const = 0;
  virtual void start_of_month(TimeLabels& labels) const = 0;
  virtual void start_of_step(TimeLabels& labels, std::int32_t istp) const = 0;
  // In a time step with points, after the step's listing: the heads and the labels
  // of the head file.
  virtual void read_heads(ModelFiles& files, common::Grid<double>& heads, TimeLabels& labels) const = 0;

 protected:
  ~Variant() = default;
};

class Pelmark final : public Variant {
 public:
  bool has_head_file() const override { return true; }
  void start_of_run(TimeLabels&) const override {}
  void start_of_month(TimeLabels&) const override {}
  void start_of_step(TimeLabels&, std::int32_t) const override {}
  void read_heads(ModelFiles& files, common::Grid<double>& heads, TimeLabels& labels) const override;
};

class Pelvarro final : public Variant {
 public:
  bool has_head_file() const override { return false; }
  void start_of_run(TimeLabels& labels) const override;
  void start_of_month(TimeLabels& labels) const override;
  void start_of_step(TimeLabels& labels, std::int32_t istp) const override;
  void read_heads(ModelFiles&, common::Grid<double>&, TimeLabels&) const override {}
};

}  // namespace results
