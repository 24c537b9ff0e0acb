// Particle effects: dust, sparks, the double-jump burst. Particles are simulated on the CPU in
// the frame step with the scaled frame time (so slow motion and pause slow them too), from a
// random sequence seeded by `seed`: the same seed and the same frames give the same particles,
// in headless runs as well. The renderer draws them as soft round camera-facing sprites.
//
// Emission: `emissionRate` particles per second while playing, plus `bursts` at set times of
// each `duration`-long cycle; a looping system starts a new cycle when one ends, another stops
// emitting. Particles start on the `shape` (at the object, on a sphere, in a cone around the
// object's forward, or in a box) and fly outward; gravity and drag act on them; size and colour
// move from their start to their end values over each particle's life. With playOnAwake the
// system plays each time its object becomes active; deactivating it clears its particles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

struct ParticleBurst {
  float time = 0;  // seconds into the cycle
  int count = 10;
  void Describe(Fields& f);
};

struct Particle {
  glm::vec3 position;  // world space, or the object's local space when simulated locally
  glm::vec3 velocity;
  float age;
  float lifetime;
  float size;  // start size; the drawn size follows endSize over life
};

class ParticleSystem : public Component {
 public:
  bool playOnAwake = true;
  bool looping = true;
  float duration = 2.0f;
  float emissionRate = 10.0f;
  std::vector<ParticleBurst> bursts;
  int maxParticles = 500;
  glm::vec2 lifetime{1.0f, 1.5f};  // seconds, random between the two
  glm::vec2 speed{1.0f, 2.0f};     // metres per second at birth
  glm::vec2 size{0.1f, 0.2f};      // metres at birth
  float endSize = 1.0f;            // size multiplier at the end of life
  glm::vec4 startColor{1.0f};
  glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
  float gravity = 0.0f;        // multiples of 9.81 m/s² downward (negative floats up)
  float drag = 0.0f;           // fraction of velocity lost per second
  std::string shape = "cone";  // "point", "sphere", "cone", "box"
  float radius = 0.1f;         // sphere and cone
  float coneAngle = 25.0f;     // half angle, degrees
  glm::vec3 boxSize{1.0f};
  std::string simulationSpace = "world";  // "world": particles stay behind a moving emitter; "local"
  std::string blend = "alpha";            // "alpha" or "additive"
  int seed = 1;

  void Play();
  // Stops emitting; the particles alive finish their lives unless `clear`.
  void Stop(bool clear = false);
  void Clear();
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  bool isAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  bool localSpace() const { return simulationSpace == "local"; }

  // The drawn size and colour of a particle now.
  float SizeOf(const Particle& p) const;
  glm::vec4 ColorOf(const Particle& p) const;

  // Advances the simulation; the frame step calls it with the frame's delta time.
  void Simulate(float dt);

  void Describe(Fields& f) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;

 private:
  float Random01();
  float RandomRange(glm::vec2 range);
  void Spawn(float preAge);

  std::vector<Particle> particles_;
  std::vector<char> burstDone_;
  bool playing_ = false;
  float cycleTime_ = 0;
  float emitCarry_ = 0;
  uint64_t rng_ = 0;
};

}  // namespace engine
