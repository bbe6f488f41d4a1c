#pragma once
// Deterministic random numbers for the example generator, and for the tests'
// and the benchmarks' fixtures. The generator uses
// integer arithmetic only, and the rest of the example code keeps to the exactly
// rounded operations (+, -, *, /, sqrt, floor, round) and calls no other maths
// function, so a seed gives the same study on every machine and library.

#include <cstdint>
#include <utility>
#include <vector>

namespace example {

inline std::uint64_t mix64(std::uint64_t z) {
  z += 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// Stream tags keep the parts of a study independent: the wells do not change
// when the streams are generated with other options, and so on.
enum class Stream : std::uint64_t {
  landscape = 1,
  network = 2,
  wells = 3,
  streams = 4,
  results = 5,
  climate = 6,
  points = 7,
  fixtures = 8,  // the tests' and the benchmarks' own data
};

class Rng {
 public:
  Rng(std::uint64_t seed, Stream tag) : state_(mix64(seed ^ mix64(static_cast<std::uint64_t>(tag)))) {}

  std::uint64_t next() {
    state_ += 0x9e3779b97f4a7c15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  // Uniform integer in [lo, hi]; the span is taken in 64 bits, so any two ints do.
  int between(int lo, int hi) {
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    return static_cast<int>(lo + static_cast<std::int64_t>(next() % span));
  }
  bool chance(double p) { return uniform() < p; }
  // In [lo, hi], skewed towards lo: many small values and a few large ones, the
  // way well rates and stream inflows are spread.
  double spread(double lo, double hi) {
    double u = uniform();
    return lo + (hi - lo) * u * u * u;
  }

  template <class T>
  void shuffle(std::vector<T>& v) {
    for (std::size_t i = v.size(); i > 1; --i) {
      std::size_t j = static_cast<std::size_t>(next() % i);
      std::swap(v[i - 1], v[j]);
    }
  }

 private:
  std::uint64_t state_;
};

}  // namespace example
