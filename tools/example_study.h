#pragma once
// A whole example study, as make_example writes it: every part the plan asks
// for, each file from its own random stream, the files written side by side.
// The benchmarks make their studies with this too.

#include <exception>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "tools/example_landscape.h"
#include "tools/example_plan.h"
#include "tools/example_results.h"
#include "tools/example_streams.h"
#include "tools/example_wells.h"

namespace example {

namespace study_detail {

// Runs the jobs side by side; each writes its own files from its own random stream.
inline std::vector<Written> run_jobs(const std::vector<std::function<std::vector<Written>()>>& jobs) {
  std::vector<std::vector<Written>> done(jobs.size());
  std::vector<std::exception_ptr> failed(jobs.size());
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < jobs.size(); ++i)
      threads.emplace_back([&, i] {
        try {
          done[i] = jobs[i]();
        } catch (...) {
          failed[i] = std::current_exception();
        }
      });
  }
  for (auto& e : failed)
    if (e) std::rethrow_exception(e);
  std::vector<Written> all;
  for (auto& d : done) all.insert(all.end(), d.begin(), d.end());
  return all;
}

}  // namespace study_detail

// Writes the study into plan.dir (made when missing); throws std::runtime_error
// when a file cannot be written.
inline std::vector<Written> write_study(const Plan& plan) {
  std::filesystem::create_directories(plan.dir);
  const Landscape land = build_landscape(plan.seed);
  std::vector<std::function<std::vector<Written>()>> jobs;
  if (plan.wells) jobs.push_back([&] { return write_well_study(plan, land); });
  if (plan.streams) jobs.push_back([&] { return write_stream_study(plan, land); });
  if (plan.results) {
    jobs.push_back([&] { return write_results_inputs(plan, land); });
    for (auto file : {ModelFile::hds, ModelFile::wbd, ModelFile::rbd, ModelFile::ebd, ModelFile::cbb})
      jobs.push_back([&, file] { return write_model_file(plan, land, file); });
    jobs.push_back([&] { return write_listing(plan, land); });
  }
  return study_detail::run_jobs(jobs);
}

}  // namespace example
