#include "engine/camera/CameraHooks.h"

namespace engine {
namespace {
CameraHooks::ObstacleCast g_cast;
CameraHooks::AnimationStateReader g_state;
}  // namespace

void CameraHooks::SetObstacleCast(ObstacleCast cast) { g_cast = std::move(cast); }
void CameraHooks::SetAnimationStateReader(AnimationStateReader reader) { g_state = std::move(reader); }
const CameraHooks::ObstacleCast& CameraHooks::obstacleCast() { return g_cast; }
const CameraHooks::AnimationStateReader& CameraHooks::animationStateReader() { return g_state; }

}  // namespace engine
