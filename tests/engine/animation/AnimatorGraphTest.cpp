/*
 * Checks animator graphs at the level of their text and their blend arithmetic, without an
 * animator or a scene. The first test feeds a table of faulty graphs through Parse and expects
 * each to be refused with the file, the field and the reason. The second parses one sound graph
 * and asks its two blend motions directly for child weights and a blended length.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/AnimatorGraph.h"
#include "support/Refused.h"

namespace {

using engine::AnimatorGraph;
using engine::GraphError;

// The fixed file name is what the refusal test looks for in every message, so both must change
// together.
std::shared_ptr<const AnimatorGraph> Parse(const std::string& text) {
  return AnimatorGraph::Parse(text, "bad.graph.json");
}

TEST(AnimatorGraphTest, BadGraphsAreRefusedWithOneMessageNamingFileAndField) {
  // Spliced in after an opening brace, so it ends with a comma and more fields must follow. It
  // supplies a valid clip C, which leaves the intended mistake as the one to be reported.
  const std::string clip = R"("clips": [{"name": "C", "length": 1}], )";
  struct Case {
    std::string text;
    // Path to the offending entry, with indexes from zero: of two states sharing a name, the
    // second is blamed, as layers[0].states[1].name. Text that cannot be read as JSON at all has
    // no field to name, so those cases repeat the file name here.
    const char* field;
    // The number cases fail at different stages: 1e39 fits a double but not a float, whose limit
    // is about 3.4e38, so a field can still be named; 1e400 is too big even for a double and is
    // refused along with the text.
    const char* message;
  } cases[] = {
      {"{", "bad.graph.json", "not valid JSON"},
      {R"({"layers": []})", "layers", "needs a list of layers"},
      {"{" + clip + R"("layers": [{"name": "L", "states": [{"name": "S", "motion": "Nope"}]}]})",
       "layers[0].states[0].motion", "no clip named \"Nope\""},
      {"{" + clip + R"("layers": [{"name": "L", "states": [{"name": "S", "motion": "C", "speedParameter": "X"}]}]})",
       "layers[0].states[0].speedParameter", "no parameter named \"X\""},
      {"{" + clip + R"("layers": [{"name": "L", "states": [{"name": "S"}, {"name": "S"}]}]})",
       "layers[0].states[1].name", "two states"},
      {"{" + clip + R"("layers": [{"name": "L", "states": [{"name": "S", "moton": "C"}]}]})",
       "layers[0].states[0].moton", "unknown field"},
      {"{" + clip + R"("layers": [{"name": "L", "states": [{"name": "S", "transitions": [{"to": "S"}]}]}]})",
       "layers[0].states[0].transitions[0]", "exit time or a condition"},
      {"{" + clip + R"("parameters": [{"name": "F"}], "layers": [{"name": "L", "states": [{"name": "S", "transitions": [
          {"to": "S", "conditions": [{"parameter": "F", "mode": "if"}]}]}]}]})",
       "layers[0].states[0].transitions[0].conditions[0].mode", "does not suit"},
      {"{" + clip + R"("parameters": [{"name": "F"}], "layers": [{"name": "L", "states": [{"name": "S", "motion":
          {"blend1d": "F", "children": [{"motion": "C", "threshold": 1}, {"motion": "C", "threshold": 0}]}}]}]})",
       "layers[0].states[0].motion.children[1].threshold", "must increase"},
      {"{" + clip + R"("layers": [{"name": "L", "mask": ["Tail"], "states": [{"name": "S"}]}]})", "layers[0].mask[0]",
       "bone name"},
      {R"({"clips": [{"name": "C", "length": 0}], "layers": [{"name": "L", "states": [{"name": "S"}]}]})",
       "clips[0].length", "above 0"},
      {R"({"clips": [{"name": "C", "bones": [{"bone": "Tail"}]}], "layers": [{"name": "L", "states": [{"name": "S"}]}]})",
       "clips[0].bones[0].bone", "no bone named \"Tail\""},
      {R"({"clips": ["no_such_library"], "layers": [{"name": "L", "states": [{"name": "S"}]}]})", "clips[0]",
       "no such clip library"},
      {R"({"clips": ["../scenes/level_1"], "layers": [{"name": "L", "states": [{"name": "S"}]}]})", "clips[0]",
       "without folders"},
      {R"({"clips": [{"name": "C", "length": 1e39}], "layers": [{"name": "L", "states": [{"name": "S"}]}]})",
       "clips[0].length", "number out of range for a float"},
      {"{" + clip +
           R"("parameters": [{"name": "F", "default": 1e39}], "layers": [{"name": "L", "states": [{"name": "S"}]}]})",
       "parameters[0].default", "expected a finite number"},
      {R"({"clips": [{"name": "C", "length": 1e400}]})", "bad.graph.json", "the number 1e400 is too big"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(testing_support::Refused<GraphError>([&] { Parse(c.text); }, {"bad.graph.json", c.field, c.message}))
        << c.text;
  }
}

TEST(AnimatorGraphTest, BlendWeightsAreLinearIn1DAndExactOnTheChildrenIn2D) {
  // The clips differ in length so that a blended length tells them apart: at X = 0.5 half of C and
  // half of D make 0.5 x 1 + 0.5 x 3 = 2 s.
  auto g = Parse(R"({
    "clips": [{"name": "C", "length": 1}, {"name": "D", "length": 3}],
    "parameters": [{"name": "X"}, {"name": "Y"}],
    "layers": [{"name": "L", "states": [
      {"name": "One", "motion": {"blend1d": "X", "children": [
          {"motion": "C", "threshold": -1}, {"motion": "C", "threshold": 0}, {"motion": "D", "threshold": 1}]}},
      {"name": "Two", "motion": {"blend2d": ["X", "Y"], "children": [
          {"motion": "C", "position": [0, 0]}, {"motion": "C", "position": [0, 1]},
          {"motion": "C", "position": [-1, 1]}, {"motion": "D", "position": [1, 1]}]}}]}]})");
  const auto& one = g->layers[0].states[0].motion;
  const auto& two = g->layers[0].states[1].motion;
  // Output buffer used again for motions of three and four children. The loops below run to its
  // size while indexing the expected lists, so ChildWeights must leave exactly one weight per
  // child in it.
  std::vector<float> w;
  struct Case {
    float x, y;
    // An empty list means that motion is not checked at this point. At x = 0.25 the 1D blend lies
    // between thresholds 0 and 1, giving 0.75 and 0.25; at -3 it is below the first threshold,
    // which takes all the weight.
    std::vector<float> one, two;
  } cases[] = {
      {0, 0, {0, 1, 0}, {1, 0, 0, 0}},
      {0, 1, {0, 1, 0}, {0, 1, 0, 0}},
      {1, 1, {0, 0, 1}, {0, 0, 0, 1}},
      {0.25f, 0, {0, 0.75f, 0.25f}, {}},
      {-3, 0, {1, 0, 0}, {}},
      {0, 0.5f, {}, {0.5f, 0.5f, 0, 0}},  // between two children: linear
      {0.5f, 1, {}, {0, 0.5f, 0, 0.5f}},
  };
  for (const Case& c : cases) {
    // Both values are passed each time, though the 1D blend names only X, so y does not change its
    // expected weights.
    std::vector<float> p{c.x, c.y};
    if (!c.one.empty()) {
      one.ChildWeights(p, w);
      for (size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], c.one[i], 1e-5f) << c.x << "," << c.y << " child " << i;
    }
    if (!c.two.empty()) {
      two.ChildWeights(p, w);
      for (size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], c.two[i], 1e-5f) << c.x << "," << c.y << " child " << i;
    }
  }
  // Far outside every band the nearest child is taken, and weights always sum to one.
  two.ChildWeights({5, 9}, w);
  float sum = 0;
  for (float x : w) sum += x;
  EXPECT_NEAR(sum, 1, 1e-5f);
  // A blend's length is its children's weighted length.
  EXPECT_NEAR(one.Length({0.5f, 0}), 2.0f, 1e-5f);
}

}  // namespace
