// The GLSL ES 3.00 sources of the renderer's programs (see GlShaders.cpp for what each does).
#pragma once

namespace engine::glshaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kText3DVertex;
extern const char* const kText3DFragment;
extern const char* const kLineVertex;
extern const char* const kLineFragment;
extern const char* const kPostVertex;
extern const char* const kPostFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace engine::glshaders
