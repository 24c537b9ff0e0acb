// The samples of the rewind timeline for every recorded object at once: a ring of rows, one per
// recording tick, each holding the tick's time stamp (and how far the frame clock was ahead of
// it) and, per object column, a world position, a world rotation and a state integer.
//
// Rows are kept as a structure of arrays (a row's positions side by side, then its rotations,
// then its states), so a recording tick writes one row and a rewind frame reads the two rows
// around the cursor, whatever the length of the history: dropping the oldest row is index
// arithmetic and finding the rows around a time is a binary search over the stamps.
//
// Row indices are logical: 0 is the oldest row, size() - 1 the newest. Columns belong to
// objects; a freed column is handed out again. The table grows (doubling its rows or columns)
// only when it is full, keeping its contents; pointers to rows are valid until the next growth.
//
// Beside pose and state, an object may keep a detail in every row (RewindDetail: twelve bytes for
// what one integer cannot hold, a body's velocities or a hazard's timers). Details have columns of
// their own, handed out only to the objects that record one, so the rest pay nothing for them.
//
// Every row pushed gets the next serial number, whatever is dropped or cleared: an object adopted
// while the table already has rows knows those rows (serials below its adoption) predate it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/BitCast.h"

// Three 32-bit words an object records beside its state at every sample.
struct RewindDetail {
  std::array<uint32_t, 3> words{};

  float Float(int i) const { return engine::BitCast<float>(words[static_cast<size_t>(i)]); }
  void SetFloat(int i, float value) { words[static_cast<size_t>(i)] = engine::BitCast<uint32_t>(value); }
  // A body's linear and angular velocity, each axis a half-precision float (about three significant
  // digits, up to 65504 units per second).
  void SetVelocities(const glm::vec3& linear, const glm::vec3& angular);
  glm::vec3 linearVelocity() const;
  glm::vec3 angularVelocity() const;
};

class RewindTimeline {
 public:
  // One object's samples, oldest first: a column read as a list. Empty without a timeline.
  template <class T>
  class Column {
   public:
    Column() = default;
    Column(const RewindTimeline* timeline, int column) : timeline_(column >= 0 ? timeline : nullptr), column_(column) {}
    size_t size() const { return timeline_ ? timeline_->size() : 0; }
    bool empty() const { return size() == 0; }
    const T& operator[](size_t i) const;
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[size() - 1]; }

   private:
    const RewindTimeline* timeline_ = nullptr;
    int column_ = -1;
  };

  // Room for `rows` samples of `columns` objects without growing.
  void Reserve(size_t rows, size_t columns);

  // Rows.
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Stamps are seconds of game time, in double: they grow for the whole session.
  double time(size_t i) const { return times_[Phys(i)]; }
  double oldestTime() const { return time(0); }
  double newestTime() const { return time(count_ - 1); }
  // How far the frame clock was ahead of row i's stamp (the physics clock) when it was taken.
  float lead(size_t i) const { return leads_[Phys(i)]; }
  // Appends a row stamped t, taken `lead` seconds of frame time after it; its cells hold whatever
  // was there until they are written.
  void PushRow(double t, float lead = 0.0f);
  void PopOldest();
  // Drops every row; columns stay handed out.
  void Clear();
  // The first row stamped later than t (size() if none).
  size_t UpperBound(double t) const;

  // Columns.
  int AddColumn();
  void RemoveColumn(int column);  // a column not in use is ignored
  size_t columnsInUse() const { return nextColumn_ - freeColumns_.size(); }
  // Detail columns, handed out and given back like the others; a new one holds zeros in every row.
  int AddDetailColumn();
  void RemoveDetailColumn(int column);  // a column not in use is ignored
  size_t detailColumnsInUse() const { return nextDetail_ - freeDetails_.size(); }

  // Serial numbers: row i's, and the one the next row pushed will get.
  uint64_t serial(size_t i) const { return pushed_ - count_ + i; }
  uint64_t nextSerial() const { return pushed_; }

  // Cells.
  void Set(size_t i, int column, const glm::vec3& position, const glm::quat& rotation, int state) {
    size_t cell = Phys(i) * colCap_ + static_cast<size_t>(column);
    pos_[cell] = position;
    rot_[cell] = rotation;
    state_[cell] = state;
  }
  const glm::vec3& position(size_t i, int column) const { return positionRow(i)[column]; }
  const glm::quat& rotation(size_t i, int column) const { return rotationRow(i)[column]; }
  int state(size_t i, int column) const { return stateRow(i)[column]; }
  // Row i's cells, indexed by column.
  const glm::vec3* positionRow(size_t i) const { return pos_.data() + Phys(i) * colCap_; }
  const glm::quat* rotationRow(size_t i) const { return rot_.data() + Phys(i) * colCap_; }
  const int* stateRow(size_t i) const { return state_.data() + Phys(i) * colCap_; }
  void SetDetail(size_t i, int column, const RewindDetail& detail) { detail_[Phys(i) * detailCap_ + column] = detail; }
  const RewindDetail& detail(size_t i, int column) const { return detail_[Phys(i) * detailCap_ + column]; }

  size_t rowCapacity() const { return rowCap_; }
  size_t columnCapacity() const { return colCap_; }
  size_t bytesAllocated() const;

 private:
  size_t Phys(size_t i) const {
    size_t p = head_ + i;
    return p >= rowCap_ ? p - rowCap_ : p;
  }
  void Relayout(size_t rows, size_t columns, size_t detailColumns);
  // More detail columns, every row where it was.
  void GrowDetails(size_t detailColumns);

  std::vector<double> times_;
  std::vector<float> leads_;
  std::vector<glm::vec3> pos_;
  std::vector<glm::quat> rot_;
  std::vector<int> state_;
  std::vector<RewindDetail> detail_;
  size_t rowCap_ = 0;
  size_t colCap_ = 0;
  size_t detailCap_ = 0;
  size_t head_ = 0;
  size_t count_ = 0;
  uint64_t pushed_ = 0;    // rows pushed since the table was made
  size_t nextColumn_ = 0;  // columns below this have been handed out at least once
  std::vector<int> freeColumns_;
  std::vector<char> columnUsed_;  // per column handed out: 1 while it belongs to an object
  size_t nextDetail_ = 0;         // the same for detail columns
  std::vector<int> freeDetails_;
  std::vector<char> detailUsed_;
};

template <>
inline const glm::vec3& RewindTimeline::Column<glm::vec3>::operator[](size_t i) const {
  return timeline_->position(i, column_);
}
template <>
inline const glm::quat& RewindTimeline::Column<glm::quat>::operator[](size_t i) const {
  return timeline_->rotation(i, column_);
}
template <>
inline const int& RewindTimeline::Column<int>::operator[](size_t i) const {
  return timeline_->stateRow(i)[column_];
}
