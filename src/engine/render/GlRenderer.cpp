/*
 * Draws a scene with OpenGL ES 3 into an offscreen picture and shows it in the window. Render fits
 * the targets to the window, has Gather turn the scene's components into sorted lists in a
 * FrameData, and hands that to the shadow, world, particle, text and line passes. The post pass
 * then carries the world into the final picture and the canvas goes on top. Meshes are kept by key
 * in meshes_ and uploaded by MeshFor on first use. The passes share GL state, so their order
 * matters, and GL objects must be freed while the window's context still exists.
 */
#include "engine/render/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include <GLES3/gl3.h>
#include <SDL.h>
#if defined(RETRO_SANITIZED)
#include <dlfcn.h>
#include <link.h>
#include <sanitizer/lsan_interface.h>
#include <cstring>
#endif
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/DebugLines.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Project.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlShaders.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/platform/GraphicsQuality.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "engine/render/TextMesh3D.h"
#include "engine/platform/Window.h"
#include "engine/render/UiDrawList.h"

namespace engine {

namespace {

// The background when the scene has no usable main camera and no sky is drawn.
const glm::vec3 kNoCameraColor{0.07f, 0.08f, 0.10f};

// Decodes a colour with gamma 2.2, so 0.5 becomes about 0.218. Negative channels are raised to
// zero first because pow is undefined for a negative base.
glm::vec3 ToLinear(const glm::vec3& c) { return glm::pow(glm::max(c, glm::vec3(0.0f)), glm::vec3(2.2f)); }

// Init describes this struct to GL by byte offsets, 0 for the position and 12 for the uv, so
// fields cannot be moved or retyped here alone.
struct TextVertex {
  glm::vec3 position;
  glm::vec2 uv;
};

// The colour is read at byte 12, right after the three floats of the position; Init has to change
// along with this struct.
struct LineVertex {
  glm::vec3 position;
  glm::vec4 color;
};

// One particle as the shader's instance attributes: the world centre in xyz with the size in w,
// then the colour at byte 16. DrawParticles fills it afresh for each system.
struct ParticleInstance {
  glm::vec4 centerSize;
  glm::vec4 color;
};

}  // namespace

// Owns the GL objects of one uploaded mesh. The destructor calls GL, so a mesh has to be erased
// while the context is still open. lastUsed is the frame in which MeshFor last returned it, and
// Render drops meshes by that age. The bounds are in the mesh's own space, before the model
// matrix.
struct GlRenderer::GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  int64_t lastUsed = 0;
  uint32_t id = 0;  // upload order: sorts draws the same way each frame and each run
  glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
  ~GpuMesh() {
    if (ibo) glDeleteBuffers(1, &ibo);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
  }
};

// The offscreen buffers of one picture size; a zero name means the object was not made. The world
// is drawn into the msaa pair when there is one and resolved into sceneTex, else straight into
// sceneFbo. The post pass reads sceneTex and writes finalTex. Width 0 marks the whole set as
// released, which makes EnsureTargets build it again.
struct GlRenderer::Targets {
  int width = 0, height = 0;            // the picture's
  int worldWidth = 0, worldHeight = 0;  // the world's, at most those
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  GLuint sceneFbo = 0, sceneTex = 0, sceneDepth = 0;
  GLuint finalFbo = 0, finalTex = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
};

// What one drawn copy of a mesh needs beyond the mesh: where it is, its colour and its surface.
// The layout is that of the lit program's instance attributes (locations 2 to 11).
struct GlRenderer::Instance {
  glm::mat4 model;
  glm::vec3 normalMatrix[3];
  glm::vec4 color;
  glm::vec3 emissive;
  glm::vec3 surface;  // smoothness, pattern scale, pattern strength
};

// The lit program's uniforms, looked up once.
struct GlRenderer::LitUniforms {
  int viewProj, cameraPos, sunDir, sunColor, skyAmbient, groundAmbient, shadows, shadowStrength, lightViewProj,
      shadowTexel, shadowNormalOffset, shadowFade, shadowMap, fog, fogColor, fogRange;
  int pattern, patternSpace, noiseOffset;
  // Needs a program that is already linked. A uniform the shader does not use gets location -1,
  // and setting it does nothing.
  explicit LitUniforms(GlProgram& p)
      : viewProj(p.Location("uViewProj")),
        cameraPos(p.Location("uCameraPos")),
        sunDir(p.Location("uSunDir")),
        sunColor(p.Location("uSunColor")),
        skyAmbient(p.Location("uSkyAmbient")),
        groundAmbient(p.Location("uGroundAmbient")),
        shadows(p.Location("uShadows")),
        shadowStrength(p.Location("uShadowStrength")),
        lightViewProj(p.Location("uLightViewProj")),
        shadowTexel(p.Location("uShadowTexel")),
        shadowNormalOffset(p.Location("uShadowNormalOffset")),
        shadowFade(p.Location("uShadowFade")),
        shadowMap(p.Location("uShadowMap")),
        fog(p.Location("uFog")),
        fogColor(p.Location("uFogColor")),
        fogRange(p.Location("uFogRange")),
        pattern(p.Location("uPattern")),
        patternSpace(p.Location("uPatternSpace")),
        noiseOffset(p.Location("uNoiseOffset")) {}
};

namespace {

// The planes of a view-projection's clipping volume (GL clip space, depth -1 to 1), each
// (normal, distance) with the inside where dot(normal, p) + distance >= 0.
struct Frustum {
  glm::vec4 planes[6];
  explicit Frustum(const glm::mat4& m) {
    // glm stores columns, so m[c][r] picks out row r. A point is inside when its clip x, y and z
    // each lie between -w and w, which turns into the sums and differences of rows below: x >= -w
    // is the same as dot(r3 + r0, p) >= 0.
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]),
        r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
  }
  // Whether a box (world centre and half extents along the world axes) may show.
  bool MayShow(const glm::vec3& center, const glm::vec3& half) const {
    for (const glm::vec4& p : planes) {
      const glm::vec3 n(p);
      // Tests the corner of the box farthest along the plane's normal: if even that is outside,
      // the whole box is. With normal (1,0,0), distance 5 and half extent 2, a centre at x = -6
      // gives 1 and stays, one at x = -8 gives -1 and is dropped. Only the sign counts, so the
      // planes need no normalising. A box near an edge of the volume may pass though it is out of
      // view, which costs a draw but loses nothing.
      if (glm::dot(n, center) + p.w + glm::dot(glm::abs(n), half) < 0.0f) return false;
    }
    return true;
  }
};

}  // namespace

// What one Render call collects for its passes, dropped when the call ends. casters points into
// opaque and hiddenCasters, and the batches of DrawWorld point into opaque and transparent, so
// once those pointers are taken the vectors must not grow or be sorted again.
struct GlRenderer::FrameData {
  struct Item {
    const MeshRenderer* renderer;
    GpuMesh* mesh;
    glm::mat4 model;
    float distance;
    glm::vec3 center, half;  // world bounds
    size_t order;            // in the scene
    int pattern;             // 0 none, 1 checker, 2 grid, 3 swirl
    bool mirrored;           // turns the winding around
    bool alone;              // drawn by itself: its pattern follows the object or scrolls on its own

    // Whether the two may be one instanced draw: the same mesh, drawn the same way.
    bool SameLook(const Item& o) const {
      // A lone item never joins a run: its pattern space and noise offset are uniforms, set once
      // per draw, so the instances of one draw cannot differ in them.
      if (alone || o.alone || mesh != o.mesh || mirrored != o.mirrored || pattern != o.pattern) return false;
      return renderer->doubleSided == o.renderer->doubleSided && renderer->receiveShadows == o.renderer->receiveShadows;
    }
    // Its instance attributes; the shadow map needs only the pose.
    Instance ToInstance(bool shading) const {
      // Zero-filled, so that the shadow pass, which uploads the same layout, has defined values in
      // the fields it leaves out.
      Instance in{};
      in.model = model;
      if (!shading) return in;
      // The inverse transpose keeps normals perpendicular to their surface under uneven scale.
      // Stretching x by 2 must shrink a normal's x by half; the model matrix itself would double
      // it.
      const glm::mat3 normal = glm::mat3(glm::transpose(glm::inverse(model)));
      for (int c = 0; c < 3; ++c) in.normalMatrix[c] = normal[c];
      const Material* material = renderer->drawnMaterial();
      in.color = material ? renderer->color * material->GetColor("_BaseColor") : renderer->color;
      in.emissive = renderer->emissive;
      in.surface = {math::Clamp01(renderer->smoothness), renderer->patternScale,
                    math::Clamp01(renderer->patternStrength)};
      return in;
    }
  };
  // Draws of consecutive instances that share a mesh and its look.
  struct Batch {
    const Item* item;  // the first; the others differ only in pose and colour
    // A range in the instance buffer that DrawWorld uploads, not in the opaque or transparent
    // list.
    size_t first, count;
  };
  int width = 0, height = 0;
  Camera* camera = nullptr;
  glm::mat4 view{1.0f}, proj{1.0f}, viewProj{1.0f};
  glm::vec3 camPos{0.0f}, camRight{1, 0, 0}, camUp{0, 1, 0}, camForward{0, 0, 1};
  std::vector<Item> opaque, transparent;  // in the camera's view
  std::vector<const Item*> casters;       // solid, casting shadows, in the sun's view or not
  std::vector<Item> hiddenCasters;        // casters out of the camera's view
  std::vector<ParticleSystem*> particles;
  std::vector<TextMesh3D*> texts;
  Light* sun = nullptr;
  const RenderSettings* settings = &RenderSettings::Defaults();
  bool shadows = false;
  glm::mat4 lightViewProj{1.0f};
  float shadowTexelWorld = 0.05f;
  PostLook look;
};

#if defined(RETRO_SANITIZED)
namespace {
// The GL driver is unloaded when the window closes, before the leak check runs, and what it
// keeps for the life of the process then shows up under an unknown module. Pinning the loaded
// drivers keeps their names, so the suppressions below can say whose allocations those are.
void PinGlDrivers() {
  // The callback runs for every module loaded in the process, and returning 0 lets the walk go on.
  // RTLD_NOLOAD keeps dlopen from loading anything new, and RTLD_NODELETE is what holds the module
  // in memory after its last dlclose.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* name = info->dlpi_name;
        if (name && (std::strstr(name, "/dri/") || std::strstr(name, "libgallium") || std::strstr(name, "libLLVM")))
          dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}
}  // namespace
#endif

// Returns a renderer that is ready to draw, or null when Init fails, in which case Init has passed
// the error string on to the step that went wrong.
std::unique_ptr<GlRenderer> GlRenderer::Create(const Options& options, std::string* error) {
#if defined(RETRO_SANITIZED)
  // Allocations the display libraries (D-Bus, X, the GL driver) make while the window opens
  // live as long as the process; they are not ours to report.
  __lsan_disable();
#endif
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  bool ok = r->Init(options, error);
#if defined(RETRO_SANITIZED)
  // Done before looking at ok, while the window is still open and its driver loaded; the leak
  // check is switched back on for both outcomes.
  PinGlDrivers();
  __lsan_enable();
#endif
  if (!ok) return nullptr;
  return r;
}

// Sets up in dependency order: the window brings the GL context, the limits read from it bound the
// quality settings, then come programs, vertex arrays, textures and finally the targets, which
// need the sample count, shadow size and world scale to be settled.
bool GlRenderer::Init(const Options& options, std::string* error) {
  Window::Options wo;
  wo.fullscreen = options.fullscreen;
  wo.title = options.title;
  wo.width = options.width;
  wo.height = options.height;
  wo.vsync = options.vsync;
  window_ = Window::Open(wo, error);
  if (!window_) return false;

  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  Log::Info(std::string("renderer: ") + (renderer ? renderer : "?") + ", " + (version ? version : "?"));

  GLint maxSamples = 1, maxTexture = 2048;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  maxSamples_ = std::max(1, static_cast<int>(maxSamples));
  maxTexture_ = std::max(256, static_cast<int>(maxTexture));
  // The player's quality setting is followed later on only if the caller fixed neither number. If
  // one of the two is given, the other is taken from the quality chosen now and both stay as they
  // are.
  followQuality_ = options.samples <= 0 && options.shadowMapSize <= 0;
  const GraphicsQuality::Settings quality =
      GraphicsQuality::SettingsOf(GraphicsQuality::Chosen(window_->pixelWidth(), window_->pixelHeight()));
  // With no samples option, a quality that asks for 8 on a driver that allows 4 ends at 4; 1 means
  // no multisampling.
  samples_ = std::clamp(options.samples > 0 ? options.samples : quality.multisampling, 1, maxSamples_);
  shadowSize_ = std::clamp(options.shadowMapSize > 0 ? options.shadowMapSize : quality.shadowMapSize, 256, maxTexture_);

  struct ProgramSpec {
    std::unique_ptr<GlProgram>* slot;
    const char* name;
    const char* vs;
    const char* fs;
  };
  const ProgramSpec specs[] = {
      {&lit_, "lit", glshaders::kLitVertex, glshaders::kLitFragment},
      {&depth_, "depth", glshaders::kDepthVertex, glshaders::kDepthFragment},
      {&sky_, "sky", glshaders::kSkyVertex, glshaders::kSkyFragment},
      {&particle_, "particle", glshaders::kParticleVertex, glshaders::kParticleFragment},
      {&text3d_, "text3d", glshaders::kText3DVertex, glshaders::kText3DFragment},
      {&line_, "line", glshaders::kLineVertex, glshaders::kLineFragment},
      {&post_, "post", glshaders::kPostVertex, glshaders::kPostFragment},
      {&ui_, "ui", glshaders::kUiVertex, glshaders::kUiFragment},
  };
  // The first program that does not build ends the setup, with its name and the driver's log in
  // error.
  for (const ProgramSpec& s : specs) {
    *s.slot = std::make_unique<GlProgram>();
    if (!(*s.slot)->Build(s.name, s.vs, s.fs, error)) return false;
  }
  litUniforms_ = std::make_unique<LitUniforms>(*lit_);
  // Made before any mesh is uploaded, since Upload points each mesh's instance attributes at this
  // buffer.
  glGenBuffers(1, &instanceVbo_);

  // A vertex array with no attributes, for the sky and post passes, which draw three vertices
  // without any vertex buffer.
  glGenVertexArrays(1, &emptyVao_);

  // Particles: a unit quad as a strip plus per-instance centre, size and colour.
  const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
  // A vertex array remembers which buffer was bound when each attribute pointer was set. So
  // quadVbo_ must be bound for attribute 0 and particleInstances_ for 1 and 2. Later glBufferData
  // calls refill the same buffer and leave these pointers valid.
  glGenVertexArrays(1, &particleVao_);
  glBindVertexArray(particleVao_);
  glGenBuffers(1, &quadVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glGenBuffers(1, &particleInstances_);
  glBindBuffer(GL_ARRAY_BUFFER, particleInstances_);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), reinterpret_cast<void*>(0));
  // Divisor 1 moves on once per instance, so the four corners of a quad share one centre, size and
  // colour.
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), reinterpret_cast<void*>(16));
  glVertexAttribDivisor(2, 1);

  glGenVertexArrays(1, &textVao_);
  glBindVertexArray(textVao_);
  glGenBuffers(1, &textVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, textVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TextVertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(TextVertex), reinterpret_cast<void*>(12));

  glGenVertexArrays(1, &lineVao_);
  glBindVertexArray(lineVao_);
  glGenBuffers(1, &lineVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(12));

  glGenVertexArrays(1, &uiVao_);
  glBindVertexArray(uiVao_);
  glGenBuffers(1, &uiVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  struct Attr {
    GLint size;
    size_t offset;
  };
  // The index in this table is the attribute location, so the order has to match the inputs of the
  // ui vertex shader. Taking offsets with offsetof lets fields of UiVertex move without a change
  // here.
  const Attr attrs[] = {{2, offsetof(UiVertex, position)}, {2, offsetof(UiVertex, local)},
                        {2, offsetof(UiVertex, halfSize)}, {4, offsetof(UiVertex, color)},
                        {4, offsetof(UiVertex, color2)},   {4, offsetof(UiVertex, params)},
                        {2, offsetof(UiVertex, uv)},       {2, offsetof(UiVertex, extra)}};
  for (GLuint i = 0; i < 8; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, attrs[i].size, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(attrs[i].offset));
  }
  glBindVertexArray(0);

  // A single texel at full value, bound by DrawCanvas in place of a font atlas that has not been
  // uploaded.
  const uint8_t white = 255;
  glGenTextures(1, &whiteTex_);
  glBindTexture(GL_TEXTURE_2D, whiteTex_);
  // Rows are taken to start at multiples of four bytes by default; one-byte texels need an
  // alignment of 1.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
  // The default minifying filter wants mipmaps, and without them the texture would be incomplete
  // and sample as black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Names only; the images come with the first UploadFontAtlas of each style, index 0 regular and
  // 1 bold.
  glGenTextures(2, fontTex_);

  // From here on laying out text also makes the distance fields, so text laid out in a pass is in
  // the atlas before that pass uploads it.
  Font::SetBakingEnabled(true);
  ui_list_ = std::make_unique<UiDrawList>();
  targets_ = std::make_unique<Targets>();
  // Quality first: it may change the sample count, shadow size and world scale that EnsureTargets
  // builds with.
  FollowQuality(window_->pixelWidth(), window_->pixelHeight());
  EnsureTargets(window_->pixelWidth(), window_->pixelHeight());
  // GL keeps an error until it is asked for, so this one check catches a failure in the calls
  // above it, whichever it was.
  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "GL error 0x%04x while setting up the renderer", err);
    if (error) *error = buf;
    return false;
  }
  return true;
}

GlRenderer::~GlRenderer() {
  // Without a window there was never a context, and so no GL object to delete.
  if (!window_) return;
  // The mesh destructors call GL, so they run here rather than with the members, which would be
  // after the window is gone.
  meshes_.clear();
  ReleaseTargets();
  GLuint buffers[] = {quadVbo_, particleInstances_, textVbo_, lineVbo_, uiVbo_, instanceVbo_};
  glDeleteBuffers(6, buffers);
  GLuint vaos[] = {emptyVao_, particleVao_, textVao_, lineVao_, uiVao_};
  glDeleteVertexArrays(5, vaos);
  glDeleteTextures(2, fontTex_);
  glDeleteTextures(1, &whiteTex_);
  lit_.reset();
  depth_.reset();
  sky_.reset();
  particle_.reset();
  text3d_.reset();
  line_.reset();
  post_.reset();
  ui_.reset();
  window_.reset();  // the context goes last
}

// Frees the GL objects and resets the sizes to 0, so that the next EnsureTargets cannot take the
// old set for a match. GL skips zero names, so targets that were never made, such as the msaa ones
// at one sample, need no test.
void GlRenderer::ReleaseTargets() {
  Targets& t = *targets_;
  GLuint fbos[] = {t.msaaFbo, t.sceneFbo, t.finalFbo, t.shadowFbo};
  glDeleteFramebuffers(4, fbos);
  GLuint rbs[] = {t.msaaColor, t.msaaDepth, t.sceneDepth};
  glDeleteRenderbuffers(3, rbs);
  GLuint texs[] = {t.sceneTex, t.finalTex, t.shadowTex};
  glDeleteTextures(3, texs);
  t = Targets{};
}

int GlRenderer::worldWidth() const { return targets_->worldWidth; }
int GlRenderer::worldHeight() const { return targets_->worldHeight; }

// Called each frame before EnsureTargets. When the level or the window size has changed, it works
// out the sample count, shadow size and world scale again, and releases the targets only if one of
// those numbers differs. Does nothing when the options fixed the numbers.
void GlRenderer::FollowQuality(int width, int height) {
  if (!followQuality_) return;
  const GraphicsQuality::Level level = GraphicsQuality::Chosen(width, height);
  // The usual case: same level, same size, nothing to work out.
  if (static_cast<int>(level) == quality_ && width == qualityWidth_ && height == qualityHeight_) return;
  qualityWidth_ = width;
  qualityHeight_ = height;
  const GraphicsQuality::Settings q = GraphicsQuality::SettingsOf(level);
  const int samples = std::clamp(q.multisampling, 1, maxSamples_);
  const int shadow = std::clamp(q.shadowMapSize, 256, maxTexture_);
  const float scale = GraphicsQuality::WorldScale(level, width, height);
  // A resize may leave the level and its numbers as they were. Then there is nothing to release or
  // to log, and EnsureTargets handles the new size by itself.
  if (static_cast<int>(level) == quality_ && samples == samples_ && shadow == shadowSize_ && scale == worldScale_)
    return;
  // On the first call from Init no targets exist yet, so there is nothing to release.
  const bool first = quality_ < 0;
  quality_ = static_cast<int>(level);
  if (samples != samples_ || shadow != shadowSize_ || scale != worldScale_) {
    samples_ = samples;
    shadowSize_ = shadow;
    worldScale_ = scale;
    if (!first) ReleaseTargets();  // made again at this size by EnsureTargets
  }
  char line[160];
  std::snprintf(line, sizeof line, "renderer: graphics quality %s (%dx multisampling, %d shadow map, world at %d%%)",
                GraphicsQuality::Name(level), samples_, shadowSize_, static_cast<int>(std::lround(worldScale_ * 100)));
  Log::Info(line);
}

// Makes the whole set of targets for a picture of this size, or returns at once if it already
// stands. The size is the only thing compared, so whoever changes samples_, shadowSize_ or
// worldScale_ must call ReleaseTargets as FollowQuality does.
void GlRenderer::EnsureTargets(int width, int height) {
  // A window can report a size of zero, which would make incomplete framebuffers.
  width = std::max(1, width);
  height = std::max(1, height);
  Targets& t = *targets_;
  if (t.width == width && t.height == height) return;
  ReleaseTargets();
  t.width = width;
  t.height = height;
  // The world at the quality's share of the picture, scaled up by the screen pass.
  t.worldWidth = std::clamp(static_cast<int>(std::lround(width * worldScale_)), 1, width);
  // At a scale of 0.75 a picture 1080 high gets a world 810 high. The clamp keeps at least one
  // pixel however small the window is.
  t.worldHeight = std::clamp(static_cast<int>(std::lround(height * worldScale_)), 1, height);
  const int worldW = t.worldWidth, worldH = t.worldHeight;

  // Linear filtering smooths the world when it is smaller than the picture, and clamping keeps
  // samples past the border from wrapping to the opposite edge.
  auto colorTexture = [](GLuint& tex, int w, int h) {
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  };

  // The colour and depth buffers must have the same sample count, or the framebuffer is
  // incomplete.
  if (samples_ > 1) {
    glGenFramebuffers(1, &t.msaaFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.msaaFbo);
    glGenRenderbuffers(1, &t.msaaColor);
    glBindRenderbuffer(GL_RENDERBUFFER, t.msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, worldW, worldH);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.msaaColor);
    glGenRenderbuffers(1, &t.msaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.msaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, worldW, worldH);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.msaaDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::Warning("renderer: multisampling is not available; drawing without it");
      // Falls back to drawing straight into sceneFbo: Render looks at msaaFbo and skips the
      // resolve when it is 0. Lowering maxSamples_ as well makes FollowQuality clamp to 1 from now
      // on, so it does not see a difference each time and release the targets for nothing.
      glDeleteFramebuffers(1, &t.msaaFbo);
      GLuint rbs[] = {t.msaaColor, t.msaaDepth};
      glDeleteRenderbuffers(2, rbs);
      t.msaaFbo = t.msaaColor = t.msaaDepth = 0;
      samples_ = maxSamples_ = 1;
    }
  }

  // Made with or without multisampling: it is the target of the resolve in one case and of the
  // world itself in the other. The depth buffer serves the second case.
  glGenFramebuffers(1, &t.sceneFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.sceneFbo);
  colorTexture(t.sceneTex, worldW, worldH);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.sceneTex, 0);
  glGenRenderbuffers(1, &t.sceneDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.sceneDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, worldW, worldH);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.sceneDepth);

  // No depth buffer here, as the post and canvas passes draw with the depth test off.
  glGenFramebuffers(1, &t.finalFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.finalFbo);
  colorTexture(t.finalTex, width, height);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.finalTex, 0);

  glGenFramebuffers(1, &t.shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.shadowFbo);
  glGenTextures(1, &t.shadowTex);
  glBindTexture(GL_TEXTURE_2D, t.shadowTex);
  // The shadow map is square and its size is that of the quality, whatever the size of the window.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With comparison on, a lookup returns how far the reference depth passes LEQUAL against the map
  // rather than the stored depth; with the linear filter above the driver may blend neighbouring
  // results, which softens the edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.shadowTex, 0);
  // A framebuffer with depth alone: colour writes and reads are switched off to match.
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The new final texture holds nothing yet, so ReadPixels refuses until Render has filled it.
  hasPicture_ = false;
}

// Copies a mesh into GL buffers and records its attributes in a vertex array. There must be a
// normal for every position. The caller takes ownership of the pointer; MeshFor puts it into
// meshes_ straight away.
GlRenderer::GpuMesh* GlRenderer::Upload(const MeshData& data) {
  auto m = std::make_unique<GpuMesh>();
  std::vector<float> interleaved;
  interleaved.reserve(data.positions.size() * 6);
  for (size_t i = 0; i < data.positions.size(); ++i) {
    const glm::vec3& p = data.positions[i];
    const glm::vec3& n = data.normals[i];
    // Six floats a vertex, 24 bytes, with the normal at byte 12; the two attribute pointers below
    // rely on this.
    interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
  }
  glGenVertexArrays(1, &m->vao);
  glBindVertexArray(m->vao);
  glGenBuffers(1, &m->vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m->vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  glGenBuffers(1, &m->ibo);
  // The index buffer binding is part of the vertex array's state, so binding it while m->vao is
  // bound is enough for every later draw.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  m->indexCount = static_cast<GLsizei>(data.indices.size());
  // The id follows the order of upload and is the sort key for solid meshes and casters. Sorting
  // by pointer would change the order from run to run.
  m->id = nextMeshId_++;
  m->boundsMin = data.boundsMin;
  m->boundsMax = data.boundsMax;
  // The instance attributes, pointed at the instance buffer by each draw.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // Locations 0 and 1 are the vertex's own, 2 to 11 step once per instance. Enabling and divisor
  // stay with the vertex array; the pointers are set again for each draw by BindInstances.
  for (GLuint a = 2; a <= 11; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  BindInstances(0);
  glBindVertexArray(0);
  return m.release();
}

namespace {

// The scale that draws a shape of `size` with the shape's mesh of unit size, or zero when the
// shape has a mesh of its own (a capsule's caps keep their roundness whatever its height; a shape
// flat along an axis cannot be scaled back out of it).
glm::vec3 UnitScale(const std::string& shape, const glm::vec3& size) {
  // Stays zero for a shape not named below, which the caller reads as a mesh of its own. A box of
  // 2 by 3 by 4 gives (2, 3, 4) on the unit box. A sphere takes its diameter from x alone, a
  // cylinder its width from x and its height from y.
  glm::vec3 scale(0.0f);
  if (shape == "box" || shape == "wedge" || shape == "ramp")
    scale = size;
  else if (shape == "sphere")
    scale = glm::vec3(size.x);
  else if (shape == "cylinder")
    scale = {size.x, size.y, size.x};
  else if (shape == "plane")
    scale = {size.x, 1.0f, size.z};
  // One axis at or under 0.0001 turns the whole result to zero, so a caller can test any single
  // component.
  return glm::all(glm::greaterThan(scale, glm::vec3(1e-4f))) ? scale : glm::vec3(0.0f);
}

}  // namespace

// Finds or makes the GL mesh for a renderer, and gives in scale what the model matrix must be
// multiplied by. The renderer's own cache is tried first, then meshes_ by key, and last the mesh
// is built and uploaded. Null means there is nothing to draw: no triangles, or an index out of
// range. scale is set only when a mesh is returned.
GlRenderer::GpuMesh* GlRenderer::MeshFor(const MeshRenderer& r, glm::vec3& scale) {
  MeshRenderer::GpuMeshCache& cache = r.gpuMeshCache();
  // The cached pointer may be used only while no mesh has been erased since it was stored, which
  // the generation tells; a dangling pointer would otherwise pass the other tests. Version, size
  // and shape catch changes made to the renderer itself.
  if (cache.mesh && cache.owner == this && cache.generation == meshGeneration_ && cache.version == r.meshVersion() &&
      cache.size == r.size && cache.shape == r.mesh) {
    auto* mesh = static_cast<GpuMesh*>(cache.mesh);
    // Marked here, before Gather tests the view, so a mesh that is out of sight does not age and
    // get erased.
    mesh->lastUsed = frameIndex_;
    scale = cache.scale;
    return mesh;
  }
  // Cleared first, so that the early null returns below leave no old mesh in the cache.
  cache.mesh = nullptr;
  std::string key;
  const glm::vec3 unit = r.mesh == "mesh" ? glm::vec3(0.0f) : UnitScale(r.mesh, r.size);
  const bool scaled = unit.x > 0.0f;
  // A scaled shape is built at size 1, so boxes of 2 by 3 by 4 and of 5 by 1 by 1 both get the key
  // box:1,1,1, share one mesh and can go into the same instanced draw.
  const glm::vec3 size = scaled ? glm::vec3(1.0f) : r.size;
  if (r.mesh == "mesh") {
    if (r.triangles.empty()) return nullptr;
    // The version is part of the key, so an edited mesh is uploaded under a new key and the old
    // upload goes once it has been unused long enough.
    key = "mesh#" + std::to_string(r.InstanceId()) + "@" + std::to_string(r.meshVersion());
  } else {
    char buf[128];
    // Sizes that agree to four significant digits share a key. A ramp is stored as a wedge, so the
    // two names share one mesh.
    std::snprintf(buf, sizeof buf, "%s:%.4g,%.4g,%.4g", r.mesh == "ramp" ? "wedge" : r.mesh.c_str(), size.x, size.y,
                  size.z);
    key = buf;
  }
  auto it = meshes_.find(key);
  if (it == meshes_.end()) {
    MeshData data;
    if (r.mesh == "mesh") {
      // Checked before anything is built: one index outside the vertices rejects the whole mesh.
      for (int i : r.triangles)
        if (i < 0 || static_cast<size_t>(i) >= r.vertices.size()) return nullptr;
      data = PrimitiveMesh::FromTriangles(r.vertices, r.triangles);
    } else {
      data = PrimitiveMesh::Build(r.mesh, size);
    }
    it = meshes_.emplace(key, std::unique_ptr<GpuMesh>(Upload(data))).first;
  }
  it->second->lastUsed = frameIndex_;
  scale = scaled ? unit : glm::vec3(1.0f);
  // The generation stored is the current one; the next erase in Render makes this entry stale
  // along with those of the other renderers, which then look their key up again.
  cache = {this, meshGeneration_, it->second.get(), r.mesh, r.size, r.meshVersion(), scale};
  return it->second.get();
}

// Points the instance attributes of the bound vertex array at the instance numbered first. GLES
// 3.0 draws have no base instance, so a run that starts in the middle of the buffer needs its
// offset in the pointers. The mesh's vertex array must be bound before the call.
void GlRenderer::BindInstances(size_t first) {
  // 64 bytes of model matrix, 36 of normal matrix, 16 of colour, 12 of emissive and 12 of surface
  // make 140. For first = 3 the base is 420, and the colour, 100 bytes in, is read from byte 520.
  static_assert(sizeof(Instance) == 140, "the instance attributes assume a packed layout");
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const size_t base = first * sizeof(Instance);
  // A matrix takes one location per column: 2 to 5 for the model and 6 to 8 for the normal matrix.
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, model) + c * sizeof(glm::vec4)));
  for (GLuint c = 0; c < 3; ++c)
    glVertexAttribPointer(6 + c, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, normalMatrix) + c * sizeof(glm::vec3)));
  glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        reinterpret_cast<void*>(base + offsetof(Instance, color)));
  glVertexAttribPointer(10, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        reinterpret_cast<void*>(base + offsetof(Instance, emissive)));
  glVertexAttribPointer(11, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        reinterpret_cast<void*>(base + offsetof(Instance, surface)));
}

// Replaces the whole content of the instance buffer, so a pass must finish its draws before
// another pass uploads. An empty list still gets room for one instance, so the store never has
// size zero.
void GlRenderer::UploadInstances(const std::vector<Instance>& instances) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // A fresh store each pass: the driver need not wait for the draws still reading the last one.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<size_t>(1, instances.size()) * sizeof(Instance)),
               instances.empty() ? nullptr : instances.data(), GL_STREAM_DRAW);
}

// Brings the texture of one font up to the atlas's version. Call it after the text has been laid
// out, because layout can add glyphs. A null font is skipped and its version stays at 0.
void GlRenderer::UploadFontAtlas(int index, Font* font) {
  if (!font || fontVersion_[index] == font->atlasVersion()) return;
  glBindTexture(GL_TEXTURE_2D, fontTex_[index]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Version 0 means never uploaded, as an atlas starts at version 1. The first upload allocates
  // the texture; later ones overwrite it in place and so depend on the atlas keeping its size.
  if (fontVersion_[index] == 0) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font->atlasSize(), font->atlasSize(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font->atlasPixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, font->atlasSize(), font->atlasSize(), GL_RED, GL_UNSIGNED_BYTE,
                    font->atlasPixels().data());
  }
  fontVersion_[index] = font->atlasVersion();
}

// Window events are handled here, ahead of the frame's drawing, and also while the window is
// minimised and Render returns early.
void GlRenderer::BeginFrame() { window_->PollEvents(); }

void GlRenderer::EndFrame() {
  // A minimised game draws nothing; do not spin the processor while it waits.
  // Nothing may wait in the browser: a hidden page gets no animation frames anyway.
  if (window_->minimized() && !Platform::kBrowser) SDL_Delay(15);
}

// ---- gathering ----

void GlRenderer::Gather(Scene& scene, FrameData& f) {
  // Each kind comes from the scene's index of it, in scene order.
  auto drawable = [](const Component* c) {
    // Objects can be marked destroyed and still be in the index, so that is tested for the
    // component and its object, along with both being active.
    return c->enabled() && !c->destroyed() && !c->object().destroyed() && c->object().activeInHierarchy();
  };
  // Uses f.viewProj, so Render fills in the camera's matrices before it calls Gather.
  const Frustum view(f.viewProj);
  size_t order = 0;
  for (Component* c : scene.ComponentsOfType<MeshRenderer>()) {
    auto* mr = static_cast<MeshRenderer*>(c);
    // Tested before MeshFor, so a fully transparent mesh is neither uploaded nor kept from ageing
    // out.
    if (!drawable(c) || mr->color.a <= 0.0f) continue;
    glm::vec3 scale;
    GpuMesh* mesh = MeshFor(*mr, scale);
    if (!mesh) continue;
    glm::mat4 model = mr->transform().localToWorldMatrix() * glm::translate(glm::mat4(1.0f), mr->center);
    // The scale goes on the right, so it acts on the unit mesh before the centre offset is added;
    // the offset is not stretched by the size.
    if (scale != glm::vec3(1.0f)) model = model * glm::scale(glm::mat4(1.0f), scale);
    const glm::vec3 localCenter = (mesh->boundsMin + mesh->boundsMax) * 0.5f;
    const glm::vec3 localHalf = (mesh->boundsMax - mesh->boundsMin) * 0.5f;
    const glm::mat3 m3(model);
    FrameData::Item item;
    item.renderer = mr;
    item.mesh = mesh;
    item.model = model;
    item.distance = glm::length(glm::vec3(model[3]) - f.camPos);
    item.center = glm::vec3(model * glm::vec4(localCenter, 1.0f));
    // The world box around the turned local box: each world axis adds up the absolute share of
    // every local axis. A cube of half extent 1 turned 45 degrees about y gets 0.707 + 0.707 =
    // 1.414 in x and z, and stays 1 in y.
    item.half = glm::abs(m3[0]) * localHalf.x + glm::abs(m3[1]) * localHalf.y + glm::abs(m3[2]) * localHalf.z;
    item.order = order++;
    item.pattern = mr->pattern == "checker" ? 1 : mr->pattern == "grid" ? 2 : mr->pattern == "swirl" ? 3 : 0;
    // A negative determinant means an odd number of mirrored axes, which reverses the winding of
    // the triangles as seen; DrawWorld swaps the front face for these.
    item.mirrored = glm::determinant(m3) < 0;
    item.alone = item.pattern == 3 || (item.pattern != 0 && mr->patternSpace == "object");
    // The swirl scrolls with time whether or not it is in view this frame.
    if (item.pattern == 3) mr->AdvanceNoise(Time::deltaTime());
    // An alpha of 0.999 or more counts as solid, which leaves room for rounding. See-through
    // meshes cast no shadow and are drawn after the sky.
    const bool transparent = mr->color.a < 0.999f;
    if (view.MayShow(item.center, item.half)) {
      (transparent ? f.transparent : f.opaque).push_back(item);
      ++stats_.meshesDrawn;
    } else {
      ++stats_.meshesCulled;
      // A solid mesh behind the camera can still throw its shadow into view, so it is kept for the
      // shadow pass.
      if (!transparent && mr->castShadows) f.hiddenCasters.push_back(item);
    }
  }
  for (Component* c : scene.ComponentsOfType<ParticleSystem>()) {
    auto* ps = static_cast<ParticleSystem*>(c);
    if (drawable(c) && ps->particleCount() > 0) f.particles.push_back(ps);
  }
  for (Component* c : scene.ComponentsOfType<TextMesh3D>()) {
    auto* tm = static_cast<TextMesh3D*>(c);
    if (drawable(c) && !tm->text.empty() && tm->color.a > 0) f.texts.push_back(tm);
  }
  for (Component* c : scene.ComponentsOfType<Light>())
    if (drawable(c)) {
      // The first drawable light in scene order is the sun; further lights have no effect on the
      // picture.
      f.sun = static_cast<Light*>(c);
      break;
    }
  for (Component* c : scene.ComponentsOfType<RenderSettings>())
    if (drawable(c)) {
      // Here too the first drawable one wins; without one the defaults set in FrameData stay.
      f.settings = static_cast<RenderSettings*>(c);
      break;
    }
  f.look = PostProcessVolume::Blend(scene.FindObjectsOfType<PostProcessVolume>());
  // Far to near, since blending is right only over what already lies behind. The distance is
  // measured to the pivot, not to the nearest surface.
  std::sort(f.transparent.begin(), f.transparent.end(),
            [](const FrameData::Item& a, const FrameData::Item& b) { return a.distance > b.distance; });
  // Solid meshes by their look, so that copies of a mesh that look alike follow one another and
  // are drawn at once, and the state changes least between draws; scene order among equals.
  auto look = [](const FrameData::Item& i) {
    const MeshRenderer& r = *i.renderer;
    // Face culling comes first in the key, so it switches the least. The order in the scene comes
    // last and is unique, so no two keys are equal and the result is the same each frame even
    // though std::sort is not stable.
    return std::make_tuple(r.doubleSided, i.mirrored, i.mesh->id, r.receiveShadows, i.pattern, i.alone, i.order);
  };
  std::sort(f.opaque.begin(), f.opaque.end(),
            [&](const FrameData::Item& a, const FrameData::Item& b) { return look(a) < look(b); });
  // Pointers are taken only now that sorting is done, as a sort would leave them pointing at other
  // items.
  for (const FrameData::Item& item : f.opaque)
    if (item.renderer->castShadows) f.casters.push_back(&item);
  for (const FrameData::Item& item : f.hiddenCasters) f.casters.push_back(&item);
}

// ---- passes ----

void GlRenderer::DrawShadows(FrameData& f) {
  // Stays false on the early return below, and DrawWorld then lights everything without the map.
  f.shadows = false;
  if (!f.sun || !f.sun->shadows || f.sun->shadowStrength <= 0 || f.sun->intensity <= 0) return;
  const float dist = std::min(f.settings->shadowDistance, f.camera->farClip);
  float aspect = static_cast<float>(f.width) / static_cast<float>(f.height);
  float tanY = std::tan(glm::radians(f.camera->fieldOfView) * 0.5f);
  float tanX = tanY * aspect;
  // The sphere around the slice of the view that gets shadows: its size does not change as the
  // camera turns, so shadow edges do not crawl.
  float k = tanX * tanX + tanY * tanY;
  // Finds the point on the view axis equally far from the camera and the far corners of the slice,
  // held to at most dist. With k = 0.5 and dist = 40 it lies at 40 * 1.5 / 2 = 30, and the radius
  // to the corners is sqrt(10 * 10 + 1600 * 0.5) = 30 as well.
  float along = std::min(dist, dist * (1 + k) * 0.5f);
  glm::vec3 center = f.camPos + f.camForward * along;
  float radius = std::sqrt((dist - along) * (dist - along) + dist * dist * k);
  // The sphere must reach back to the camera too, so nothing close to the eye falls outside the
  // map.
  radius = std::max(radius, along);

  glm::vec3 dir = f.sun->direction();
  // A sun close to straight down would be parallel to the y axis, and lookAt cannot build a basis
  // from parallel vectors.
  glm::vec3 up = std::fabs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  glm::mat4 view = glm::lookAtLH(center, center + dir, up);
  const float behind = 80.0f;  // casters between the sun and the sphere still cast
  // The view sits at the sphere's centre, so the near plane is negative: it reaches back towards
  // the sun by the radius plus those 80 units.
  glm::mat4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, -radius - behind, radius);
  // Snap to whole texels of the map.
  glm::mat4 vp = proj * view;
  // Follows the world origin into the map and moves the projection so that it lands on a whole
  // texel. As the camera moves, the map then shifts by whole texels and shadow edges do not
  // shimmer. With a 2048 map, an origin at x = 0.1 is at texel 102.4, so the offset is -0.4 /
  // 1024.
  glm::vec4 origin = vp * glm::vec4(0, 0, 0, 1);
  glm::vec2 texel = glm::vec2(origin) * (shadowSize_ * 0.5f);
  glm::vec2 offset = (glm::round(texel) - texel) / (shadowSize_ * 0.5f);
  proj[3][0] += offset.x;
  proj[3][1] += offset.y;
  f.lightViewProj = proj * view;
  // World size of one texel: a radius of 30 on a 2048 map gives about 0.029. DrawWorld scales its
  // normal offset by it.
  f.shadowTexelWorld = 2 * radius / shadowSize_;

  // Only what lies in the sun's box around that sphere can cast into the map; the depth of a
  // texel is the nearest whatever the order, so casters go by mesh, copies of one mesh at once.
  const Frustum sunView(f.lightViewProj);
  std::vector<const FrameData::Item*> casters;
  casters.reserve(f.casters.size());
  for (const FrameData::Item* item : f.casters)
    if (sunView.MayShow(item->center, item->half)) casters.push_back(item);
  stats_.shadowCasters = static_cast<int>(casters.size());
  stats_.shadowsCulled = static_cast<int>(f.casters.size() - casters.size());
  // By upload id, so copies of a mesh stand next to each other for the loop below; a stable sort
  // keeps the earlier order among them.
  std::stable_sort(casters.begin(), casters.end(),
                   [](const FrameData::Item* a, const FrameData::Item* b) { return a->mesh->id < b->mesh->id; });
  std::vector<Instance> instances;
  instances.reserve(casters.size());
  // Built after the sort, so instance i belongs to caster i and the loop can pass its own index to
  // BindInstances.
  for (const FrameData::Item* item : casters) instances.push_back(item->ToInstance(false));

  glBindFramebuffer(GL_FRAMEBUFFER, targets_->shadowFbo);
  glViewport(0, 0, shadowSize_, shadowSize_);
  // glClear respects the depth mask, which the last frame's later passes left off; without this
  // the old shadows would stay in the map.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Both sides are drawn, so mirrored and double-sided meshes need no special case here.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth away from the sun, more on steep faces, so that a lit surface does not
  // shade itself through rounding.
  glPolygonOffset(1.5f, 3.0f);
  depth_->Use();
  depth_->Set("uLightViewProj", f.lightViewProj);
  UploadInstances(instances);
  for (size_t i = 0; i < casters.size();) {
    // j runs to the end of the copies of one mesh, and the run i to j becomes one instanced draw.
    size_t j = i + 1;
    while (j < casters.size() && casters[j]->mesh == casters[i]->mesh) ++j;
    GpuMesh& mesh = *casters[i]->mesh;
    glBindVertexArray(mesh.vao);
    BindInstances(i);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(j - i));
    ++stats_.drawCalls;
    ++stats_.shadowDraws;
    stats_.triangles += mesh.indexCount / 3 * static_cast<int>(j - i);
    i = j;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  // Set even if no caster was left: the map is then cleared to the far depth, and nothing is in
  // shadow.
  f.shadows = true;
}

void GlRenderer::DrawWorld(FrameData& f) {
  const RenderSettings& s = *f.settings;
  const LitUniforms& u = *litUniforms_;
  // Without a sun the light's colour is black, but the shaders still get a usable direction of
  // length 1.
  glm::vec3 sunDir = f.sun ? f.sun->direction() : glm::normalize(glm::vec3(0.3f, -1.0f, 0.4f));
  glm::vec3 sunColor = f.sun ? ToLinear(f.sun->color) * f.sun->intensity : glm::vec3(0.0f);

  // Runs of solid meshes that look alike, then each see-through mesh on its own, far to near.
  std::vector<FrameData::Batch> batches;
  std::vector<Instance> instances;
  instances.reserve(f.opaque.size() + f.transparent.size());
  for (size_t i = 0; i < f.opaque.size();) {
    size_t j = i + 1;
    while (j < f.opaque.size() && f.opaque[i].SameLook(f.opaque[j])) ++j;
    // The batch starts where the instance list ends right now, so it is recorded before its
    // instances are added. Solid looks A A B and see-through C D give ranges 0 to 1, 2, 3 and 4,
    // with solidBatches at 2.
    batches.push_back({&f.opaque[i], instances.size(), j - i});
    for (size_t k = i; k < j; ++k) instances.push_back(f.opaque[k].ToInstance(true));
    i = j;
  }
  const size_t solidBatches = batches.size();
  for (const FrameData::Item& item : f.transparent) {
    batches.push_back({&item, instances.size(), 1});
    // Both kinds share one upload, so the see-through draws after the sky need no second one.
    instances.push_back(item.ToInstance(true));
  }

  lit_->Use();
  GlProgram::SetAt(u.viewProj, f.viewProj);
  GlProgram::SetAt(u.cameraPos, f.camPos);
  GlProgram::SetAt(u.sunDir, sunDir);
  GlProgram::SetAt(u.sunColor, sunColor);
  GlProgram::SetAt(u.skyAmbient, ToLinear(glm::mix(s.skyHorizonColor, s.skyTopColor, 0.6f)) * s.ambientIntensity);
  // The light from below is taken a fifth weaker than that from the sky.
  GlProgram::SetAt(u.groundAmbient, ToLinear(s.groundColor) * s.ambientIntensity * 0.8f);
  GlProgram::SetAt(u.shadowStrength, f.sun ? f.sun->shadowStrength : 0.0f);
  GlProgram::SetAt(u.lightViewProj, f.lightViewProj);
  GlProgram::SetAt(u.shadowTexel, glm::vec2(1.0f / shadowSize_));
  // A little over one texel in world units, so the offset that keeps surfaces from shading
  // themselves grows and shrinks with the map's resolution.
  GlProgram::SetAt(u.shadowNormalOffset, f.shadowTexelWorld * 1.2f);
  GlProgram::SetAt(u.shadowFade, std::min(s.shadowDistance, f.camera->farClip));
  GlProgram::SetAt(u.shadowMap, 0);
  GlProgram::SetAt(u.fog, s.fog ? 1 : 0);
  GlProgram::SetAt(u.fogColor, ToLinear(s.fogColor));
  GlProgram::SetAt(u.fogRange, glm::vec2(s.fogStart, s.fogEnd));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, targets_->shadowTex);
  UploadInstances(instances);

  // The look of the batch drawn last, so that only what changes is set again.
  struct State {
    // -1 matches no real value, so the first batch sets everything.
    int pattern = -1, shadows = -1, cull = -1, front = -1;
  } state;
  auto drawBatch = [&](const FrameData::Batch& b) {
    const FrameData::Item& item = *b.item;
    const MeshRenderer& r = *item.renderer;
    if (item.pattern != state.pattern) GlProgram::SetAt(u.pattern, state.pattern = item.pattern);
    // Set for each patterned batch, unlike the values kept in state, because two objects with the
    // same pattern may still need another offset or space.
    if (item.pattern) {
      if (item.pattern == 3) GlProgram::SetAt(u.noiseOffset, r.noiseOffset());
      glm::mat4 space(1.0f);
      if (r.patternSpace == "object") {
        const Transform& t = r.transform();
        // Undoes the object's position and rotation but not its scale, so the pattern turns with
        // the object and is not stretched along with it.
        space = glm::inverse(glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation()));
      }
      GlProgram::SetAt(u.patternSpace, space);
    }
    const int shadows = f.shadows && r.receiveShadows ? 1 : 0;
    if (shadows != state.shadows) GlProgram::SetAt(u.shadows, state.shadows = shadows);
    // Clockwise is the front for ordinary meshes, the opposite of GL's default; mirrored ones swap
    // it so that culling still removes the far side.
    if (int front = item.mirrored ? 1 : 0; front != state.front) glFrontFace((state.front = front) ? GL_CCW : GL_CW);
    if (int cull = r.doubleSided ? 0 : 1; cull != state.cull) {
      if ((state.cull = cull))
        glEnable(GL_CULL_FACE);
      else
        glDisable(GL_CULL_FACE);
    }
    glBindVertexArray(item.mesh->vao);
    BindInstances(b.first);
    glDrawElementsInstanced(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(b.count));
    ++stats_.drawCalls;
    ++stats_.meshDraws;
    stats_.triangles += item.mesh->indexCount / 3 * static_cast<int>(b.count);
  };

  glEnable(GL_DEPTH_TEST);
  // LEQUAL rather than LESS matters for the sky: at the far plane its depth equals the cleared
  // depth, and LESS would reject it.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glCullFace(GL_BACK);
  for (size_t i = 0; i < solidBatches; ++i) drawBatch(batches[i]);

  // The sky fills what the world left empty, at the far plane.
  glDisable(GL_CULL_FACE);
  // Stays off for the see-through meshes that follow: they are hidden by solid ones but do not
  // hide each other.
  glDepthMask(GL_FALSE);
  sky_->Use();
  sky_->Set("uInvViewProj", glm::inverse(f.viewProj));
  sky_->Set("uCameraPos", f.camPos);
  sky_->Set("uTop", s.skyTopColor);
  sky_->Set("uHorizon", s.skyHorizonColor);
  sky_->Set("uGround", s.groundColor);
  sky_->Set("uSunDir", sunDir);
  // The intensity is capped at 1.5 for the sky, so a sun of intensity 3 lights the world with 3
  // and shows in the sky with 1.5.
  sky_->Set("uSunColor", f.sun ? f.sun->color * std::min(f.sun->intensity, 1.5f) : glm::vec3(0.0f));
  sky_->Set("uSunDisc", s.sunDisc && f.sun ? 1 : 0);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  ++stats_.triangles;

  if (batches.size() > solidBatches) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Uniforms belong to their program, so the lit program still has what the solid batches set,
    // and state remains right for them. Culling is global GL state, which is why it alone is
    // forgotten below.
    lit_->Use();
    state.cull = -1;  // the sky switched culling off
    for (size_t i = solidBatches; i < batches.size(); ++i) drawBatch(batches[i]);
  }
  // Puts the winding and culling back to plain values, so the last batch's look does not carry
  // over to the passes that follow.
  glFrontFace(GL_CW);
  glDisable(GL_CULL_FACE);
}

void GlRenderer::DrawParticles(FrameData& f) {
  if (f.particles.empty()) return;
  // Whole systems go far to near by their position; particles of two systems that overlap are not
  // sorted against each other.
  std::sort(f.particles.begin(), f.particles.end(), [&](ParticleSystem* a, ParticleSystem* b) {
    return glm::length(a->transform().position() - f.camPos) > glm::length(b->transform().position() - f.camPos);
  });
  particle_->Use();
  particle_->Set("uViewProj", f.viewProj);
  particle_->Set("uCamRight", f.camRight);
  particle_->Set("uCamUp", f.camUp);
  glEnable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  // Particles are hidden by the world but write no depth, so they do not cut pieces out of one
  // another.
  glDepthMask(GL_FALSE);
  glBindVertexArray(particleVao_);
  std::vector<ParticleInstance> instances;
  for (ParticleSystem* ps : f.particles) {
    instances.clear();
    const glm::mat4& toWorld = ps->transform().localToWorldMatrix();
    // A quad has one size, so the x scale stands for all axes. World-space particles ignore the
    // object's scale.
    float scale = ps->localSpace() ? ps->transform().lossyScale().x : 1.0f;
    for (const Particle& p : ps->particles()) {
      glm::vec3 pos = ps->localSpace() ? glm::vec3(toWorld * glm::vec4(p.position, 1.0f)) : p.position;
      instances.push_back({glm::vec4(pos, ps->SizeOf(p) * scale), ps->ColorOf(p)});
    }
    bool additive = ps->blend == "additive";
    if (!additive)
      std::sort(instances.begin(), instances.end(), [&](const ParticleInstance& a, const ParticleInstance& b) {
        // Sorted by depth along the view direction. Additive particles skip this, as a sum comes
        // out the same in any order.
        return glm::dot(glm::vec3(a.centerSize) - f.camPos, f.camForward) >
               glm::dot(glm::vec3(b.centerSize) - f.camPos, f.camForward);
      });
    if (additive)
      glBlendFunc(GL_ONE, GL_ONE);
    else
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    particle_->Set("uAdditive", additive ? 1 : 0);
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances_);
    // Each system replaces the buffer's content just before its own draw, so the instances always
    // start at 0.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(ParticleInstance)),
                 instances.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(instances.size()));
    ++stats_.drawCalls;
    stats_.triangles += 2 * static_cast<int>(instances.size());
    stats_.particles += static_cast<int>(instances.size());
  }
}

void GlRenderer::DrawText3D(FrameData& f) {
  if (f.texts.empty()) return;
  // One text's slice of the shared vertex list. Texts are drawn slice by slice because colour,
  // outline, font and depth test differ between them.
  struct Run {
    size_t first, count;
    const TextMesh3D* text;
    int font;
  };
  std::vector<TextVertex> verts;
  std::vector<Run> runs;
  std::sort(f.texts.begin(), f.texts.end(), [&](TextMesh3D* a, TextMesh3D* b) {
    return glm::length(a->transform().position() - f.camPos) > glm::length(b->transform().position() - f.camPos);
  });
  for (TextMesh3D* t : f.texts) {
    int fi = t->bold ? 1 : 0;
    Font* font = Font::Get(t->bold ? Font::Style::Bold : Font::Style::Regular);
    // A font file that cannot be read leaves its texts out; the rest of the frame is drawn as
    // usual.
    if (!font) continue;
    TextLayoutOptions o;
    o.size = t->size;
    o.align = t->hAlign();
    o.lineSpacing = t->lineSpacing;
    TextLayout layout = font->Layout(t->text, o);
    float yOffset = 0;
    TextVAlign v = t->vAlign();
    // yOffset is the height of the block's top above the object's origin, 0 for top alignment. A
    // block 2 high set to Middle runs from y = 1 down to y = -1.
    if (v == TextVAlign::Middle) yOffset = layout.height * 0.5f;
    if (v == TextVAlign::Bottom) yOffset = layout.height;
    const Transform& tr = t->transform();
    glm::mat4 m = tr.localToWorldMatrix();
    if (t->faceCamera) {
      glm::vec3 sc = tr.lossyScale();
      // Swaps the object's rotation for the camera's axes and keeps its position and scale, so the
      // text stands upright and flat to the view.
      m = glm::mat4(1.0f);
      m[0] = glm::vec4(f.camRight * sc.x, 0);
      m[1] = glm::vec4(f.camUp * sc.y, 0);
      m[2] = glm::vec4(f.camForward * sc.z, 0);
      m[3] = glm::vec4(tr.position(), 1);
    }
    Run run{verts.size(), 0, t, fi};
    for (const LaidGlyph& g : layout.glyphs) {
      // Layout space is y down from the block's top; the object's plane is y up.
      glm::vec2 a{g.min.x, yOffset - g.min.y}, b{g.max.x, yOffset - g.max.y};
      // Corners go bottom left, bottom right, top right, top left; the uv list uses the same
      // order, with the larger v at the bottom because the atlas also runs downwards.
      glm::vec3 p[4] = {glm::vec3(m * glm::vec4(a.x, b.y, 0, 1)), glm::vec3(m * glm::vec4(b.x, b.y, 0, 1)),
                        glm::vec3(m * glm::vec4(b.x, a.y, 0, 1)), glm::vec3(m * glm::vec4(a.x, a.y, 0, 1))};
      glm::vec2 uv[4] = {
          {g.uvMin.x, g.uvMax.y}, {g.uvMax.x, g.uvMax.y}, {g.uvMax.x, g.uvMin.y}, {g.uvMin.x, g.uvMin.y}};
      static const int order[6] = {0, 1, 2, 0, 2, 3};
      for (int i : order) verts.push_back({p[i], uv[i]});
    }
    run.count = verts.size() - run.first;
    // A text that lays out no quads is dropped here, so no empty draw is issued.
    if (run.count) runs.push_back(run);
    stats_.textGlyphs += static_cast<int>(layout.glyphs.size());
  }
  if (runs.empty()) return;
  // After the layout loop, which may have added glyphs to either atlas. Uploading earlier would
  // show new characters blank for this frame.
  UploadFontAtlas(0, Font::Get(Font::Style::Regular));
  UploadFontAtlas(1, Font::Get(Font::Style::Bold));
  glBindVertexArray(textVao_);
  glBindBuffer(GL_ARRAY_BUFFER, textVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(TextVertex)), verts.data(),
               GL_STREAM_DRAW);
  text3d_->Use();
  text3d_->Set("uViewProj", f.viewProj);
  text3d_->Set("uAtlas", 0);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  for (const Run& r : runs) {
    // Set for each run, as the previous text may have switched the test off.
    if (r.text->alwaysOnTop)
      glDisable(GL_DEPTH_TEST);
    else
      glEnable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, fontTex_[r.font]);
    text3d_->Set("uColor", r.text->color);
    text3d_->Set("uOutlineColor", r.text->outlineColor);
    // Turns a width in em into the atlas's 0 to 1 scale: 0.05 em is 2.4 px at the bake size, 51.2
    // field values, or 0.2. The limit of 0.12 em is 5.76 px, just inside the 6 px of distance
    // field around a glyph.
    float outline = std::clamp(r.text->outlineWidth, 0.0f, 0.12f) * Font::kBakeSize * Font::kDistanceScale / 255.0f;
    text3d_->Set("uOutline", outline);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(r.count / 3);
  }
  glEnable(GL_DEPTH_TEST);
}

void GlRenderer::DrawDebugLines(FrameData& f) {
  const auto& lines = DebugLines::Lines();
  if (lines.empty()) return;
  std::vector<LineVertex> verts;
  verts.reserve(lines.size() * 2);
  for (const auto& l : lines) {
    // Both ends carry the line's colour, as GL_LINES takes two separate vertices for each line.
    verts.push_back({l.a, l.color});
    verts.push_back({l.b, l.color});
  }
  glBindVertexArray(lineVao_);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(LineVertex)), verts.data(),
               GL_STREAM_DRAW);
  line_->Use();
  line_->Set("uViewProj", f.viewProj);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Lines are hidden by solid meshes in front of them, and write no depth themselves.
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(verts.size()));
  ++stats_.drawCalls;
  stats_.debugLines = static_cast<int>(lines.size());
}

// Draws the world into the final picture with the blended look of the scene's volumes. The target
// is the full picture size while sceneTex may be smaller, so the linear filter does the scaling
// up. It also runs without a camera, on the plain clear colour.
void GlRenderer::DrawPost(FrameData& f) {
  glBindFramebuffer(GL_FRAMEBUFFER, targets_->finalFbo);
  glViewport(0, 0, f.width, f.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  post_->Use();
  const PostLook& l = f.look;
  post_->Set("uScene", 0);
  post_->Set("uResolution", glm::vec2(static_cast<float>(f.width), static_cast<float>(f.height)));
  // A float loses fine steps as it grows, so the time wraps to 0 every 1000 seconds and the
  // animated effects stay smooth in long sessions.
  post_->Set("uTime", static_cast<float>(std::fmod(Time::unscaledTime(), 1000.0)));
  post_->Set("uSaturation", l.saturation);
  post_->Set("uContrast", l.contrast);
  post_->Set("uBrightness", l.brightness);
  post_->Set("uTint", l.tint);
  post_->Set("uVignette", l.vignette);
  post_->Set("uVignetteSoftness", std::clamp(l.vignetteSoftness, 0.01f, 1.0f));
  post_->Set("uVignetteColor", l.vignetteColor);
  post_->Set("uScanlines", l.scanlines);
  post_->Set("uChromatic", l.chromaticAberration);
  post_->Set("uGrain", l.grain);
  post_->Set("uDistortion", l.distortion);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, targets_->sceneTex);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  ++stats_.triangles;
}

// Rebuilds the UI's vertices each frame and draws them over the post pass's result, so grading and
// distortion do not touch the UI. It works from the targets' size and needs no camera.
void GlRenderer::DrawCanvas(Scene* scene) {
  if (!scene) return;
  UiDrawList& list = *ui_list_;
  list.Clear();
  BuildOverlay(*scene, list);
  if (list.vertices.empty()) return;
  // BuildOverlay has laid out the frame's text by now, so the atlases hold the glyphs it uses.
  UploadFontAtlas(0, Font::Get(Font::Style::Regular));
  UploadFontAtlas(1, Font::Get(Font::Style::Bold));
  glBindFramebuffer(GL_FRAMEBUFFER, targets_->finalFbo);
  glViewport(0, 0, targets_->width, targets_->height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Colours arrive multiplied by their alpha, so the source is added as it is; the usual SRC_ALPHA
  // factor would darken soft edges a second time.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  ui_->Use();
  ui_->Set("uScreen", glm::vec2(static_cast<float>(targets_->width), static_cast<float>(targets_->height)));
  ui_->Set("uFontRegular", 0);
  ui_->Set("uFontBold", 1);
  glActiveTexture(GL_TEXTURE0);
  // A font texture that was never uploaded has no image, so the white texel takes its place and
  // the sampler has something complete to read.
  glBindTexture(GL_TEXTURE_2D, fontVersion_[0] ? fontTex_[0] : whiteTex_);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, fontVersion_[1] ? fontTex_[1] : whiteTex_);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)), list.vertices.data(),
               GL_STREAM_DRAW);
  for (const UiBatch& b : list.batches) {
    if (b.count == 0) continue;
    if (b.clip) {
      glEnable(GL_SCISSOR_TEST);
      // Rounded outwards so that partly covered pixels are kept: a clip from 10.3 to 20.6 becomes
      // 10 to 21, 11 pixels wide. The max below turns an inverted rectangle into an empty one, as
      // glScissor raises an error for a negative size.
      GLint x0 = static_cast<GLint>(std::floor(b.clipRect.x)), y0 = static_cast<GLint>(std::floor(b.clipRect.y));
      GLint x1 = static_cast<GLint>(std::ceil(b.clipRect.z)), y1 = static_cast<GLint>(std::ceil(b.clipRect.w));
      glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(b.count / 3);
  }
  // The scissor also limits glClear and glBlitFramebuffer, so leaving it on would crop the copy to
  // the window and the next frame's clears.
  glDisable(GL_SCISSOR_TEST);
  stats_.uiVertices = static_cast<int>(list.vertices.size());
}

// Draws and presents one frame. A null scene, or one without a usable main camera, still gets a
// cleared background and the post pass. A minimised window returns before the frame counter moves,
// so meshes do not age meanwhile.
void GlRenderer::Render(Scene* scene) {
  if (window_->minimized()) return;
  ++frameIndex_;
  stats_ = Stats{};
  const int width = std::max(1, window_->pixelWidth()), height = std::max(1, window_->pixelHeight());
  FollowQuality(width, height);
  EnsureTargets(width, height);
  const int worldW = targets_->worldWidth, worldH = targets_->worldHeight;

  FrameData f;
  f.width = width;
  f.height = height;
  f.camera = scene ? Camera::main() : nullptr;
  // Camera::main may belong to another scene, whose objects are not the ones drawn here.
  if (f.camera && &f.camera->scene() != scene) f.camera = nullptr;
  if (f.camera) {
    const Transform& ct = f.camera->transform();
    f.camPos = ct.position();
    glm::quat q = ct.rotation();
    f.camRight = q * glm::vec3(1, 0, 0);
    f.camUp = q * glm::vec3(0, 1, 0);
    f.camForward = q * glm::vec3(0, 0, 1);
    f.view = f.camera->ViewMatrix();
    // Uses the picture's aspect, not the world's, as rounding can make the smaller world differ by
    // a fraction.
    f.proj = f.camera->ProjectionMatrix(static_cast<float>(width) / static_cast<float>(height));
    f.viewProj = f.proj * f.view;
    Gather(*scene, f);
  } else if (scene) {
    // Gather does this when there is a camera; without one the look still applies to the
    // background.
    f.look = PostProcessVolume::Blend(scene->FindObjectsOfType<PostProcessVolume>());
  }

  if (f.camera) DrawShadows(f);

  GLuint worldFbo = targets_->msaaFbo ? targets_->msaaFbo : targets_->sceneFbo;
  glBindFramebuffer(GL_FRAMEBUFFER, worldFbo);
  glViewport(0, 0, worldW, worldH);
  glm::vec3 clear = f.camera ? f.settings->skyHorizonColor : kNoCameraColor;
  glClearColor(clear.r, clear.g, clear.b, 1.0f);
  // The line and text passes leave depth writes off, and the depth buffer would then not be
  // cleared.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (f.camera) {
    DrawWorld(f);
    DrawParticles(f);
    DrawText3D(f);
    DrawDebugLines(f);
  }
  if (targets_->msaaFbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, targets_->msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targets_->sceneFbo);
    // A multisampled buffer cannot be read as a texture, so it is resolved into sceneTex first.
    // GLES demands equal rectangles and formats for this, which is why both were made at the
    // world's size in RGBA8.
    glBlitFramebuffer(0, 0, worldW, worldH, 0, 0, worldW, worldH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  DrawPost(f);
  DrawCanvas(scene);

  // Show the finished picture; it stays in the final buffer for screenshots.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, targets_->finalFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  window_->Present();
  // From here until EnsureTargets builds new targets, ReadPixels can return this picture.
  hasPicture_ = true;
  ++framesDrawn_;

  // Meshes nobody drew for a while (objects destroyed, sizes changed) are let go.
  if (frameIndex_ % 300 == 0)
    for (auto it = meshes_.begin(); it != meshes_.end();) {
      // Looked at every 300 frames, so a mesh last used in frame 10 survives the check at 300 and
      // goes at 600.
      if (frameIndex_ - it->second->lastUsed > 300) {
        it = meshes_.erase(it);
        // Makes every renderer's cached mesh pointer stale at once, since there is no record of
        // which renderers held the erased one.
        ++meshGeneration_;
      } else {
        ++it;
      }
    }
}

// Copies the last finished picture, canvas included, as RGBA with the top row first. False, with
// the outputs untouched, if nothing has been drawn since the targets were made. It reads the final
// buffer, not the window, whose content is undefined after presenting.
bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
  if (!hasPicture_) return false;
  width = targets_->width;
  height = targets_->height;
  std::vector<uint8_t> raw(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, targets_->finalFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows run bottom up; pictures top down. The picture is opaque whatever the canvas wrote.
  rgba.resize(raw.size());
  const size_t row = static_cast<size_t>(width) * 4;
  // With a height of 3, output row 0 is copied from raw row 2, row 1 from 1 and row 2 from 0.
  for (int y = 0; y < height; ++y)
    std::copy(raw.begin() + static_cast<long>(static_cast<size_t>(height - 1 - y) * row),
              raw.begin() + static_cast<long>(static_cast<size_t>(height - y) * row),
              rgba.begin() + static_cast<long>(static_cast<size_t>(y) * row));
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

}  // namespace engine

#if defined(RETRO_SANITIZED)
// Leaks inside the GL driver (shader variants it caches as it draws) are the driver's.
extern "C" const char* __lsan_default_suppressions() {
  // One pattern per line; a leak is ignored when a function, file or module in its stack matches,
  // which is why PinGlDrivers has to keep the module names known.
  return "leak:/dri/\nleak:libgallium\nleak:libLLVM\nleak:libdbus\n";
}
#endif
