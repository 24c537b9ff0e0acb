// A small camera rig for tests: a main camera with a brain, a target to follow, and helpers to
// add virtual cameras, in a headless world.
#pragma once

#include <string>

#include "engine/camera/CameraBrain.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "support/TestWorld.h"

namespace testing_support {

struct CameraRig {
  TestWorld world;
  engine::SceneObject& main;
  engine::CameraBrain& brain;
  engine::SceneObject& target;

  CameraRig()
      : main(world.scene().CreateObject("Main Camera")),
        brain(
            (main.SetTag("MainCamera"), main.AddComponent<engine::Camera>(), main.AddComponent<engine::CameraBrain>())),
        target(world.scene().CreateObject("Target")) {}

  template <class T>
  T& Add(const std::string& name, const glm::vec3& at = glm::vec3(0), engine::SceneObject* parent = nullptr) {
    auto& o = world.scene().CreateObject(name, parent ? &parent->transform() : nullptr);
    o.transform().SetPosition(at);
    return o.AddComponent<T>();
  }
  glm::vec3 cameraPosition() const { return main.transform().position(); }
};

}  // namespace testing_support
