// The samples of the rewind timeline for every recorded object at once: a ring of rows, one per
// recording tick, each holding the tick's time stamp and, per object column, a world position, a
// world rotation and a state integer.
//
// Rows are kept as a structure of arrays (a row's positions side by side, then its rotations,
// then its states), so a recording tick writes one row and a rewind frame reads the two rows
// around the cursor, whatever the length of the history: dropping the oldest row is index
// arithmetic and finding the rows around a time is a binary search over the stamps.
//
// Row indices are logical: 0 is the oldest row, size() - 1 the newest. Columns belong to
// objects; a freed column is handed out again. The table grows (doubling its rows or columns)
// only when it is full, keeping its contents; pointers to rows are valid until the next growth.
#pragma once

#include <cstddef>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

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
  // Appends a row stamped t; its cells hold whatever was there until they are written.
  void PushRow(double t);
  void PopOldest();
  // Drops every row; columns stay handed out.
  void Clear();
  // The first row stamped later than t (size() if none).
  size_t UpperBound(double t) const;

  // Columns.
  int AddColumn();
  void RemoveColumn(int column);  // a column not in use is ignored
  size_t columnsInUse() const { return nextColumn_ - freeColumns_.size(); }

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

  size_t rowCapacity() const { return rowCap_; }
  size_t columnCapacity() const { return colCap_; }
  size_t bytesAllocated() const;

 private:
  size_t Phys(size_t i) const {
    size_t p = head_ + i;
    return p >= rowCap_ ? p - rowCap_ : p;
  }
  void Relayout(size_t rows, size_t columns);

  std::vector<double> times_;
  std::vector<glm::vec3> pos_;
  std::vector<glm::quat> rot_;
  std::vector<int> state_;
  size_t rowCap_ = 0;
  size_t colCap_ = 0;
  size_t head_ = 0;
  size_t count_ = 0;
  size_t nextColumn_ = 0;  // columns below this have been handed out at least once
  std::vector<int> freeColumns_;
  std::vector<char> columnUsed_;  // per column handed out: 1 while it belongs to an object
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
