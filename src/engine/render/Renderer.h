// The renderer: an engine service that draws the active scene after each frame, the 3D world
// through the main camera and then the canvases over it. The window build uses GlRenderer; a
// headless run uses NullRenderer, which draws nothing and makes no GL calls. Renderer::Current()
// finds whichever is running.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class Renderer : public EngineService {
 public:
  Renderer();
  ~Renderer() override;

  static Renderer* Current();

  // Frames actually drawn so far (none while minimised, none for the null renderer).
  int64_t framesDrawn() const { return framesDrawn_; }
  // Whether there is a drawn picture to read back.
  virtual bool hasPicture() const { return false; }
  // The last drawn frame as RGBA rows, top row first; false when there is none.
  virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;
  // Writes the last drawn frame to a PNG file; false with the reason when it cannot.
  bool SaveScreenshot(const std::string& path, std::string* error) const;

 protected:
  int64_t framesDrawn_ = 0;
};

class NullRenderer final : public Renderer {
 public:
  void Render(Scene*) override {}
};

}  // namespace engine
