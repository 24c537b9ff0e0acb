/*
 * Holds one cast for the whole process, empty until set; calling it while empty throws.
 */
#include "engine/camera/CameraHooks.h"

namespace engine {
namespace {
CameraHooks::ObstacleCast g_cast;
}  // namespace

void CameraHooks::SetObstacleCast(ObstacleCast cast) { g_cast = std::move(cast); }
const CameraHooks::ObstacleCast& CameraHooks::obstacleCast() { return g_cast; }

}  // namespace engine
