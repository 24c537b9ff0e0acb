// Text placed in the world: the level clock over the character, the floating plus and minus
// marks, signs. The text lies in its object's local x-y plane and reads correctly from a camera
// looking along the object's forward (+z); with faceCamera it turns to the camera instead.
// Drawn after solid geometry, depth-tested, without hiding what is behind it.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/Font.h"

namespace engine {

class TextMesh3D : public Component {
 public:
  std::string text;
  float size = 1.0f;  // em size in metres (before the object's scale)
  glm::vec4 color{1.0f};
  // "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
  // "LowerLeft", "LowerCenter", "LowerRight": which point of the text block sits on the object.
  std::string alignment = "MiddleCenter";
  bool bold = false;
  bool faceCamera = false;
  float lineSpacing = 1.0f;
  float outlineWidth = 0.0f;  // fraction of the em size, up to about 0.1
  glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  bool alwaysOnTop = false;  // ignore depth: never hidden by geometry

  TextHAlign hAlign() const;
  TextVAlign vAlign() const;
  static bool ParseAlignment(const std::string& name, TextHAlign& h, TextVAlign& v);

  void Describe(Fields& f) override;
};

}  // namespace engine
