#pragma once
// Inputs for the fuzz targets: the bytes of one case connected to a channel, as a
// deliverable's open connects a file, and the checks that turn a wrong result
// into a finding.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/channel.h"
#include "common/fault.h"

namespace fuzz_support {

inline constexpr int kUnit = 21;
inline constexpr std::string_view kInputName = "case.in";

// The bytes in an anonymous memory file: read in whole blocks, positionable, so
// that a step back can read the file again.
std::unique_ptr<common::Channel> memory_channel(std::string_view bytes,
                                                common::RecordKind kind = common::RecordKind::Text);

// The bytes delivered in pieces: every read of the channel gets exactly one piece
// (the last one holds whatever the sizes leave), so the channel's buffer ends
// where a piece ends, as it does at a block boundary of a large file. The input
// cannot be positioned: a step back works only within what is still buffered.
// Text channels only (a binary read asks for less than a piece and would lose the
// rest of it). Pieces of 1 to 65536 bytes.
std::unique_ptr<common::Channel> piecewise_channel(std::string_view bytes,
                                                   std::span<const std::size_t> pieces);

// What a read raised, in a form that compares and prints.
struct Raised {
  bool any = false;
  common::Fault fault;
  bool operator==(const Raised& o) const {
    return any == o.any && (!any || (fault.statement == o.fault.statement && fault.unit == o.fault.unit &&
                                     fault.file == o.fault.file && fault.cause == o.fault.cause));
  }
};
std::string describe(const Raised& r);

// A finding: the message on standard error, then an abort that the fuzzer
// reports with the input that led there.
[[noreturn]] void finding(const std::string& what);

// Bytes as a C string literal, for messages that must show the input exactly.
std::string c_literal(std::string_view bytes);

}  // namespace fuzz_support
