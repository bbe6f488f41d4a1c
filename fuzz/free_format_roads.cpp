// Free-format reading of mixed item lists. The fast road (read_list) and the
// general road (read_list_general) must store the same bits into every item,
// call the item list's calls at the same points, raise the same fault and leave
// the channel at the same place, whether the file arrives in one block or in
// pieces. The case is a file and up to three reads, each with its own item list,
// all taken from the fuzzer's bytes (the item lists from the end, the file from
// the front).

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/free_format_reader.h"
#include "fuzz/support/fuzz_channel.h"

namespace {

using common::ItemKind;
using common::ItemRef;
using fuzz_support::Raised;

constexpr int kStatement = 41;
constexpr std::size_t kMaxReads = 3;

struct ItemShape {
  ItemKind type;
  std::uint32_t count;   // elements
  std::uint32_t length;  // characters of a text
};

// The item of this shape whose elements lie at `at`.
ItemRef item_at(const ItemShape& it, void* at) {
  switch (it.type) {
    case ItemKind::Int32: return std::span<std::int32_t>(static_cast<std::int32_t*>(at), it.count);
    case ItemKind::Double: return std::span<double>(static_cast<double*>(at), it.count);
    case ItemKind::Float: return std::span<float>(static_cast<float*>(at), it.count);
    default: return ItemRef::texts(static_cast<char*>(at), it.count, it.length);
  }
}

struct Case {
  std::vector<std::vector<ItemShape>> reads;
  unsigned char fill = 0;  // the bytes every item holds before a read
  bool buffered = false;   // the channel's first block is read before the first read
  std::vector<std::size_t> pieces;
  std::string file;
};

Case make_case(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  Case c;
  const std::size_t reads = in.ConsumeIntegralInRange<std::size_t>(1, kMaxReads);
  for (std::size_t r = 0; r < reads; ++r) {
    std::vector<ItemShape> items(in.ConsumeIntegralInRange<std::size_t>(1, 32));
    for (ItemShape& it : items) {
      const auto kind = in.ConsumeIntegralInRange<int>(0, 10);
      it.count = kind >= 5 && kind != 9 ? in.ConsumeIntegralInRange<std::uint32_t>(0, 20) : 1;
      it.length = 0;
      if (kind == 10) {
        it.type = ItemKind::CheckedFloat;  // values checked and not kept
        continue;
      }
      switch (kind % 5) {
        case 0: it.type = ItemKind::Int32; break;
        case 1: it.type = ItemKind::Double; break;
        case 2: it.type = ItemKind::Float; break;
        case 3:
          it.type = ItemKind::Text;
          it.length = in.ConsumeIntegralInRange<std::uint32_t>(1, 130);
          break;
        default:
          it.type = kind == 9 ? ItemKind::Call : ItemKind::Int32;
          it.count = kind == 9 ? 0 : it.count;
          break;
      }
    }
    c.reads.push_back(std::move(items));
  }
  c.fill = in.ConsumeIntegral<unsigned char>();
  c.buffered = in.ConsumeBool();
  const std::size_t pieces = in.ConsumeIntegralInRange<std::size_t>(0, 24);
  for (std::size_t i = 0; i < pieces; ++i) c.pieces.push_back(in.ConsumeIntegralInRange<std::size_t>(1, 96));
  c.file = in.ConsumeRemainingBytesAsString();
  return c;
}

// The items of one read in the notation of the reader's tests: "i", "d", "f",
// "t7", arrays "I3", "D3", "F3", "T3x7", and "c" for a call.
std::string notation(const std::vector<ItemShape>& items) {
  std::string r;
  for (const ItemShape& it : items) {
    if (!r.empty()) r += ' ';
    const bool array = it.count != 1 && it.type != ItemKind::Call;
    switch (it.type) {
      case ItemKind::Int32: r += array ? "I" + std::to_string(it.count) : "i"; break;
      case ItemKind::Double: r += array ? "D" + std::to_string(it.count) : "d"; break;
      case ItemKind::Float: r += array ? "F" + std::to_string(it.count) : "f"; break;
      case ItemKind::CheckedFloat: r += "C" + std::to_string(it.count); break;
      case ItemKind::Text:
        r += array ? "T" + std::to_string(it.count) + "x" + std::to_string(it.length)
                   : "t" + std::to_string(it.length);
        break;
      case ItemKind::Call: r += "c"; break;
    }
  }
  return r;
}

// What one read left behind.
struct ReadResult {
  std::vector<unsigned char> storage;  // every item's bytes, in list order
  std::string calls;                   // at each call: the storage as it stood
  Raised raised;
  std::uint64_t position = 0;          // after the read; only without a fault
  bool operator==(const ReadResult& o) const {
    return storage == o.storage && calls == o.calls && raised == o.raised &&
           (raised.any || position == o.position);
  }
};

class ItemStorage {
 public:
  ItemStorage(const std::vector<ItemShape>& shapes, unsigned char fill) {
    std::size_t size = 0;
    for (const ItemShape& it : shapes) {
      offsets_.push_back(size);
      size += (bytes_of(it) + 7) / 8 * 8;
    }
    words_.assign(size / 8 + 1, 0);
    std::memset(words_.data(), fill, size);
    size_ = size;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      const ItemShape& it = shapes[i];
      void* at = reinterpret_cast<unsigned char*>(words_.data()) + offsets_[i];
      if (it.type == ItemKind::Call)
        list_.push_back(common::ItemRef::call_point(&ItemStorage::note, this));
      else if (it.type == ItemKind::CheckedFloat)
        list_.push_back(common::ItemRef::checked_floats(it.count));
      else
        list_.push_back(item_at(it, at));
    }
  }
  std::span<const ItemRef> list() const { return list_; }
  std::vector<unsigned char> bytes() const {
    const auto* p = reinterpret_cast<const unsigned char*>(words_.data());
    return {p, p + size_};
  }
  const std::string& calls() const { return calls_; }

 private:
  static std::size_t bytes_of(const ItemShape& it) {
    switch (it.type) {
      case ItemKind::Int32: return 4u * it.count;
      case ItemKind::Double: return 8u * it.count;
      case ItemKind::Float: return 4u * it.count;
      case ItemKind::CheckedFloat: return 0;
      case ItemKind::Text: return static_cast<std::size_t>(it.length) * it.count;
      case ItemKind::Call: return 0;
    }
    return 0;
  }
  static void note(void* self) {
    auto& s = *static_cast<ItemStorage*>(self);
    s.calls_ += '|';
    s.calls_.append(reinterpret_cast<const char*>(s.words_.data()), s.size_);
  }

  std::vector<std::uint64_t> words_;
  std::size_t size_ = 0;
  std::vector<std::size_t> offsets_;
  std::vector<ItemRef> list_;
  std::string calls_;
};

enum class Road { Fast, General };

std::vector<ReadResult> run(const Case& c, Road road, bool in_pieces) {
  auto channel = in_pieces ? fuzz_support::piecewise_channel(c.file, c.pieces)
                           : fuzz_support::memory_channel(c.file);
  if (c.buffered) channel->input().refill();
  std::vector<ReadResult> results;
  for (const auto& shapes : c.reads) {
    ItemStorage items(shapes, c.fill);
    ReadResult r;
    try {
      if (road == Road::Fast)
        common::read_list(*channel, kStatement, items.list());
      else
        common::read_list_general(*channel, kStatement, items.list());
      r.position = channel->input().offset();
    } catch (const common::Fault& f) {
      r.raised = {true, f};
    }
    r.storage = items.bytes();
    r.calls = items.calls();
    results.push_back(std::move(r));
    if (results.back().raised.any) break;  // a fault ends the run
  }
  return results;
}

std::string hex(const std::vector<unsigned char>& b) {
  static const char* d = "0123456789abcdef";
  std::string r;
  for (unsigned char x : b) {
    r += d[x >> 4];
    r += d[x & 15];
  }
  return r;
}

void compare(const Case& c, const char* what, const std::vector<ReadResult>& expected,
             const std::vector<ReadResult>& got) {
  for (std::size_t i = 0; i < expected.size() || i < got.size(); ++i) {
    if (i < expected.size() && i < got.size() && expected[i] == got[i]) continue;
    std::string m = std::string(what) + " differs from the general road on the whole file at read " +
                    std::to_string(i + 1) + " (items: " + notation(c.reads[i]) + ")\n  file: " +
                    fuzz_support::c_literal(c.file);
    auto show = [&](const char* who, const std::vector<ReadResult>& rs) {
      if (i >= rs.size()) {
        m += std::string("\n  ") + who + ": no such read";
        return;
      }
      const ReadResult& r = rs[i];
      m += std::string("\n  ") + who + ": " + fuzz_support::describe(r.raised) +
           (r.raised.any ? "" : ", position " + std::to_string(r.position)) +
           "\n    items " + hex(r.storage) + (r.calls.empty() ? "" : "\n    calls " +
           hex({r.calls.begin(), r.calls.end()}));
    };
    show("general, whole", expected);
    show(what, got);
    fuzz_support::finding(m);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Case c = make_case(data, size);
  if (std::getenv("FUZZ_SHOW_CASE")) {  // what a corpus file holds, for a person
    std::string pieces;
    for (std::size_t p : c.pieces) pieces += " " + std::to_string(p);
    std::fprintf(stderr, "file %s\n", fuzz_support::c_literal(c.file).c_str());
    for (const auto& r : c.reads) std::fprintf(stderr, "read %s\n", notation(r).c_str());
    std::fprintf(stderr, "fill %02x%s, pieces%s\n", c.fill, c.buffered ? ", buffered" : "", pieces.c_str());
  }
  const auto reference = run(c, Road::General, false);
  compare(c, "fast road, whole file", reference, run(c, Road::Fast, false));
  if (!c.pieces.empty()) {
    compare(c, "general road, in pieces", reference, run(c, Road::General, true));
    compare(c, "fast road, in pieces", reference, run(c, Road::Fast, true));
  }
  return 0;
}
