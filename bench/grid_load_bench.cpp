// Loading the 60,300-record grid-cell attribute file, next to the free-format
// reader's throughput on reach-listing lines of the same size, in one run: the
// grid load should go at least as fast (bytes per second) as the listing read.
// The grid file is loaded twice over: with its records in row order, as a model's
// cell table usually comes, and shuffled, where every record's twelve kept values
// go to cells out of cache.
//
//   grid_load_bench [repeats]
//
// The grid file is an example study's; the listing lines have their reals in the
// E format of 4 decimals. Files go to /tmp/grid_load_bench. Not run in CI.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/fixtures.h"
#include "common/free_format_reader.h"
#include "common/program_frame.h"
#include "wells/cell_attributes.h"
#include "wells/wells_run.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// The same records sorted by row, then column (fields 2 and 3).
void write_row_order(const fs::path& from, const fs::path& to) {
  std::ifstream in(from);
  std::string header, line;
  std::getline(in, header);
  std::vector<std::pair<long, std::string>> records;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    long id = 0, row = 0, column = 0;
    fields >> id >> row >> column;
    records.emplace_back(row * 1000 + column, line);
  }
  std::stable_sort(records.begin(), records.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::ofstream out(to);
  out << header << '\n';
  for (const auto& r : records) out << r.second << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const fs::path dir = "/tmp/grid_load_bench";
  fs::create_directories(dir);
  const fs::path grid = dir / "cells.dat";
  if (!fs::exists(grid)) bench_support::write_example_study({.dir = dir, .wells = true, .wells_per_period = 1});
  const fs::path sorted = dir / "cells_row_order.dat";
  if (!fs::exists(sorted)) write_row_order(grid, sorted);
  const std::uint64_t grid_bytes = fs::file_size(grid);
  const fs::path listing = dir / "listing.txt";
  if (!fs::exists(listing) || fs::file_size(listing) < grid_bytes) bench_support::write_listing_lines(listing, grid_bytes, bench_support::Reals::e4);
  const std::uint64_t listing_bytes = fs::file_size(listing);

  int null_fd = ::open("/dev/null", O_WRONLY);
  std::vector<double> grid_times, sorted_times, listing_times;
  for (int r = 0; r < repeats; ++r) {
    for (auto [file, times] : {std::pair{&grid, &grid_times}, std::pair{&sorted, &sorted_times}}) {
      common::ProgramFrame frame("bench", wells::kStartupProfile, null_fd, null_fd);
      auto t = Clock::now();
      // The load allocates the grids, as the run's load does; they go after the timing.
      const auto cells = wells::load_cell_attributes(frame, file->string());
      times->push_back(seconds_since(t));
    }
    {
      common::ProgramFrame frame("bench", wells::kStartupProfile, null_fd, null_fd);
      common::Channel& ch = frame.open(1, 16, listing.string(), common::OpenMode::Default,
                                                  common::Use::Input);
      std::int32_t i[5];
      double d[6];
      float f[5];
      auto t = Clock::now();
      while (!ch.input().at_end()) read_free_format(ch, 1, std::span<std::int32_t>(i), std::span<double>(d), std::span<float>(f));
      listing_times.push_back(seconds_since(t));
    }
  }
  std::sort(grid_times.begin(), grid_times.end());
  std::sort(sorted_times.begin(), sorted_times.end());
  std::sort(listing_times.begin(), listing_times.end());
  auto mbps = [](std::uint64_t b, double s) { return static_cast<double>(b) / 1e6 / s; };
  const double g_best = mbps(grid_bytes, grid_times.front());
  const double g_med = mbps(grid_bytes, grid_times[grid_times.size() / 2]);
  const double l_best = mbps(listing_bytes, listing_times.front());
  const double l_med = mbps(listing_bytes, listing_times[listing_times.size() / 2]);
  const double s_best = mbps(grid_bytes, sorted_times.front());
  const double s_med = mbps(grid_bytes, sorted_times[sorted_times.size() / 2]);
  std::printf("grid, row order:  %8.1f MB  best %7.4f s  %7.1f MB/s (median %7.1f MB/s)\n",
              static_cast<double>(grid_bytes) / 1e6, sorted_times.front(), s_best, s_med);
  std::printf("grid, shuffled:   %8.1f MB  best %7.4f s  %7.1f MB/s (median %7.1f MB/s)\n",
              static_cast<double>(grid_bytes) / 1e6, grid_times.front(), g_best, g_med);
  std::printf("listing lines:    %8.1f MB  best %7.4f s  %7.1f MB/s (median %7.1f MB/s)\n",
              static_cast<double>(listing_bytes) / 1e6, listing_times.front(), l_best, l_med);
  std::printf("grid load throughput / free-format throughput (target: at least 1):\n"
              "  row order %.2f best, %.2f median; shuffled %.2f best, %.2f median\n",
              s_best / l_best, s_med / l_med, g_best / l_best, g_med / l_med);
  return 0;
}
