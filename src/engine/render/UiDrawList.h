// What the canvases ask the renderer to draw: screen-space triangles of shapes (rounded
// rectangles, soft shadows, vector icons, text glyphs), in drawing order, with the clip rectangles
// of scroll views. Built on the CPU by the canvas system (also headless), drawn by GlRenderer
// with one shader that evaluates each shape's distance field per pixel.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class UiShape : int {
  RoundedRect = 0,
  Shadow = 1,
  TextRegular = 2,
  TextBold = 3,
  // Vector icons, drawn to fit the element's rect (see Image.h for their names).
  IconFirst = 10,
};

struct UiVertex {
  glm::vec2 position;  // screen pixels, origin bottom-left, y up
  glm::vec2 local;     // pixels from the shape's centre, in the shape's own (unrotated) frame
  glm::vec2 halfSize;  // of the shape, pixels
  glm::vec4 color;
  glm::vec4 color2;  // outline colour (rects, text)
  glm::vec4 params;  // x corner radius or text softness, y outline width, z shape, w shadow blur
  glm::vec2 uv;      // atlas coordinates of text glyphs
  glm::vec2 extra;   // x radial fill amount (1 = whole), y unused
};

struct UiBatch {
  size_t first = 0;  // first vertex
  size_t count = 0;  // vertices (three per triangle)
  bool clip = false;
  glm::vec4 clipRect{0.0f};  // min x, min y, max x, max y in screen pixels
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<UiBatch> batches;

  void Clear() {
    vertices.clear();
    batches.clear();
  }
  // Starts a batch when the clip changes.
  void SetClip(bool clip, const glm::vec4& rect);
  // A quad given by its four screen corners (bottom-left, bottom-right, top-right, top-left) and
  // the matching local coordinates; every other attribute is shared by the four.
  void AddQuad(const glm::vec2 corners[4], const glm::vec2 locals[4], const UiVertex& common,
               const glm::vec2 uvs[4] = nullptr);
};

}  // namespace engine
