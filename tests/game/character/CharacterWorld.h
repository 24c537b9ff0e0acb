// A headless world with the real character (assets/templates/character.json) on a floor whose top
// is at y = 0, a main camera looking along +z (so the stick's x and y are the world's x and z),
// one physics step per frame, and the input service for the stick and the buttons.
//
//   Load(R"({"name": "Wall", "layer": 14, "position": [0, 1, 4], "components": [...]})");
//   Stick(0, 1);
//   StepSeconds(1.0);
//   EXPECT_NEAR(Speed(), 4.5f, 0.2f);
#pragma once

#include <functional>
#include <string>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputService.h"
#include "support/InputTestWorld.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/ThirdPersonAbility.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/input/InputManager.h"
#include "game/gameplay/DamageSys.h"

namespace character_test {

using Varnhal::ThirdPersonSystem::ThirdPersonAbility;
using Varnhal::ThirdPersonSystem::ThirdPersonSystem;

class CharacterWorld : public ::testing::Test {
 protected:
  testing_support::InputTestWorld world;
  engine::SceneObject* character = nullptr;
  ThirdPersonSystem* system = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::CapsuleCollider* capsule = nullptr;

  // Off when the test brings its own main camera (the camera rig).
  bool plainCamera = true;
  // The character without its death handling: the ground here lies below its water line, and a
  // test of how it moves wants it to keep moving through a deadly fall. Off for tests of harm.
  bool harmless = true;

  CharacterWorld() { world.frameDt = 0.02; }

  // The floor, the camera and the character at `start`; `extra` is a comma-separated list of
  // further objects (listed before the character: moving ground steps first), `characterKeys`
  // further keys of the character's instance ("overrides", "rotation", ...).
  void Load(const std::string& extra = "", const glm::vec3& start = glm::vec3(0.0f),
            const std::string& characterKeys = "") {
    std::string text = R"({"objects": [
      {"name": "Events", "components": [{"type": "GlobalEvents"}]},)";
    if (plainCamera)
      text +=
          R"({"name": "Main Camera", "tag": "MainCamera", "position": [0, 3, -6], "components": [{"type": "Camera"}]},)";
    text += R"(
      {"name": "Floor", "layer": 14, "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},)";
    if (!extra.empty()) text += extra + ",";
    text += R"({"id": "player", "template": "character", "position": [)" + std::to_string(start.x) + ", " +
            std::to_string(start.y) + ", " + std::to_string(start.z) + "]";
    if (!characterKeys.empty()) text += ", " + characterKeys;
    text += "}]}";
    world.LoadText(text);
    character = world.scene().FindWithTag("Player");
    system = character->GetComponent<ThirdPersonSystem>();
    body = character->GetComponent<engine::Rigidbody>();
    capsule = character->GetComponent<engine::CapsuleCollider>();
    if (harmless)
      if (auto* death = character->GetComponent<DamageSys>()) world.scene().Destroy(*death);
    world.Step();  // creation and start
  }

  template <class T>
  T* Ability() const {
    return character->GetComponent<T>();
  }
  engine::Transform& T() const { return character->transform(); }
  glm::vec3 Position() const { return T().position(); }
  glm::vec3 Velocity() const { return body->velocity(); }
  float HorizontalSpeed() const {
    glm::vec3 v = Velocity();
    return glm::length(glm::vec2(v.x, v.z));
  }
  std::string ActiveName() const {
    ThirdPersonAbility* a = system->ActiveAbility();
    return a ? a->TypeName() : "none";
  }

  void Steps(int n) { world.Step(n); }
  void StepSeconds(double s) { world.StepSeconds(s); }
  // Steps until `done` holds (true) or `seconds` pass (false).
  bool StepUntil(const std::function<bool()>& done, double seconds) { return world.StepUntil(done, seconds); }
  // The stick, from the next frame on: x is world x, y world z.
  void Stick(float x, float y) {
    world.input->SetAxis("Horizontal", x);
    world.input->SetAxis("Vertical", y);
  }
  // A press of one frame, seen by the abilities in the next frame's physics step.
  void Press(const std::string& button) {
    world.input->Press(button);
    world.Step();
    world.input->Release(button);
  }
  // The character placed and still: as if it had been standing there.
  void Place(const glm::vec3& p) {
    T().SetPosition(p);
    body->SetVelocity(glm::vec3(0.0f));
  }
};

}  // namespace character_test
