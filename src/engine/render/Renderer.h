// The renderer: an engine service that draws the active scene after each frame, the 3D world
// through the main camera and then the canvases over it. The window build uses GlRenderer; a
// headless run uses NullRenderer, which draws nothing and makes no GL calls. Renderer::Current()
// finds whichever is running.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

struct UiDrawList;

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

  // What fills the overlay drawn over the 3D world each frame. The canvas layer sits above the
  // renderer and installs itself here, so that the renderer needs to know nothing of canvases.
  using OverlayBuilder = std::function<void(Scene&, UiDrawList&)>;
  static void SetOverlayBuilder(OverlayBuilder builder);
  static void BuildOverlay(Scene& scene, UiDrawList& list);

 protected:
  int64_t framesDrawn_ = 0;
};

class NullRenderer final : public Renderer {
 public:
  void Render(Scene*) override {}
};

}  // namespace engine
