#include "game/timecontrol/RewindTimeline.h"

#include <algorithm>

void RewindTimeline::Reserve(size_t rows, size_t columns) {
  if (rows > rowCap_ || columns > colCap_) Relayout(std::max(rows, rowCap_), std::max(columns, colCap_));
}

void RewindTimeline::Relayout(size_t rows, size_t columns) {
  std::vector<double> times(rows);
  std::vector<glm::vec3> pos(rows * columns);
  std::vector<glm::quat> rot(rows * columns);
  std::vector<int> state(rows * columns);
  // Logical row i lands in physical row i of the new table.
  for (size_t i = 0; i < count_; ++i) {
    size_t from = Phys(i) * colCap_, to = i * columns;
    times[i] = times_[Phys(i)];
    std::copy_n(pos_.begin() + from, nextColumn_, pos.begin() + to);
    std::copy_n(rot_.begin() + from, nextColumn_, rot.begin() + to);
    std::copy_n(state_.begin() + from, nextColumn_, state.begin() + to);
  }
  times_.swap(times);
  pos_.swap(pos);
  rot_.swap(rot);
  state_.swap(state);
  rowCap_ = rows;
  colCap_ = columns;
  head_ = 0;
}

void RewindTimeline::PushRow(double t) {
  if (count_ == rowCap_) Relayout(std::max<size_t>(8, rowCap_ * 2), std::max<size_t>(1, colCap_));
  times_[Phys(count_)] = t;
  ++count_;
}

void RewindTimeline::PopOldest() {
  if (count_ == 0) return;
  head_ = Phys(1);
  --count_;
}

void RewindTimeline::Clear() {
  head_ = 0;
  count_ = 0;
}

size_t RewindTimeline::UpperBound(double t) const {
  size_t lo = 0, hi = count_;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (time(mid) > t)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

int RewindTimeline::AddColumn() {
  if (!freeColumns_.empty()) {
    int c = freeColumns_.back();
    freeColumns_.pop_back();
    columnUsed_[c] = 1;
    return c;
  }
  if (nextColumn_ == colCap_) Relayout(std::max<size_t>(1, rowCap_), std::max<size_t>(16, colCap_ * 2));
  columnUsed_.push_back(1);
  return static_cast<int>(nextColumn_++);
}

void RewindTimeline::RemoveColumn(int column) {
  if (column < 0 || static_cast<size_t>(column) >= nextColumn_ || !columnUsed_[column]) return;
  columnUsed_[column] = 0;
  freeColumns_.push_back(column);
}

size_t RewindTimeline::bytesAllocated() const {
  return times_.capacity() * sizeof(double) + pos_.capacity() * sizeof(glm::vec3) +
         rot_.capacity() * sizeof(glm::quat) + state_.capacity() * sizeof(int) + freeColumns_.capacity() * sizeof(int) +
         columnUsed_.capacity();
}
