/*
 * Stores samples in flat arrays addressed as physical row times column capacity, with head_ and
 * count_ turning them into a ring. PushRow opens a row whose cells the caller then fills,
 * PopOldest advances the head, and UpperBound searches the stamps. Column numbers come from a free
 * list first and from unused capacity next; when room runs out, Relayout or GrowDetails copies the
 * contents into larger arrays.
 */
#include "game/timecontrol/RewindTimeline.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/packing.hpp>

namespace {

// The largest finite half-precision float: a faster body is recorded at this speed.
constexpr float kHalfMax = 65504.0f;

// Non-finite input becomes 0 and anything beyond the half range is clamped, so packing never
// yields an infinity or a NaN.
uint32_t Half(float v) {
  if (!std::isfinite(v)) v = 0.0f;
  return glm::packHalf1x16(std::clamp(v, -kHalfMax, kHalfMax));
}
float Unhalf(uint32_t bits) { return glm::unpackHalf1x16(static_cast<uint16_t>(bits & 0xFFFFu)); }

}  // namespace

// Six halves fill three words, low half first: linear x and y, linear z with angular x, angular y
// and z. The two readers must unpack in the same order.
void RewindDetail::SetVelocities(const glm::vec3& linear, const glm::vec3& angular) {
  words[0] = Half(linear.x) | Half(linear.y) << 16;
  words[1] = Half(linear.z) | Half(angular.x) << 16;
  words[2] = Half(angular.y) | Half(angular.z) << 16;
}

glm::vec3 RewindDetail::linearVelocity() const { return {Unhalf(words[0]), Unhalf(words[0] >> 16), Unhalf(words[1])}; }

glm::vec3 RewindDetail::angularVelocity() const {
  return {Unhalf(words[1] >> 16), Unhalf(words[2]), Unhalf(words[2] >> 16)};
}

void RewindTimeline::Reserve(size_t rows, size_t columns) {
  if (rows > rowCap_ || columns > colCap_) Relayout(std::max(rows, rowCap_), std::max(columns, colCap_), detailCap_);
}

void RewindTimeline::Relayout(size_t rows, size_t columns, size_t detailColumns) {
  std::vector<double> times(rows);
  std::vector<float> leads(rows);
  std::vector<glm::vec3> pos(rows * columns);
  std::vector<glm::quat> rot(rows * columns);
  std::vector<int> state(rows * columns);
  std::vector<RewindDetail> detail(rows * detailColumns);
  // Logical row i lands in physical row i of the new table.
  for (size_t i = 0; i < count_; ++i) {
    // Only columns handed out so far are copied. With a capacity of 8 rows and head_ at 5, logical
    // row 4 is read from physical row 1.
    size_t from = Phys(i) * colCap_, to = i * columns;
    times[i] = times_[Phys(i)];
    leads[i] = leads_[Phys(i)];
    std::copy_n(pos_.begin() + from, nextColumn_, pos.begin() + to);
    std::copy_n(rot_.begin() + from, nextColumn_, rot.begin() + to);
    std::copy_n(state_.begin() + from, nextColumn_, state.begin() + to);
    std::copy_n(detail_.begin() + Phys(i) * detailCap_, nextDetail_, detail.begin() + i * detailColumns);
  }
  times_.swap(times);
  leads_.swap(leads);
  pos_.swap(pos);
  rot_.swap(rot);
  state_.swap(state);
  detail_.swap(detail);
  rowCap_ = rows;
  colCap_ = columns;
  detailCap_ = detailColumns;
  head_ = 0;
}

// Rows keep their physical places, so head_ and the other arrays stay valid without being touched.
void RewindTimeline::GrowDetails(size_t detailColumns) {
  std::vector<RewindDetail> detail(rowCap_ * detailColumns);
  for (size_t i = 0; i < count_; ++i)
    std::copy_n(detail_.begin() + Phys(i) * detailCap_, nextDetail_, detail.begin() + Phys(i) * detailColumns);
  detail_.swap(detail);
  detailCap_ = detailColumns;
}

void RewindTimeline::PushRow(double t, float lead) {
  // Growth comes first because in a full ring Phys(count_) wraps onto the oldest row, which the
  // new one would overwrite.
  if (count_ == rowCap_) Relayout(std::max<size_t>(8, rowCap_ * 2), std::max<size_t>(1, colCap_), detailCap_);
  times_[Phys(count_)] = t;
  leads_[Phys(count_)] = lead;
  ++count_;
  ++pushed_;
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

// Needs stamps in ascending order. For stamps 1, 2, 2, 3 and t = 2 it returns 3, the index past
// the equal ones.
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
    // A reused column still holds its former owner's cells in the existing rows; nothing is
    // cleared here, unlike for details.
    int c = freeColumns_.back();
    freeColumns_.pop_back();
    columnUsed_[c] = 1;
    return c;
  }
  if (nextColumn_ == colCap_) Relayout(std::max<size_t>(1, rowCap_), std::max<size_t>(16, colCap_ * 2), detailCap_);
  columnUsed_.push_back(1);
  return static_cast<int>(nextColumn_++);
}

void RewindTimeline::RemoveColumn(int column) {
  // The in-use flag stops a second removal from putting the column on the free list twice, which
  // would hand it to two objects.
  if (column < 0 || static_cast<size_t>(column) >= nextColumn_ || !columnUsed_[column]) return;
  columnUsed_[column] = 0;
  freeColumns_.push_back(column);
}

int RewindTimeline::AddDetailColumn() {
  int c;
  if (!freeDetails_.empty()) {
    c = freeDetails_.back();
    freeDetails_.pop_back();
    detailUsed_[c] = 1;
  } else {
    // Any object may record one: straight to the columns' capacity, so that a level of bodies grows
    // its details once, not by doubling.
    if (nextDetail_ == detailCap_) GrowDetails(std::max({size_t{8}, detailCap_ * 2, colCap_}));
    detailUsed_.push_back(1);
    c = static_cast<int>(nextDetail_++);
  }
  // Wipes what a former owner left in the rows currently held; rows pushed later are not wiped by
  // this.
  for (size_t i = 0; i < count_; ++i) SetDetail(i, c, RewindDetail{});
  return c;
}

void RewindTimeline::RemoveDetailColumn(int column) {
  if (column < 0 || static_cast<size_t>(column) >= nextDetail_ || !detailUsed_[column]) return;
  detailUsed_[column] = 0;
  freeDetails_.push_back(column);
}

// Counts reserved capacity, not the rows in use.
size_t RewindTimeline::bytesAllocated() const {
  return times_.capacity() * sizeof(double) + leads_.capacity() * sizeof(float) + pos_.capacity() * sizeof(glm::vec3) +
         rot_.capacity() * sizeof(glm::quat) + state_.capacity() * sizeof(int) +
         detail_.capacity() * sizeof(RewindDetail) + freeColumns_.capacity() * sizeof(int) + columnUsed_.capacity() +
         freeDetails_.capacity() * sizeof(int) + detailUsed_.capacity();
}
