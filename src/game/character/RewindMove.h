// The character's move as the rewind keeps it. With every sample of the rewind timeline the
// character system records, in a few bytes, what the pose alone does not say: the velocity, the
// active ability and what it holds on to, how long it has been in it, the capsule's shape and the
// animation it shows.
// When a rewind ends, the samples around the cursor are read back into a RewoundMove, the body
// gets its velocity and its capsule back, and the ability that was active then takes its move up
// again from the restored pose
// (ThirdPersonAbility::ResumeAfterRewind).
//
// What one ability keeps of its own move (MoveRecord) is its business: a byte of phase bits, two
// small numbers, and the collider it holds with the point it holds it at.
#pragma once

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

namespace engine {
class Collider;
}

namespace Varnhal::ThirdPersonSystem {

class ThirdPersonAbility;

// What an ability says of its move for one sample.
struct MoveRecord {
  uint8_t phase = 0;                 // bits of the ability's own
  int16_t memo[2] = {0, 0};          // small numbers of the ability's own (a height in centimetres ...)
  engine::Collider* hold = nullptr;  // the ledge, ladder or wall held, if any
  glm::vec3 holdPoint{0.0f};         // where it is held, world space
};

// One sample of the character's move: 64 bytes, the time stamp included. The animation's times
// are kept whole: a move that ends when its animation reaches a point must reach it at the step
// it did.
struct RewindMoveSample {
  double time = 0.0;                    // the timeline's stamp of the sample, as it has it
  float animTime = 0.0f;                // normalized time of the base layer's state (its fraction, for a loop)
  float fadeTime = 0.0f;                // the same of the state it fades out of
  int16_t velocity[3] = {0, 0, 0};      // centimetres per second
  uint16_t moveTime = 0;                // centiseconds in the ability (it saturates)
  int16_t memo[2] = {0, 0};             // the ability's own
  uint8_t ability = 0;                  // 1 + index among the character's abilities; 0 none
  uint8_t lastAbility = 0;              // the one before it, the same way
  uint8_t flags = 0;                    // kGrounded, kMirror, kCapsuleOn; since grounded above them
  uint8_t animState = 0;                // 1 + index of the base layer's state the animator shows (or fades to); 0 none
  uint8_t fadeState = 0;                // 1 + index of the state it fades out of; 0 no fade
  uint8_t fadeElapsed = 0;              // centiseconds into the fade
  uint8_t fadeLength = 0;               // centiseconds of the fade
  uint8_t abilityState = 0;             // 1 + index of the state the ability last asked for; 0 none
  int16_t params[5] = {0, 0, 0, 0, 0};  // forward, turn, vertical, horizontal, multiplier: 1/8192
  int16_t paramRates[5] = {0, 0, 0, 0, 0};  // their damped rates: 1/512 a second
  uint8_t phase = 0;                        // the ability's own
  uint8_t hold = 0;                         // slot of the held collider in the character's table; 0 none
  int8_t holdPoint[3] = {0, 0, 0};          // relative to the root, 2 cm
  uint8_t lastHold = 0;       // slot of what was held before the present hold, or last (a ledge just left)
  uint8_t capsuleHeight = 0;  // centimetres
  uint8_t capsuleRadius = 0;  // half centimetres

  static constexpr uint8_t kGrounded = 1;
  static constexpr uint8_t kMirror = 2;
  static constexpr uint8_t kCapsuleOn = 4;
  // The flags' upper bits: centiseconds since the character last stood on ground, up to
  // kLongAgo (a jump a moment after running off an edge still leaves from it; no such moment
  // lasts a third of a second).
  static constexpr int kSinceGroundedShift = 3;
  static constexpr int kLongAgo = 31;
};
static_assert(sizeof(RewindMoveSample) == 64);

// The move at the rewind's cursor, read back from the samples around it.
struct RewoundMove {
  ThirdPersonAbility* ability = nullptr;  // null: no ability was active
  ThirdPersonAbility* lastAbility = nullptr;
  engine::Collider* lastHold = nullptr;  // what was held before the present hold, or last
  float timeInMove = 0.0f;               // seconds in it
  glm::vec3 velocity{0.0f};
  bool grounded = false;
  std::string animState;                  // what the animator showed ("" unknown) ...
  float animTime = 0.0f;                  // ... and how far into it
  std::string fadeState;                  // what it faded out of ("" no fade) ...
  float fadeTime = 0.0f;                  // ... from how far into it
  float fadeElapsed = 0.0f;               // seconds into the fade
  float fadeLength = 0.0f;                // seconds of the fade
  std::string abilityState;               // the state the ability last asked for
  float params[5] = {0, 0, 0, 0, 0};      // forward, turn, vertical, horizontal, multiplier
  float paramRates[5] = {0, 0, 0, 0, 0};  // and how fast they were moving (damped)
  bool mirror = false;
  // The capsule as it was (height 0: not recorded).
  float capsuleHeight = 0.0f;
  float capsuleRadius = 0.0f;
  bool capsuleOn = true;
  float sinceGrounded = 0.0f;  // seconds since it last stood on ground (a jump just after running off
                               // an edge still leaves from it)
  MoveRecord record;           // the ability's own, hold in world space
};

}  // namespace Varnhal::ThirdPersonSystem
