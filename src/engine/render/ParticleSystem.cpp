/*
 * Ages, moves, removes and emits particles on the CPU. OnFrame hands the frame's delta time to
 * Simulate, which first updates the living particles and then, while playing, calls Spawn for
 * steady emission and for bursts. Emit goes straight to Spawn, so it works on a stopped system
 * too. Spawn takes its random values from one generator state that OnCreate seeds, so creation has
 * to come before spawning, and the order of the draws shapes the result. SizeOf and ColorOf work
 * out the drawn look from a particle's age and store nothing.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::ParticleSystem);

namespace {
constexpr float kGravity = 9.81f;
}

void ParticleBurst::Describe(Fields& f) {
  f("time", time);
  f("count", count);
  f.Require(count >= 0, "count", "must not be negative");
  f.Require(time >= 0, "time", "must not be negative");
}

void ParticleSystem::Describe(Fields& f) {
  f("playOnAwake", playOnAwake);
  f("looping", looping);
  f("duration", duration);
  f("emissionRate", emissionRate);
  f("bursts", bursts);
  f("maxParticles", maxParticles);
  f("lifetime", lifetime);
  f("speed", speed);
  f("size", size);
  f("endSize", endSize);
  f("startColor", startColor);
  f("endColor", endColor);
  f("gravity", gravity);
  f("drag", drag);
  f("shape", shape);
  f("radius", radius);
  f("coneAngle", coneAngle);
  f("boxSize", boxSize);
  f("simulationSpace", simulationSpace);
  f("blend", blend);
  f("seed", seed);
  // A duration of 0 would end the cycle on every step and make fmod in Simulate return NaN.
  f.Require(duration > 0, "duration", "must be above 0");
  f.Require(emissionRate >= 0, "emissionRate", "must not be negative");
  f.Require(maxParticles > 0, "maxParticles", "must be above 0");
  f.Require(lifetime.x > 0 && lifetime.y >= lifetime.x, "lifetime", "needs 0 < min <= max");
  f.Require(shape == "point" || shape == "sphere" || shape == "cone" || shape == "box", "shape",
            "expected \"point\", \"sphere\", \"cone\" or \"box\"");
  f.Require(simulationSpace == "world" || simulationSpace == "local", "simulationSpace",
            "expected \"world\" or \"local\"");
  f.Require(blend == "alpha" || blend == "additive", "blend", "expected \"alpha\" or \"additive\"");
  f.Method("Play", [this](const MethodArg&) { Play(); });
  f.Method("Stop", [this](const MethodArg& a) { Stop(a.Bool()); });
  f.Method("Clear", [this](const MethodArg&) { Clear(); });
  f.Method("Emit", [this](const MethodArg& a) { Emit(a.empty() ? 1 : a.Int()); });
}

void ParticleSystem::OnCreate() {
  // splitmix64 of the seed: nearby seeds still give unrelated sequences.
  uint64_t z = static_cast<uint64_t>(static_cast<int64_t>(seed)) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  // The lowest bit is forced to 1 because xorshift cannot leave a zero state. Play does not
  // reseed, so a replay continues the sequence.
  rng_ = (z ^ (z >> 31)) | 1;
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() { Stop(true); }

void ParticleSystem::OnFrame() { Simulate(Time::deltaTime()); }

float ParticleSystem::Random01() {
  // xorshift64*: fast, and the same on every platform (std distributions are not).
  rng_ ^= rng_ >> 12;
  rng_ ^= rng_ << 25;
  rng_ ^= rng_ >> 27;
  uint64_t r = rng_ * 0x2545F4914F6CDD1Dull;
  // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1; keeping
  // more bits could round up to 1.
  return static_cast<float>(r >> 40) / static_cast<float>(1ull << 24);
}

float ParticleSystem::RandomRange(glm::vec2 range) { return range.x + (range.y - range.x) * Random01(); }

// Calling this while already playing changes nothing; a restart needs Stop first. Particles still
// alive from an earlier run are kept.
void ParticleSystem::Play() {
  if (!playing_) {
    cycleTime_ = 0;
    emitCarry_ = 0;
    burstDone_.assign(bursts.size(), 0);
  }
  playing_ = true;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) Spawn(0);
}

void ParticleSystem::Spawn(float preAge) {
  // At the cap the particle is dropped before any random draw, so changing maxParticles can also
  // change what later particles look like.
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  glm::vec3 dir{0, 0, 1};
  glm::vec3 pos{0.0f};
  auto randomUnit = [this]() {
    // A uniform z with a uniform angle spreads directions evenly over the sphere; the max below
    // keeps rounding from putting a negative number under the root.
    float z = Random01() * 2 - 1;
    float a = Random01() * 2 * math::kPi;
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return glm::vec3(r * std::cos(a), r * std::sin(a), z);
  };
  if (shape == "point") {
    dir = randomUnit();
  } else if (shape == "sphere") {
    dir = randomUnit();
    // The cube root fills the volume evenly: only draws below 0.125, an eighth of them, land
    // within half the radius.
    pos = dir * radius * std::cbrt(Random01());
  } else if (shape == "cone") {
    // Uniform over the cap of directions within coneAngle of +z.
    float cosMax = std::cos(coneAngle * math::kDeg2Rad);
    float z = 1 - Random01() * (1 - cosMax);
    float a = Random01() * 2 * math::kPi;
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    dir = {r * std::cos(a), r * std::sin(a), z};
    // The square root does the same for the flat base disc, where a quarter of the draws land
    // within half the radius.
    float pr = radius * std::sqrt(Random01());
    float pa = Random01() * 2 * math::kPi;
    pos = {pr * std::cos(pa), pr * std::sin(pa), 0};
  } else {
    pos = (glm::vec3(Random01(), Random01(), Random01()) - 0.5f) * boxSize;
    dir = {0, 0, 1};
  }
  Particle p;
  p.velocity = dir * RandomRange(speed);
  p.lifetime = RandomRange(lifetime);
  p.size = RandomRange(size);
  p.age = 0;
  if (localSpace()) {
    p.position = pos;
  } else {
    const Transform& t = transform();
    p.position = t.TransformPoint(pos);
    p.velocity = t.TransformDirection(p.velocity);
  }
  particles_.push_back(p);
  // Particles born during the frame are aged by the time since their birth, so a steady stream
  // stays even whatever the frame rate.
  if (preAge > 0) {
    Particle& q = particles_.back();
    q.age = preAge;
    q.position += q.velocity * preAge;
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt < 0) dt = 0;
  // Age and move what is alive.
  glm::vec3 g{0, -kGravity * gravity, 0};
  // Gravity points down in the world, so a rotated emitter simulating locally needs it turned into
  // its own axes.
  if (localSpace()) g = transform().InverseTransformDirection(g);
  // Clamped at 0 so that strong drag on a long frame stops a particle instead of reversing it.
  // Drag 2 with dt 0.1 keeps 0.8 of the velocity.
  const float keep = std::max(0.0f, 1 - drag * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + g * dt) * keep;
    p.position += p.velocity * dt;
  }
  particles_.erase(
      std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
      particles_.end());
  if (!playing_ || dt <= 0) return;

  float start = cycleTime_;
  float end = cycleTime_ + dt;
  // Steady emission across the frame, each particle aged by its time since birth.
  if (emissionRate > 0) {
    // The fraction left over carries to the next frame: 10 per second at dt 0.016 adds 0.16, so
    // the first particle comes on the seventh frame.
    emitCarry_ += emissionRate * dt;
    int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    // Ages sit at the middle of n equal slices of the frame, oldest first: n = 4 and dt = 0.1 give
    // 0.0875, 0.0625, 0.0375 and 0.0125.
    for (int i = 0; i < n; ++i) Spawn(dt * (static_cast<float>(n - i) - 0.5f) / static_cast<float>(n));
  }
  if (burstDone_.size() != bursts.size()) burstDone_.assign(bursts.size(), 0);
  for (size_t i = 0; i < bursts.size(); ++i)
    if (!burstDone_[i] && bursts[i].time < end && bursts[i].time >= start - 1e-6f) {
      burstDone_[i] = 1;
      for (int k = 0; k < bursts[i].count; ++k) Spawn(0);
    }
  cycleTime_ = end;
  if (cycleTime_ >= duration) {
    if (looping) {
      cycleTime_ = std::fmod(cycleTime_, duration);
      burstDone_.assign(bursts.size(), 0);
    } else {
      playing_ = false;
    }
  }
}

float ParticleSystem::SizeOf(const Particle& p) const {
  // The fraction of life used up; a particle without a lifetime counts as finished, which also
  // avoids dividing by 0.
  float t = p.lifetime > 0 ? math::Clamp01(p.age / p.lifetime) : 1;
  return p.size * math::LerpUnclamped(1.0f, endSize, t);
}

glm::vec4 ParticleSystem::ColorOf(const Particle& p) const {
  float t = p.lifetime > 0 ? math::Clamp01(p.age / p.lifetime) : 1;
  return glm::mix(startColor, endColor, t);
}

}  // namespace engine
