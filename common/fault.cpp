/*
 * Builds the exceptions that end a run and formats a caught one as report text; the unit stored at
 * the throw decides whether a channel is named.
 */
#include "common/fault.h"

#include <cstring>

#include "common/channel.h"

namespace common {

void raise_fault(int statement, std::string cause) {
  throw Fault{statement, -1, {}, std::move(cause)};
}

void raise_fault(int statement, const Channel& channel, std::string cause) {
  // The name is copied, so the report can still print it after unwinding has destroyed the
  // channel.
  throw Fault{statement, channel.unit(), channel.name(), std::move(cause)};
}

void raise_fault(int statement, int unit, std::string_view file, std::string cause) {
  throw Fault{statement, unit, std::string(file), std::move(cause)};
}

void raise_bounds_fault(int statement, std::string_view array, int dimension, long index,
                        long lower, long upper) {
  std::string cause = "Index '" + std::to_string(index) + "' of dimension " +
                      std::to_string(dimension) + " of array '" + std::string(array) + "'";
  // check_bounds calls this only for an index out of range, so one not below lower exceeds upper:
  // 13 against 1 to 12 takes the else.
  if (index < lower)
    cause += " below lower bound of " + std::to_string(lower);
  else
    cause += " above upper bound of " + std::to_string(upper);
  throw Fault{statement, -1, {}, std::move(cause)};
}

std::string fault_report(std::string_view deliverable, const Fault& fault) {
  std::string r = "At line " + std::to_string(fault.statement) + " of file ";
  r += deliverable;
  // Unit -1 omits the channel part; unit 0 still prints it.
  if (fault.unit >= 0) {
    r += " (unit = " + std::to_string(fault.unit) + ", file = '";
    r += fault.file;
    r += "')";
  }
  r += '\n';
  r += kCausePrefix;
  r += fault.cause;
  r += '\n';
  return r;
}

std::string system_error_text(int error_number) { return std::strerror(error_number); }

}  // namespace common
