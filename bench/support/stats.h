#pragma once
// The figures a benchmark reports of repeated timings.

#include <algorithm>
#include <vector>

namespace bench_support {

inline double best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace bench_support
