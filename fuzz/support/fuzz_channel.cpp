/*
 * Puts the bytes of a case behind a file descriptor and hands that to a channel, either as a
 * memory file or as a socket whose packets set what each read gets. The rest is for reports:
 * describe and c_literal turn faults and bytes into text, and finding prints the message and
 * aborts. A memory file or socket that cannot be set up ends in finding as well.
 */
#include "fuzz/support/fuzz_channel.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace fuzz_support {

namespace {

// A write may accept fewer bytes than it is offered, so the loop drops what went out and offers
// the rest: of 10 bytes with 4 accepted, the next call gets 6.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t got = ::write(fd, bytes.data(), bytes.size());
    if (got <= 0) finding("fuzz harness: cannot write its input");
    bytes.remove_prefix(static_cast<std::size_t>(got));
  }
}

}  // namespace

std::unique_ptr<common::Channel> memory_channel(std::string_view bytes, common::RecordKind kind) {
  int fd = ::memfd_create("fuzz-input", MFD_CLOEXEC);
  if (fd < 0) finding("fuzz harness: memfd_create failed");
  write_all(fd, bytes);
  // The writes leave the offset behind the last byte, where a read would meet the end of the file
  // at once.
  if (::lseek(fd, 0, SEEK_SET) != 0) finding("fuzz harness: cannot rewind its input");
  return std::make_unique<common::Channel>(kUnit, fd, std::string(kInputName), common::Access::ReadOnly,
                                           kind, false, true);
}

std::unique_ptr<common::Channel> piecewise_channel(std::string_view bytes,
                                                   std::span<const std::size_t> pieces) {
  // A packet socket keeps the pieces apart: one read, one piece. Piece sizes
  // and counts are kept small by the callers, so everything fits the socket's
  // buffer before the first read.
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0)
    finding("fuzz harness: socketpair failed");
  int size = 4 << 20;
  ::setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  std::size_t i = 0;
  while (!bytes.empty()) {
    std::size_t n = i < pieces.size() ? pieces[i++] : bytes.size();
    // An empty packet would read as the end of the file and take nothing off the input, so 0
    // becomes 1: sizes 3 and 0 over 10 bytes give packets of 3, 1 and 6. A rest of 70000 goes out
    // as 65536 and 4464.
    if (n == 0 || n > 65536) n = n == 0 ? 1 : 65536;
    if (n > bytes.size()) n = bytes.size();
    // Nothing reads the other end yet, so a send that waited for room would wait forever.
    ssize_t got = ::send(sv[1], bytes.data(), n, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (got != static_cast<ssize_t>(n)) finding("fuzz harness: the pieces do not fit the socket");
    bytes.remove_prefix(n);
  }
  ::close(sv[1]);
  // With the sending end closed, a read after the last packet returns 0 instead of blocking.
  return std::make_unique<common::Channel>(kUnit, sv[0], std::string(kInputName),
                                           common::Access::ReadOnly, common::RecordKind::Text, false,
                                           true);
}

std::string describe(const Raised& r) {
  if (!r.any) return "no fault";
  return "fault at statement " + std::to_string(r.fault.statement) + ", unit " +
         std::to_string(r.fault.unit) + ", file '" + r.fault.file + "': " + r.fault.cause;
}

void finding(const std::string& what) {
  std::fprintf(stderr, "\n==== FINDING: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

std::string c_literal(std::string_view bytes) {
  std::string r = "\"";
  bool after_hex = false;  // a hex escape goes on through hex digits: close the literal first
  for (unsigned char c : bytes) {
    const bool hex_digit = std::isxdigit(c) != 0;
    // The bytes 0x01 and 'b' come out as "\x01""b"; unsplit, the escape would take in the b.
    if (after_hex && hex_digit) r += "\"\"";
    after_hex = false;
    switch (c) {
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\t': r += "\\t"; break;
      case '"': r += "\\\""; break;
      case '\\': r += "\\\\"; break;
      default:
        if (c >= 0x20 && c < 0x7f) {
          r += static_cast<char>(c);
        } else {
          char b[8];
          std::snprintf(b, sizeof b, "\\x%02x", c);
          r += b;
          after_hex = true;
        }
    }
  }
  return r + "\"";
}

}  // namespace fuzz_support
