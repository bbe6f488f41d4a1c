#pragma once
// Per-cell arrays of the model grid: 335 columns by 180 rows, indexed (column, row)
// from 1, column fastest. The accessor checks the row (dimension 2) before the
// column (dimension 1) and names its array in the fault.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "common/fault.h"
#include "common/model_facts.h"

namespace common {

template <class T>
class Grid {
 public:
  explicit Grid(std::string_view name) : name_(name) { values_.fill(T{}); }

  std::string_view name() const { return name_; }

  T& at(int statement, int column, int row) {
    check(statement, column, row);
    return values_[index(column, row)];
  }
  const T& at(int statement, int column, int row) const {
    check(statement, column, row);
    return values_[index(column, row)];
  }
  // Unchecked, for loops that run over the grid's own bounds.
  T& operator()(int column, int row) { return values_[index(column, row)]; }
  const T& operator()(int column, int row) const { return values_[index(column, row)]; }

  void check(int statement, int column, int row) const {
    check_bounds(statement, name_, 2, row, 1, kGridRows);
    check_bounds(statement, name_, 1, column, 1, kGridColumns);
  }

  void fill(const T& v) { values_.fill(v); }
  T* data() { return values_.data(); }
  const T* data() const { return values_.data(); }
  static constexpr std::size_t size() { return kGridCells; }
  static constexpr std::size_t byte_size() { return kGridCells * sizeof(T); }

 private:
  static std::size_t index(int column, int row) {
    return static_cast<std::size_t>(row - 1) * kGridColumns + static_cast<std::size_t>(column - 1);
  }
  std::string_view name_;
  std::array<T, kGridCells> values_;
};

}  // namespace common
