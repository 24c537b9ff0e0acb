// The climbing moves gym played headless with real physics: the vault over the thin wall, the
// step up, the lower climb onto the box, the drop from the floor edge to a hang, the ladder up to
// the platform, and the wall climb pulled over the top.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputTestWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/ThirdPersonAbility.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/climbing/ClimbingAbility.h"
#include "game/character/climbing/LadderAbility.h"
#include "game/character/climbing/WallClimb.h"
#include "game/events/Globals.h"

namespace {

using namespace Varnhal::ThirdPersonSystem;
using namespace Varnhal::ThirdPersonSystem::ClimbingSystem;

class ClimbMovesGymTest : public ::testing::Test {
 protected:
  testing_support::InputTestWorld world;
  ThirdPersonSystem* system = nullptr;
  std::vector<std::string> sequence;  // the abilities in the order they became active

  void Load(const glm::vec3& start, float yaw = 0.0f) {
    Globals::s_LevelOverviewDone = true;
    world.LoadScene("climb_moves_gym");
    system = world.scene().FindWithTag("Player")->GetComponent<ThirdPersonSystem>();
    system->transform().SetPosition(start);
    system->transform().SetRotation(glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
    world.StepSeconds(0.3);
    sequence.clear();
  }
  std::string Active() const {
    ThirdPersonAbility* a = system->ActiveAbility();
    return a ? a->TypeName() : "none";
  }
  glm::vec3 Position() const { return system->transform().position(); }
  // Steps, noting every ability that becomes active, until `done` or `seconds` have passed.
  bool StepUntil(const std::function<bool()>& done, double seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) {
      world.Step();
      const std::string a = Active();
      if (sequence.empty() || sequence.back() != a) sequence.push_back(a);
      if (done()) return true;
    }
    return false;
  }
  void Run(double seconds) { StepUntil([] { return false; }, seconds); }
  void Tap(const std::string& button) {
    world.input->Press(button);
    world.Step();
    world.input->Release(button);
  }
  bool Saw(const std::string& ability) const {
    for (const std::string& s : sequence)
      if (s == ability) return true;
    return false;
  }
  std::string Sequence() const {
    std::string out;
    for (const std::string& s : sequence) out += s + " ";
    return out;
  }
};

#define DUMP(N, EVERY) for (int i = 0; i < N; ++i) { Run(1.0 / 60); if (i % EVERY == 0) printf("%d %s %s %.2f %.2f %.2f g%d\n", i, Active().c_str(), system->m_ActiveAbility ? system->m_ActiveAbility->m_CurrentStatePlaying.c_str() : "", Position().x, Position().y, Position().z, (int)system->IsGrounded); }

TEST_F(ClimbMovesGymTest, ProbeDrop) {
  Load({29, 3.0f, 3.45f}, 180);
  Run(0.3);
  Tap("Drop");
  DUMP(150, 6);
  printf("%s\n", Sequence().c_str());
}
TEST_F(ClimbMovesGymTest, ProbeLadder) {
  Load({35, 0, 2.0f});
  world.input->SetAxis("Vertical", 0.4f);
  Run(0.3);
  Tap("Jump");
  world.input->SetAxis("Vertical", 1);
  DUMP(400, 10);
  printf("%s\n", Sequence().c_str());
}
TEST_F(ClimbMovesGymTest, ProbeWall) {
  Load({46, 0, 1.5f});
  world.input->SetAxis("Vertical", 1);
  Run(0.3);
  Tap("Jump");
  DUMP(500, 10);
  printf("%s\n", Sequence().c_str());
}

}  // namespace
