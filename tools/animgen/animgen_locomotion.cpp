#include <cmath>

#include "engine/core/Math.h"

#include "animgen_clips.h"

namespace animgen {

namespace {
constexpr float kTau = 6.2831853f;
using B = HumanBone;
}  // namespace

P Stand() {
  P p;
  p.set(B::LeftUpperArm, 0, 0, -7).set(B::RightUpperArm, 0, 0, 7);
  p.set(B::LeftLowerArm, -10).set(B::RightLowerArm, -10);
  p.set(B::LeftUpperLeg, 0, 0, -2).set(B::RightUpperLeg, 0, 0, 2);
  return p;
}

void Squat(P& p, float drop) {
  float leg = Skeleton::kThigh + Skeleton::kShin;
  float c = std::fmax(0.05f, std::fmin(1.0f, (leg - drop) / leg));
  float theta = std::acos(c) * 57.29578f;
  for (B thigh : {B::LeftUpperLeg, B::RightUpperLeg}) p[thigh].x = -theta;
  for (B knee : {B::LeftLowerLeg, B::RightLowerLeg}) p[knee].x = 2 * theta;
  for (B foot : {B::LeftFoot, B::RightFoot}) p[foot].x = -theta;
  p.hips.y = -drop;
}

P Cycle(float phase, const Gait& g) {
  P p;
  float mid = 0.5f * (g.thighBack - g.thighForward), amp = 0.5f * (g.thighBack + g.thighForward);
  auto leg = [&](float ph, B thigh, B knee, B foot) {
    float c = std::cos(kTau * ph), s = std::sin(kTau * ph);
    float th = mid - amp * c;
    float kn = g.kneeStance + g.kneeSwing * std::fmax(0.0f, -s);
    p.set(thigh, th);
    p.set(knee, kn);
    p.set(foot, -0.35f * th - 0.3f * kn + 10 * std::fmax(0.0f, s));
  };
  leg(phase, B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot);
  leg(phase + 0.5f, B::RightUpperLeg, B::RightLowerLeg, B::RightFoot);
  float c = std::cos(kTau * phase);
  p.set(B::LeftUpperArm, g.arm * c, 0, -6);
  p.set(B::RightUpperArm, -g.arm * c, 0, 6);
  p.set(B::LeftLowerArm, -g.elbow - g.elbowSwing * (0.5f - 0.5f * c));
  p.set(B::RightLowerArm, -g.elbow - g.elbowSwing * (0.5f + 0.5f * c));
  p.set(B::Spine, g.lean * 0.5f, -g.twist * c);
  p.set(B::Chest, g.lean * 0.5f, 2 * g.twist * c);
  p.set(B::Head, -g.lean * 0.6f, -g.twist * c);
  p.hips = {0, -g.drop - g.bob * std::cos(2 * kTau * phase), 0};
  return p;
}

namespace {

Gait Walk() { return Gait{}; }
Gait Run() {
  Gait g;
  g.thighForward = 48, g.thighBack = 28, g.kneeStance = 20, g.kneeSwing = 95;
  g.arm = 35, g.elbow = 80, g.elbowSwing = 10, g.lean = 12, g.bob = 0.035f, g.drop = 0.06f, g.twist = 7;
  return g;
}

// Which foot is held on the ground over a cycle ("LeftFootContact", "RightFootContact", 1 held):
// a window of the stance centred where the thigh is upright, the foot under the hip, as long as
// the hip can travel over a held foot at the cycle's speed (half a metre) and no longer than most
// of the half cycle the foot is down; the right the same half a cycle on.
void FootContacts(ClipPlan& c, const Gait& g, float speed) {
  const float L = c.length;
  const float mid = 0.5f * (g.thighBack - g.thighForward), amp = 0.5f * (g.thighBack + g.thighForward);
  const float upright = std::acos(std::fmax(-1.0f, std::fmin(1.0f, mid / amp))) / kTau;
  constexpr float kRamp = 0.03f;
  // The hip's travel over a held foot that a leg of the figure reaches, hips dropped for a run.
  constexpr float kHeldTravel = 0.5f;
  // Within the cycle, ramps included, so the right foot's window does not wrap round.
  const float room = std::fmin(upright - kRamp, 0.5f - kRamp - upright) - 0.01f;
  const float half = std::fmin(room, 0.5f * std::fmin(0.42f, speed > 0 ? kHeldTravel / (L * speed) : 0.42f));
  auto window = [&](float from) {
    std::vector<std::pair<float, float>> keys;
    const float on = from + upright - half, off = from + upright + half;
    keys.push_back({0, 0});
    keys.push_back({(on - kRamp) * L, 0});
    keys.push_back({on * L, 1});
    keys.push_back({off * L, 1});
    keys.push_back({(off + kRamp) * L, 0});
    if (keys.back().first < L - 1e-3f) keys.push_back({L, 0});
    if (keys[1].first < 1e-3f) keys.erase(keys.begin());
    return keys;
  };
  c.curves.push_back({"LeftFootContact", window(0)});
  c.curves.push_back({"RightFootContact", window(0.5f)});
}

// A cycle sampled at `keys` phases, moving `speed` m/s along +z (or `velocity`) and turning.
ClipPlan CycleClip(const std::string& name, float length, const Gait& g, glm::vec3 velocity, float yawRate,
                   int keys = 8, float lean = 0) {
  ClipPlan c;
  c.name = name;
  c.length = length;
  c.loop = true;
  for (int i = 0; i < keys; ++i) {
    float ph = static_cast<float>(i) / keys;
    P p = Cycle(ph, g);
    p.add(B::Spine, 0, 0, lean).add(B::Chest, 0, 0, lean);
    c.pose(ph * length, p);
  }
  if (yawRate != 0) {
    // A turning cycle moves along an arc: its velocity stays `velocity` in the root's own frame
    // as the root turns, so blended with the straight cycle both move the same way.
    constexpr int kArcKeys = 24;
    glm::vec3 at(0.0f);
    c.at(0, at, 0);
    for (int i = 1; i <= kArcKeys; ++i) {
      const float dt = length / kArcKeys;
      const float midYaw = yawRate * (static_cast<float>(i) - 0.5f) * dt;
      at += engine::math::AngleAxis(midYaw, engine::math::kUp) * velocity * dt;
      c.at(static_cast<float>(i) * dt, at, yawRate * static_cast<float>(i) * dt);
    }
  } else if (glm::length(velocity) > 0) {
    c.at(0, {0, 0, 0}, 0);
    c.at(length, velocity * length, 0);
  }
  // The left foot is ahead at the start of the cycle and behind half way.
  c.curves.push_back({"LeftFoot", {{0, 1}, {0.5f * length, 0}, {length, 1}}});
  FootContacts(c, g, glm::length(velocity));
  // A footstep as each heel comes down: the walk's softer pair of sounds, the run's harder one.
  const bool running = g.thighForward > Gait{}.thighForward;
  const char* left = running ? "footstep_3" : "footstep_1";
  const char* right = running ? "footstep_4" : "footstep_2";
  c.events.push_back({0.02f * length, "PlayEffectSound", engine::MethodArg(left)});
  c.events.push_back({0.52f * length, "PlayEffectSound", engine::MethodArg(right)});
  return c;
}

ClipPlan Idle(const std::string& name, float yawRate, float lean) {
  ClipPlan c;
  c.name = name;
  c.length = 2;
  c.loop = true;
  P a = Stand(), b = Stand();
  b.add(B::Chest, -2).add(B::Head, 1.5f).add(B::LeftUpperArm, 0, 0, -2).add(B::RightUpperArm, 0, 0, 2);
  b.hips.y = -0.005f;
  for (P* p : {&a, &b}) p->add(B::Spine, 0, 0, lean).add(B::Head, 0, -lean * 3, 0);
  if (yawRate != 0) {
    // Turning on the spot: small steps.
    a.add(B::LeftUpperLeg, -8).add(B::LeftLowerLeg, 15);
    b.add(B::RightUpperLeg, -8).add(B::RightLowerLeg, 15);
  }
  c.pose(0, a).pose(1, b);
  if (yawRate != 0) c.at(0, {0, 0, 0}, 0).at(2, {0, 0, 0}, yawRate * 2);
  c.curves.push_back({"LeftFoot", {{0, 0}, {2, 0}}});
  // Standing, both feet are down; turning on the spot, they step.
  const float down = yawRate != 0 ? 0.0f : 1.0f;
  c.curves.push_back({"LeftFootContact", {{0, down}, {2, down}}});
  c.curves.push_back({"RightFootContact", {{0, down}, {2, down}}});
  return c;
}

P AirReach() {
  P p;
  p.set(B::LeftUpperArm, -150, 0, -10).set(B::RightUpperArm, -150, 0, 10);
  p.set(B::LeftLowerArm, -15).set(B::RightLowerArm, -15);
  p.set(B::LeftUpperLeg, -25).set(B::LeftLowerLeg, 40).set(B::RightUpperLeg, 5).set(B::RightLowerLeg, 25);
  p.set(B::Head, -15);
  return p;
}

}  // namespace

std::vector<ClipPlan> LocomotionClips() {
  std::vector<ClipPlan> out;

  // ---- Grounded: a blend over Turn and Forward ----
  out.push_back(Idle("Idle", 0, 0));
  ClipPlan idleRight = Idle("Idle Turn Right", 90, 4);
  out.push_back(idleRight);
  out.push_back(idleRight.Mirrored("Idle Turn Left"));
  // Walking covers 1.65 m a cycle of 1.1 s (1.5 m/s), running 3.15 m a cycle of 0.7 s (4.5 m/s).
  out.push_back(CycleClip("Walk", 1.1f, Walk(), {0, 0, 1.5f}, 0));
  ClipPlan walkRight = CycleClip("Walk Turn Right", 1.1f, Walk(), {0, 0, 1.5f}, 120, 8, -6);
  out.push_back(walkRight);
  out.push_back(walkRight.Mirrored("Walk Turn Left"));
  out.push_back(CycleClip("Run", 0.7f, Run(), {0, 0, 4.5f}, 0));
  ClipPlan runRight = CycleClip("Run Turn Right", 0.7f, Run(), {0, 0, 4.5f}, 150, 8, -12);
  out.push_back(runRight);
  out.push_back(runRight.Mirrored("Run Turn Left"));

  // ---- Air ----
  {
    ClipPlan c = Clip("Falling", 0.8f, true);
    P a;
    a.set(B::LeftUpperArm, -40, 0, -70)
        .set(B::RightUpperArm, -30, 0, 75)
        .set(B::LeftLowerArm, -30)
        .set(B::RightLowerArm, -20);
    a.set(B::LeftUpperLeg, -30).set(B::LeftLowerLeg, 45).set(B::RightUpperLeg, -10).set(B::RightLowerLeg, 30);
    a.set(B::Spine, -5).set(B::Head, -10);
    P b = a.Mirrored();
    c.pose(0, a).pose(0.4f, b);
    out.push_back(c);
  }
  {
    // A running jump: the right knee drives up, the body tucks, the legs reach for the ground.
    ClipPlan c = Clip("Jump", 1.0f, false);
    P take;
    take.set(B::RightUpperLeg, -70).set(B::RightLowerLeg, 85).set(B::LeftUpperLeg, 25).set(B::LeftLowerLeg, 20);
    take.set(B::LeftUpperArm, -60, 0, -10)
        .set(B::RightUpperArm, 35)
        .set(B::LeftLowerArm, -40)
        .set(B::RightLowerArm, -30);
    take.set(B::Spine, 8).set(B::Chest, 5);
    P tuck;
    tuck.set(B::RightUpperLeg, -80).set(B::RightLowerLeg, 100).set(B::LeftUpperLeg, -40).set(B::LeftLowerLeg, 90);
    tuck.set(B::LeftUpperArm, -70, 0, -25)
        .set(B::RightUpperArm, -50, 0, 25)
        .set(B::LeftLowerArm, -45)
        .set(B::RightLowerArm, -45);
    tuck.set(B::Spine, 12);
    P land;
    land.set(B::RightUpperLeg, -35).set(B::RightLowerLeg, 30).set(B::LeftUpperLeg, -20).set(B::LeftLowerLeg, 25);
    land.set(B::LeftUpperArm, -35, 0, -30)
        .set(B::RightUpperArm, -35, 0, 30)
        .set(B::LeftLowerArm, -25)
        .set(B::RightLowerArm, -25);
    // The launch is at once (the ability sets the body's speed on the press); the tuck is held
    // over the apex, about 0.55 s up a full-height jump, and the legs open for the ground after.
    c.pose(0, Cycle(0, Run())).pose(0.1f, take).pose(0.45f, tuck).pose(0.62f, tuck).pose(0.85f, land).pose(1.0f, land);
    // The jump's own motion is the launch; this root motion (the run's speed) only counts while
    // the landing cross-fades into the run, which then carries on without a stumble.
    c.at(0, {0, 0, 0}).at(1.0f, {0, 0, 4.5f});
    out.push_back(c);
  }
  {
    // A standing jump carried by the clip: crouch, rise about a metre, land, stand. Gravity in
    // the physics step takes a few centimetres a step from a root-motion rise, so the clip rises
    // a little more than the metre it shows.
    ClipPlan c = Clip("Jump In Place", 1.14f, false);
    P crouch = Stand();
    Squat(crouch, 0.3f);
    crouch.set(B::Spine, 15).set(B::Chest, 10).set(B::LeftUpperArm, 45).set(B::RightUpperArm, 45);
    P up = Stand();
    up.set(B::LeftUpperArm, -150, 0, -15).set(B::RightUpperArm, -150, 0, 15).set(B::Head, -10);
    up.set(B::LeftFoot, 30).set(B::RightFoot, 30);
    P air = Stand();
    air.set(B::LeftUpperLeg, -75).set(B::LeftLowerLeg, 105).set(B::RightUpperLeg, -70).set(B::RightLowerLeg, 100);
    air.set(B::LeftUpperArm, -100, 0, -30).set(B::RightUpperArm, -100, 0, 30).set(B::Spine, 10);
    P land = Stand();
    Squat(land, 0.25f);
    land.set(B::Spine, 15).set(B::LeftUpperArm, -30, 0, -20).set(B::RightUpperArm, -30, 0, 20);
    // A quick dip, not a wind-up: a press leaves the ground within 80 ms (a longer crouch reads as
    // lag). The tuck is held over the apex, the landing squat gives after the feet touch.
    c.pose(0, Stand()).pose(0.04f, crouch).pose(0.14f, up).pose(0.38f, air).pose(0.56f, air).pose(0.79f, up);
    c.pose(0.94f, land).pose(1.14f, Stand());
    // Root: still until take-off at 0.04 s, a ballistic arc of 1.15 m landing at 0.89 s.
    const float t0 = 0.04f, t1 = 0.89f, h = 1.15f, T = t1 - t0;
    c.at(0, {0, 0, 0});
    for (int i = 0; i <= 8; ++i) {
      float s = static_cast<float>(i) / 8, t = t0 + s * T;
      RootKey k{t, {0, 4 * h * s * (1 - s), 0}, 0, glm::vec3(0, 4 * h * (1 - 2 * s) / T, 0), {}, {}};
      if (i == 0) k.v = glm::vec3(0), k.vOut = glm::vec3(0, 4 * h / T, 0);  // still before take-off
      if (i == 8) k.vOut = glm::vec3(0);                                    // and after landing
      c.root.push_back(k);
    }
    c.at(1.14f, {0, 0, 0});
    out.push_back(c);
  }
  {
    ClipPlan c = Clip("Double Jump", 0.8f, false);
    P tuck;
    tuck.set(B::Spine, 25).set(B::Chest, 15).set(B::Head, 10);
    tuck.set(B::LeftUpperLeg, -105).set(B::LeftLowerLeg, 120).set(B::RightUpperLeg, -100).set(B::RightLowerLeg, 125);
    tuck.set(B::LeftUpperArm, -60, 0, -20)
        .set(B::RightUpperArm, -60, 0, 20)
        .set(B::LeftLowerArm, -70)
        .set(B::RightLowerArm, -70);
    P open = AirReach();
    open.set(B::LeftUpperArm, -80, 0, -60).set(B::RightUpperArm, -80, 0, 60);
    // A forward flip, tucked, about the hips: it ends a whole turn over (upright), as the roll does.
    P over = tuck, under = tuck;
    over.set(B::Hips, 120);
    under.set(B::Hips, 240);
    open.set(B::Hips, 360);
    c.pose(0, AirReach()).pose(0.1f, tuck).pose(0.25f, over).pose(0.4f, under).pose(0.55f, open).pose(0.8f, open);
    out.push_back(c);
  }
  {
    ClipPlan c = Clip("Hard Landing", 1.0f, false);
    P low = Stand();
    Squat(low, 0.5f);
    low.set(B::Spine, 30).set(B::Chest, 20).set(B::Head, -25);
    low.set(B::LeftUpperArm, -45, 0, -15)
        .set(B::RightUpperArm, -45, 0, 15)
        .set(B::LeftLowerArm, -20)
        .set(B::RightLowerArm, -20);
    P rise = Stand();
    Squat(rise, 0.25f);
    rise.set(B::Spine, 15);
    c.pose(0, AirReach()).pose(0.12f, low).pose(0.45f, low).pose(0.75f, rise).pose(0.88f, Stand()).pose(1.0f, Stand());
    // A short stumble forward, over by the time the ability lets go at 90 %.
    c.at(0, {0, 0, 0}).at(0.3f, {0, 0, 0.15f}).at(0.85f, {0, 0, 0.2f}).at(1.0f, {0, 0, 0.2f});
    c.events.push_back({0.0f, "PlayVoiceSound", engine::MethodArg("voice_land_hard")});
    c.events.push_back({0.0f, "PlayEffectSound", engine::MethodArg("land_hard")});
    out.push_back(c);
  }
  {
    ClipPlan c = Clip("Jump To Hang", 0.8f, false);
    P push = Cycle(0, Run());
    c.pose(0, push).pose(0.3f, AirReach()).pose(0.8f, AirReach());
    out.push_back(c);
  }
  {
    ClipPlan c = Clip("Jump To Lower", 0.8f, false);
    P reach;
    reach.set(B::LeftUpperArm, -100, 0, -10).set(B::RightUpperArm, -100, 0, 10).set(B::Spine, 15);
    reach.set(B::LeftUpperLeg, -70).set(B::LeftLowerLeg, 90).set(B::RightUpperLeg, -30).set(B::RightLowerLeg, 60);
    c.pose(0, Cycle(0, Run())).pose(0.3f, reach).pose(0.8f, reach);
    out.push_back(c);
  }

  // ---- Roll: a forward roll over 0.8 s covering about 3 m ----
  {
    ClipPlan c = Clip("Roll", 0.8f, false);
    P tuck;
    Squat(tuck, 0.35f);
    tuck.set(B::Spine, 45).set(B::Chest, 35).set(B::Head, 40);
    tuck.set(B::LeftUpperArm, -70, 0, -10)
        .set(B::RightUpperArm, -70, 0, 10)
        .set(B::LeftLowerArm, -90)
        .set(B::RightLowerArm, -90);
    tuck.set(B::LeftUpperLeg, -110).set(B::RightUpperLeg, -110).set(B::LeftLowerLeg, 140).set(B::RightLowerLeg, 140);
    P over = tuck, under = tuck, back = tuck;
    over.set(B::Hips, 120).offset(0, -0.55f, 0);
    under.set(B::Hips, 240).offset(0, -0.55f, 0);
    back.set(B::Hips, 360).offset(0, -0.35f, 0);
    // The tumble ends a full turn over: rising, the hips stay at 360 degrees (upright) instead of
    // winding back through the whole turn to 0.
    P rise = Stand();
    Squat(rise, 0.2f);
    rise.set(B::Spine, 15).set(B::Hips, 360);
    P stand = Stand();
    stand.set(B::Hips, 360);
    c.pose(0, Cycle(0, Run()))
        .pose(0.12f, tuck)
        .pose(0.3f, over)
        .pose(0.45f, under)
        .pose(0.58f, back)
        .pose(0.7f, rise)
        .pose(0.8f, stand);
    RootKey start{0, {0, 0, 0}, 0, glm::vec3(0, 0, 5.5f), {}, {}};
    c.root.push_back(start);
    c.at(0.35f, {0, 0, 1.8f}).at(0.7f, {0, 0, 3.0f}).at(0.8f, {0, 0, 3.0f});
    out.push_back(c);
  }

  // ---- Strafe: aiming, moving over Horizontal and Vertical ----
  {
    auto aim = [](P p) {
      p.set(B::RightUpperArm, -80, 0, 5)
          .set(B::RightLowerArm, -10)
          .set(B::LeftUpperArm, -75, 0, 25)
          .set(B::LeftLowerArm, -35);
      p.set(B::Chest, 0, 10).set(B::Head, 0, -8);
      return p;
    };
    ClipPlan idle = Clip("Strafe Idle", 1.5f, true);
    P a = aim(Stand()), b = aim(Stand());
    b.add(B::Chest, -1.5f);
    idle.pose(0, a).pose(0.75f, b);
    idle.curves.push_back({"LeftFootContact", {{0, 1}, {1.5f, 1}}});
    idle.curves.push_back({"RightFootContact", {{0, 1}, {1.5f, 1}}});
    out.push_back(idle);
    struct Dir {
      const char* name;
      glm::vec3 v;
    } dirs[] = {{"Strafe Forward", {0, 0, 2}}, {"Strafe Back", {0, 0, -1.8f}}, {"Strafe Right", {1.8f, 0, 0}}};
    for (const Dir& d : dirs) {
      ClipPlan c = Clip(d.name, 0.9f, true);
      for (int i = 0; i < 8; ++i) {
        float ph = i / 8.0f;
        P p = aim(Cycle(d.v.z < 0 ? 1 - ph : ph, Walk()));
        if (d.v.x != 0) {
          // Sideways: the legs swing out and across instead of forward and back.
          for (B thigh : {B::LeftUpperLeg, B::RightUpperLeg}) {
            p[thigh].z = p[thigh].x * 0.8f;
            p[thigh].x *= 0.2f;
          }
        }
        c.pose(ph * 0.9f, p);
      }
      c.at(0, {0, 0, 0}).at(0.9f, d.v * 0.9f);
      // Backwards the cycle runs the other way, sideways the legs swing across: no foot is held.
      if (d.v.z > 0) FootContacts(c, Walk(), glm::length(d.v));
      out.push_back(c);
    }
    out.push_back(out.back().Mirrored("Strafe Left"));
  }

  // ---- Crouch: low enough to pass under a 1 m ceiling ----
  {
    auto low = [](P p, float phase, bool moving) {
      float c = std::cos(kTau * phase);
      Squat(p, 0.55f);
      if (moving) {
        p.add(B::LeftUpperLeg, -12 * c).add(B::RightUpperLeg, 12 * c);
        p.add(B::LeftLowerLeg, 15 * std::fmax(0.0f, -std::sin(kTau * phase)));
        p.add(B::RightLowerLeg, 15 * std::fmax(0.0f, std::sin(kTau * phase)));
        p.hips.z = 0;
      }
      p.set(B::Spine, 40).set(B::Chest, 35).set(B::Neck, -30).set(B::Head, -30);
      p.set(B::LeftUpperArm, -25 + (moving ? 12 * c : 0), 0, -10)
          .set(B::RightUpperArm, -25 - (moving ? 12 * c : 0), 0, 10);
      p.set(B::LeftLowerArm, -45).set(B::RightLowerArm, -45);
      return p;
    };
    ClipPlan idle = Clip("Crouch Idle", 2, true);
    idle.pose(0, low(P(), 0, false)).pose(1, low(P(), 0, false).add(B::Chest, 2));
    idle.curves.push_back({"LeftFootContact", {{0, 1}, {2, 1}}});
    idle.curves.push_back({"RightFootContact", {{0, 1}, {2, 1}}});
    out.push_back(idle);
    struct Speed {
      const char* name;
      float length, speed;
    } speeds[] = {{"Crouch Walk", 1.2f, 0.9f}, {"Crouch Run", 0.9f, 1.6f}};
    for (const Speed& s : speeds) {
      ClipPlan c = Clip(s.name, s.length, true);
      for (int i = 0; i < 8; ++i) c.pose(i / 8.0f * s.length, low(P(), i / 8.0f, true));
      c.at(0, {0, 0, 0}).at(s.length, {0, 0, s.speed * s.length});
      c.curves.push_back({"LeftFoot", {{0, 1}, {0.5f * s.length, 0}, {s.length, 1}}});
      out.push_back(c);
    }
  }

  // ---- Crawl: on hands and knees, the back under half a metre ----
  {
    // The trunk pitched forward, thighs straight down to the knees on the ground, shins back
    // along it, arms down to the hands under the shoulders; crawling moves each arm with the
    // opposite leg.
    auto fours = [](float phase, bool moving) {
      P p;
      float c = moving ? std::cos(kTau * phase) : 0, s = moving ? std::sin(kTau * phase) : 0;
      p.set(B::Hips, 82).offset(0, -0.49f, -0.22f);
      p.set(B::Spine, 2).set(B::Chest, 2).set(B::Neck, -8).set(B::Head, -50);
      p.set(B::LeftUpperArm, -82 - 16 * c, 0, -4).set(B::RightUpperArm, -82 + 16 * c, 0, 4);
      p.set(B::LeftLowerArm, -12 - 12 * std::fmax(0.0f, s)).set(B::RightLowerArm, -12 - 12 * std::fmax(0.0f, -s));
      p.set(B::LeftUpperLeg, -80 + 14 * c, 0, -3).set(B::RightUpperLeg, -80 - 14 * c, 0, 3);
      p.set(B::LeftLowerLeg, 92 + 14 * std::fmax(0.0f, -s)).set(B::RightLowerLeg, 92 + 14 * std::fmax(0.0f, s));
      p.set(B::LeftFoot, 35).set(B::RightFoot, 35);
      p.hips.y += 0.015f * std::fabs(s);
      return p;
    };
    ClipPlan idle = Clip("Crawl Idle", 2, true);
    idle.pose(0, fours(0, false)).pose(1, fours(0, false).add(B::Chest, -3).add(B::Head, 4));
    out.push_back(idle);
    ClipPlan fwd = Clip("Crawl Forward", 1.2f, true);
    for (int i = 0; i < 8; ++i) fwd.pose(i / 8.0f * 1.2f, fours(i / 8.0f, true));
    fwd.at(0, {0, 0, 0}).at(1.2f, {0, 0, 0.96f});
    out.push_back(fwd);

    P kneel = Stand();
    Squat(kneel, 0.5f);
    kneel.set(B::Spine, 30).set(B::Chest, 10).set(B::LeftUpperArm, -40).set(B::RightUpperArm, -40);
    P reach = kneel;
    reach.set(B::Hips, 45).offset(0, -0.5f, -0.1f);
    reach.set(B::LeftUpperLeg, -95).set(B::RightUpperLeg, -95).set(B::LeftLowerLeg, 120).set(B::RightLowerLeg, 120);
    reach.set(B::LeftUpperArm, -70).set(B::RightUpperArm, -70).set(B::Spine, 20).set(B::Head, -35);
    ClipPlan down = Clip("Stand To Crawl", 1.0f, false);
    down.pose(0, Stand()).pose(0.3f, kneel).pose(0.6f, reach).pose(0.88f, fours(0, false)).pose(1.0f, fours(0, false));
    down.at(0, {0, 0, 0}).at(0.88f, {0, 0, 0.35f}).at(1.0f, {0, 0, 0.35f});
    out.push_back(down);
    ClipPlan up = Clip("Crawl To Stand", 1.0f, false);
    up.pose(0, fours(0, false)).pose(0.3f, reach).pose(0.6f, kneel).pose(0.85f, Stand()).pose(1.0f, Stand());
    up.at(0, {0, 0, 0}).at(0.85f, {0, 0, 0.25f}).at(1.0f, {0, 0, 0.25f});
    out.push_back(up);
  }

  // ---- Slide: down the slope on the back foot ----
  {
    // The weight on the bent back (right) leg, the front leg reaching down the slope, the body
    // leaning back into it and the arms out for balance. The slide's speed is the slope's: the
    // clip carries no root motion.
    ClipPlan c = Clip("Slide", 1.0f, true);
    P p;
    p.offset(0, -0.4f, -0.05f);
    p.set(B::RightUpperLeg, -31, 0, 6).set(B::RightLowerLeg, 115).set(B::RightFoot, -30);
    p.set(B::LeftUpperLeg, -45, 0, -6).set(B::LeftLowerLeg, 15).set(B::LeftFoot, 10);
    p.set(B::Spine, -18, -12).set(B::Chest, -6, -8).set(B::Neck, 10).set(B::Head, 18, 15);
    p.set(B::LeftUpperArm, -25, 0, -62).set(B::RightUpperArm, 15, 0, 66);
    p.set(B::LeftLowerArm, -30).set(B::RightLowerArm, -20);
    P q = p;
    q.add(B::LeftUpperArm, 0, 0, 6).add(B::RightUpperArm, 0, 0, -8).add(B::Chest, 2).add(B::Head, -3);
    q.hips.y -= 0.02f;
    c.pose(0, p).pose(0.5f, q);
    out.push_back(c);
  }
  return out;
}

}  // namespace animgen
