/*
 * Checks how a curve is evaluated, how missing tangents are filled in, how keys stay ordered and
 * which JSON is refused. Curves come either straight from keyframes or through Read, which sends
 * JSON text through the curve's own Describe.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/animation/AnimationCurve.h"
#include "engine/core/Fields.h"

namespace {

using engine::AnimationCurve;
using engine::Keyframe;

// Lets a refusal escape as engine::FieldError, which the last test relies on.
AnimationCurve Read(const std::string& text) {
  nlohmann::json j = nlohmann::json::parse(text);
  AnimationCurve c;
  engine::Fields f = engine::Fields::Reader(&j, {});
  c.Describe(f);
  f.FinishObject();
  return c;
}

TEST(AnimationCurveTest, HermiteSegmentsFollowTheirTangentsAndHoldOutsideTheKeys) {
  // A parabola v = t^2 on [0, 2] is cubic-exact with its true slopes as tangents.
  AnimationCurve c({{0, 0, 0, 0}, {1, 1, 2, 2}, {2, 4, 4, 4}});
  for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 1.3f, 1.75f, 2.0f}) EXPECT_NEAR(c.Evaluate(t), t * t, 1e-5f) << t;
  // Outside the keys the end values hold: -3 gives 0 and 9 gives 4, where the parabola would give
  // 9 and 81.
  EXPECT_FLOAT_EQ(c.Evaluate(-3), 0);
  EXPECT_FLOAT_EQ(c.Evaluate(9), 4);
  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1), 0);

  AnimationCurve line = AnimationCurve::Linear(1, 10, 3, 20);
  // Halfway from time 1 to time 3, so halfway from 10 to 20.
  EXPECT_FLOAT_EQ(line.Evaluate(2), 15);
  EXPECT_EQ(line.length(), 2);
  EXPECT_FLOAT_EQ(line[1].value, 20);
  EXPECT_FLOAT_EQ(line.lastTime(), 3);
}

TEST(AnimationCurveTest, PointsWrittenWithoutTangentsAreSmoothAndKeysStayInTimeOrder) {
  AnimationCurve c = Read(R"({"keys": [[0, 0], [1, 1], [2, 0, 5, 5]]})");
  ASSERT_EQ(c.length(), 3);
  EXPECT_FLOAT_EQ(c[0].outTangent, 0);  // flat at the first end
  EXPECT_FLOAT_EQ(c[1].inTangent, 0);   // slope through (0, 0) and (2, 0)
  EXPECT_FLOAT_EQ(c[2].inTangent, 5);   // given tangents are kept
  EXPECT_FLOAT_EQ(c.Evaluate(1), 1);

  // The new key lands between times 0 and 1 and takes index 1, which moves the later keys up by
  // one.
  c.AddKey(0.5f, 3);
  ASSERT_EQ(c.length(), 4);
  EXPECT_FLOAT_EQ(c[1].time, 0.5f);
  EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 3);
  c.AddKey(Keyframe{0.5f, -1, 0, 0});  // same time: replaced
  EXPECT_EQ(c.length(), 4);
  EXPECT_FLOAT_EQ(c.Evaluate(0.5f), -1);
}

TEST(AnimationCurveTest, BadKeysAreRefusedNamingTheField) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"keys": [[0, 1, 2]]})", "must be [time, value]"},
      {R"({"keys": [[1, 0], [0.5, 1]]})", "not later"},
      {R"({"keys": [[0, "a"]]})", "expected a number"},
      {R"({"keyz": []})", "unknown field"},
  };
  for (const Case& c : cases) {
    try {
      Read(c.text);
      // An accepted text is recorded as a failure and the loop goes on, so one run reports every
      // such case.
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const engine::FieldError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // "key" is part of both "keys" and the misspelt "keyz", so one check serves all the cases.
      EXPECT_NE(e.field.find("key"), std::string::npos) << e.field;
    }
  }
}

}  // namespace
