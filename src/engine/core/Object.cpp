/*
 * Objects constructed here take their instance ids from an atomic counter starting at 1.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<int64_t> g_nextInstanceId{1};
}

Object::Object() : instanceId_(g_nextInstanceId++), life_(std::make_shared<char>(0)) {}

Object::~Object() = default;

}  // namespace engine
