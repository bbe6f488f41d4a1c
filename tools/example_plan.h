#pragma once
// What one run of the example generator is asked to write.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace example {

struct Plan {
  std::filesystem::path dir;
  bool wells = false, streams = false, results = false;
  int wells_per_period = 3000;
  int blocks = 60;      // segment blocks per stress period (and segments of the network)
  int reaches = 5705;   // reach records of the stream-routing input
  int first_year = 1939, last_year = 1941;  // years of model output
  int points = 5;       // hydrograph points
  int scenario = 3;
  std::uint64_t seed = 1;

  std::string path(const char* name) const { return (dir / name).string(); }
};

// One file written, for the closing report.
struct Written {
  std::string path;
  std::uint64_t bytes;
};

}  // namespace example
