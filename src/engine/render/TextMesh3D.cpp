/*
 * Turns an alignment name such as "UpperLeft" into the anchor point of the text block, and lists
 * the component's fields for reading and writing. The name itself is what is stored: hAlign and
 * vAlign parse it anew at each call, and Describe requires it to pass the same parser.
 */
#include "engine/render/TextMesh3D.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::TextMesh3D);

// Splits the name into a row and a column: "MiddleLeft" loses its six letters "Middle" and leaves
// "Left". With "UpperMost" v is already Top when false is returned, so callers must not rely on
// the outputs after a failure.
bool TextMesh3D::ParseAlignment(const std::string& name, TextHAlign& h, TextVAlign& v) {
  std::string rest;
  if (name.rfind("Upper", 0) == 0) {
    v = TextVAlign::Top;
    rest = name.substr(5);
  } else if (name.rfind("Middle", 0) == 0) {
    v = TextVAlign::Middle;
    rest = name.substr(6);
  } else if (name.rfind("Lower", 0) == 0) {
    v = TextVAlign::Bottom;
    rest = name.substr(5);
  } else {
    return false;
  }
  if (rest == "Left")
    h = TextHAlign::Left;
  else if (rest == "Center")
    h = TextHAlign::Center;
  else if (rest == "Right")
    h = TextHAlign::Right;
  else
    return false;
  return true;
}

TextHAlign TextMesh3D::hAlign() const {
  TextHAlign h = TextHAlign::Center;
  TextVAlign v = TextVAlign::Middle;
  ParseAlignment(alignment, h, v);
  return h;
}

TextVAlign TextMesh3D::vAlign() const {
  TextHAlign h = TextHAlign::Center;
  TextVAlign v = TextVAlign::Middle;
  ParseAlignment(alignment, h, v);
  return v;
}

void TextMesh3D::Describe(Fields& f) {
  f("text", text);
  f("size", size);
  f("color", color);
  f("alignment", alignment);
  f("bold", bold);
  f("faceCamera", faceCamera);
  f("lineSpacing", lineSpacing);
  f("outlineWidth", outlineWidth);
  f("outlineColor", outlineColor);
  f("alwaysOnTop", alwaysOnTop);
  TextHAlign h;
  TextVAlign v;
  f.Require(ParseAlignment(alignment, h, v), "alignment",
            "expected Upper/Middle/Lower followed by Left/Center/Right, such as \"MiddleCenter\"");
  f.Require(size > 0, "size", "must be above 0");
  // Read-outs and designer wiring set the words by name.
  f.Method("SetText", [this](const MethodArg& a) { text = a.String(); });
}

}  // namespace engine
