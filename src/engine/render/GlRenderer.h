// The window build's renderer: OpenGL ES 3.0 through the game window it owns.
//
// One frame: a shadow map from the sun; the world through the main camera into a multisampled
// buffer (solid meshes, the sky, see-through meshes, particles, 3D text, debug lines); the
// screen pass that applies the blended post-process look; the canvases on top; then the picture
// is copied to the window and presented. The finished picture stays in an off-screen buffer, so
// a screenshot reads exactly what was shown, whether or not the window is visible.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Renderer.h"

namespace engine {

class Window;
class GlProgram;
class Camera;
class Font;
class MeshRenderer;
struct MeshData;
struct UiDrawList;

class GlRenderer final : public Renderer {
 public:
  // Opens the window and prepares the GL resources; null with the reason on failure.
  struct Options {
    bool fullscreen = false;
    std::string title = "Retrograde";
    int width = 1280;
    int height = 720;
    bool vsync = true;
    // Multisampling of the world (clamped to what the GL offers) and the size of the sun's shadow
    // map in texels; 0 takes the project's "graphics" settings (4 and 2048 without them).
    int samples = 0;
    int shadowMapSize = 0;
  };
  static std::unique_ptr<GlRenderer> Create(const Options& options, std::string* error);
  ~GlRenderer() override;

  Window& window() const { return *window_; }

  void BeginFrame() override;
  void Render(Scene* scene) override;
  void EndFrame() override;

  bool hasPicture() const override { return hasPicture_; }
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const override;

  // Counters of the last frame, for tests and the benchmark.
  struct Stats {
    int drawCalls = 0;  // every draw call of the frame, read-out included
    int meshDraws = 0;
    int shadowDraws = 0;
    int particles = 0;
    int textGlyphs = 0;
    int uiVertices = 0;
    int debugLines = 0;
  };
  const Stats& stats() const { return stats_; }
  int drawCalls() const override { return stats_.drawCalls; }

 private:
  struct GpuMesh;
  struct Targets;
  struct FrameData;

  GlRenderer() = default;
  bool Init(const Options& options, std::string* error);
  void EnsureTargets(int width, int height);
  void ReleaseTargets();
  GpuMesh* MeshFor(const MeshRenderer& r);
  GpuMesh* Upload(const MeshData& data);
  void UploadFontAtlas(int index, Font* font);

  void Gather(Scene& scene, FrameData& frame);
  void DrawShadows(FrameData& frame);
  void DrawWorld(FrameData& frame);
  void DrawParticles(FrameData& frame);
  void DrawText3D(FrameData& frame);
  void DrawDebugLines(FrameData& frame);
  void DrawPost(FrameData& frame);
  void DrawCanvas(Scene* scene);

  std::unique_ptr<Window> window_;
  int samples_ = 1;
  int shadowSize_ = 2048;
  std::unique_ptr<GlProgram> lit_, depth_, sky_, particle_, text3d_, line_, post_, ui_;
  std::unique_ptr<Targets> targets_;
  std::unordered_map<std::string, std::unique_ptr<GpuMesh>> meshes_;
  uint64_t meshGeneration_ = 1;  // moves on whenever meshes are let go, so cached ones are checked
  unsigned emptyVao_ = 0;
  unsigned quadVbo_ = 0, particleVao_ = 0, particleInstances_ = 0;
  unsigned textVao_ = 0, textVbo_ = 0;
  unsigned lineVao_ = 0, lineVbo_ = 0;
  unsigned uiVao_ = 0, uiVbo_ = 0;
  unsigned fontTex_[2] = {0, 0};
  uint64_t fontVersion_[2] = {0, 0};
  unsigned whiteTex_ = 0;
  bool hasPicture_ = false;
  int64_t frameIndex_ = 0;
  Stats stats_;
  std::unique_ptr<UiDrawList> ui_list_;
};

}  // namespace engine
