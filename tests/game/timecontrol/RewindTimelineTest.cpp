// The rewind timeline's details: columns of their own that keep their values through the ring's
// growth and come back zeroed, and velocities kept in half floats.
#include "game/timecontrol/RewindTimeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(RewindTimelineTest, DetailsKeepTheirRowsThroughGrowthAndAFreedColumnComesBackZeroed) {
  RewindTimeline t;
  const int pose = t.AddColumn();
  const int a = t.AddDetailColumn();
  const int b = t.AddDetailColumn();
  EXPECT_EQ(t.detailColumnsInUse(), 2u);
  auto detail = [](float v) {
    RewindDetail d;
    d.SetFloat(0, v);
    d.words[2] = static_cast<uint32_t>(v) + 7;
    return d;
  };
  // Past the first row capacity, and round the ring: the oldest rows go.
  for (int i = 0; i < 40; ++i) {
    t.PushRow(0.1f * i);
    t.Set(t.size() - 1, pose, glm::vec3(float(i)), glm::quat(1, 0, 0, 0), i);
    t.SetDetail(t.size() - 1, a, detail(float(i)));
    t.SetDetail(t.size() - 1, b, detail(-float(i)));
    if (t.size() > 12) t.PopOldest();
  }
  for (int extra = 0; extra < 20; ++extra) t.AddColumn();  // columns grow too
  ASSERT_EQ(t.size(), 12u);
  for (size_t i = 0; i < t.size(); ++i) {
    const int row = 28 + static_cast<int>(i);
    EXPECT_EQ(t.serial(i), static_cast<uint64_t>(row));
    EXPECT_EQ(t.state(i, pose), row);
    EXPECT_FLOAT_EQ(t.detail(i, a).Float(0), float(row));
    EXPECT_EQ(t.detail(i, a).words[2], static_cast<uint32_t>(row) + 7);
    EXPECT_FLOAT_EQ(t.detail(i, b).Float(0), -float(row));
  }
  t.RemoveDetailColumn(a);
  t.RemoveDetailColumn(a);  // not in use any more: ignored
  EXPECT_EQ(t.AddDetailColumn(), a) << "handed out again";
  for (size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t.detail(i, a).words, (std::array<uint32_t, 3>{0, 0, 0}));
  t.Clear();
  t.PushRow(9.0f);
  EXPECT_EQ(t.serial(0), 40u) << "serials go on after a clear";
  EXPECT_EQ(t.nextSerial(), 41u);
}

TEST(RewindTimelineTest, VelocitiesComeBackToAboutThreeSignificantDigits) {
  struct Case {
    glm::vec3 linear, angular, linearBack, angularBack;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {{1.5f, -9.81f, 0.004f}, {-3.2f, 0.25f, 12.0f}, {1.5f, -9.81f, 0.004f}, {-3.2f, 0.25f, 12.0f}},
      {{250.0f, -1234.5f, 0.5f}, {0, 0, -0.1f}, {250.0f, -1234.5f, 0.5f}, {0, 0, -0.1f}},
      // Beyond what a half float holds: the largest it holds; not a number: at rest.
      {{1e6f, -1e6f, std::numeric_limits<float>::quiet_NaN()}, {0, 0, 0}, {65504.0f, -65504.0f, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    RewindDetail d;
    d.SetVelocities(c.linear, c.angular);
    const glm::vec3 l = d.linearVelocity(), w = d.angularVelocity();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(l[i], c.linearBack[i], std::fabs(c.linearBack[i]) * 1e-3f + 1e-4f) << c.linear.x << " axis " << i;
      EXPECT_NEAR(w[i], c.angularBack[i], std::fabs(c.angularBack[i]) * 1e-3f + 1e-4f) << c.angular.x << " axis " << i;
    }
  }
}

}  // namespace
