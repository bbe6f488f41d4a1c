#pragma once
// The one way a run ends early: an exception caught by the program runner.
//
// A Fault ends the run with status 2 and the two-line report on standard error.
// A RunEnd ends it with status 0 (normal end, or a handled failure whose line is
// already on the console).

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

class Channel;

struct Fault {
  int statement = 0;
  int unit = -1;        // channel concerned, or -1 when the report has no channel part
  std::string file;     // the connected file's name as opened
  std::string cause;    // the text after the cause-line prefix
};

struct RunEnd {
  int status = 0;
};

inline constexpr std::string_view kCausePrefix = "Error: ";

[[noreturn]] void raise_fault(int statement, std::string cause);
[[noreturn]] void raise_fault(int statement, const Channel& channel, std::string cause);
[[noreturn]] void raise_fault(int statement, int unit, std::string_view file, std::string cause);

[[noreturn]] void raise_bounds_fault(int statement, std::string_view array, int dimension,
                                     long index, long lower, long upper);

// Checks one dimension of an access to a fixed-size array before it happens.
inline void check_bounds(int statement, std::string_view array, int dimension, long index,
                         long lower, long upper) {
  if (index < lower || index > upper) [[unlikely]]
    raise_bounds_fault(statement, array, dimension, index, lower, upper);
}

// The two report lines, each ended by a line feed alone.
std::string fault_report(std::string_view deliverable, const Fault& fault);

// The system's own text for an error number.
std::string system_error_text(int error_number);

}  // namespace common
