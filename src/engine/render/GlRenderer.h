// The window build's renderer: OpenGL ES 3.0 through the game window it owns.
//
// One frame: a shadow map from the sun; the world through the main camera into a multisampled
// buffer (solid meshes, the sky, see-through meshes, particles, 3D text, debug lines); the
// screen pass that applies the blended post-process look; the canvases on top; then the picture
// is copied to the window and presented. The finished picture stays in an off-screen buffer, so
// a screenshot reads exactly what was shown, whether or not the window is visible.
//
// What a phone can afford: meshes outside the camera's view are not drawn, nor shadow casters
// outside the sun's; solid meshes are sorted by their look, and every run of copies of one mesh
// that look the same but for pose and colour is one instanced draw (boxes, wedges, planes,
// spheres and cylinders of any size share one mesh of unit size, drawn scaled). Uniform locations
// are looked up once.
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
    // map in texels, fixed; 0 follows the graphics quality (GraphicsQuality: the player's choice,
    // else the screen's), which also sets the pixels the world is drawn at.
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
    int triangles = 0;  // in those draws, every instance counted
    int meshDraws = 0;
    int meshesDrawn = 0;   // mesh renderers in view (a draw shows one or more)
    int meshesCulled = 0;  // out of view
    int shadowDraws = 0;
    int shadowCasters = 0;  // in the sun's view
    int shadowsCulled = 0;  // casters out of it
    int particles = 0;
    int textGlyphs = 0;
    int uiVertices = 0;
    int debugLines = 0;
  };
  const Stats& stats() const { return stats_; }

  // What the frames are drawn with now.
  int multisampling() const { return samples_; }
  int shadowMapSize() const { return shadowSize_; }
  int worldWidth() const;
  int worldHeight() const;
  int drawCalls() const override { return stats_.drawCalls; }
  int triangles() const override { return stats_.triangles; }

 private:
  struct GpuMesh;
  struct Targets;
  struct FrameData;
  struct Instance;
  struct LitUniforms;

  GlRenderer() = default;
  bool Init(const Options& options, std::string* error);
  // Follows the graphics quality for a picture of that size: the targets are made again when
  // what it sets changes.
  void FollowQuality(int width, int height);
  void EnsureTargets(int width, int height);
  void ReleaseTargets();
  GpuMesh* MeshFor(const MeshRenderer& r, glm::vec3& scale);
  GpuMesh* Upload(const MeshData& data);
  // Points the instance attributes of the bound mesh at `first` in the instance buffer.
  void BindInstances(size_t first);
  void UploadInstances(const std::vector<Instance>& instances);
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
  float worldScale_ = 1.0f;
  bool followQuality_ = true;
  int maxSamples_ = 1, maxTexture_ = 2048;
  int quality_ = -1;  // the level followed, once known, and the picture's size then
  int qualityWidth_ = 0, qualityHeight_ = 0;
  std::unique_ptr<GlProgram> lit_, depth_, sky_, particle_, text3d_, line_, post_, ui_;
  std::unique_ptr<LitUniforms> litUniforms_;
  unsigned instanceVbo_ = 0;
  uint32_t nextMeshId_ = 1;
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
