#include <cmath>

#include "animgen_clips.h"

namespace animgen {

namespace {
constexpr float kTau = 6.2831853f;
using B = HumanBone;

// Hands on a ledge top 1.5 m above the root and 0.3 m ahead (the abilities' hang offsets).
P Braced() {
  P p;
  p.offset(0, -0.36f, -0.1f);
  p.set(B::Spine, 10).set(B::Chest, 12).set(B::Head, -20);
  p.set(B::LeftUpperArm, -174, 0, -4).set(B::RightUpperArm, -174, 0, 4);
  p.set(B::LeftUpperLeg, -99, 0, -25).set(B::RightUpperLeg, -99, 0, 25);
  p.set(B::LeftLowerLeg, 108).set(B::RightLowerLeg, 108).set(B::LeftFoot, -10).set(B::RightFoot, -10);
  return p;
}

P FreeHang() {
  P p;
  p.offset(0, -0.43f, 0.2f);
  p.set(B::Head, -15);
  p.set(B::LeftUpperArm, -167, 0, -4).set(B::RightUpperArm, -167, 0, 4);
  p.set(B::LeftUpperLeg, -10, 0, -3).set(B::RightUpperLeg, -4, 0, 3);
  p.set(B::LeftLowerLeg, 15).set(B::RightLowerLeg, 10).set(B::LeftFoot, 25).set(B::RightFoot, 25);
  return p;
}

P Reach() {
  P p;
  p.set(B::LeftUpperArm, -155, 0, -10).set(B::RightUpperArm, -155, 0, 10);
  p.set(B::LeftLowerArm, -10).set(B::RightLowerArm, -10);
  p.set(B::LeftUpperLeg, -30).set(B::LeftLowerLeg, 45).set(B::RightUpperLeg, 5).set(B::RightLowerLeg, 25);
  p.set(B::Head, -20);
  return p;
}

// A still hold that breathes.
ClipPlan Hold(const char* name, const P& p, float length = 2) {
  ClipPlan c = Clip(name, length, true);
  P q = p;
  q.add(B::Chest, -2).add(B::Head, 2);
  q.hips.y -= 0.01f;
  c.pose(0, p).pose(length / 2, q);
  return c;
}

// A grab: from `from` into `to` with a dip, no root motion (the ability places the body).
ClipPlan Grab(const char* name, const P& from, const P& to, float dip) {
  ClipPlan c = Clip(name, 0.6f);
  P mid = Mix(from, to, 0.6f);
  mid.hips.y -= dip;
  mid.add(B::LeftLowerArm, -25).add(B::RightLowerArm, -25);
  c.pose(0, from).pose(0.2f, mid).pose(0.5f, to).pose(0.6f, to);
  return c;
}

// A shimmy to the right: hands and feet step in turn, moving `distance` per cycle.
ClipPlan Shimmy(const char* name, float length, float distance, bool braced) {
  ClipPlan c = Clip(name, length, true);
  P base = braced ? Braced() : FreeHang();
  for (int i = 0; i < 8; ++i) {
    float ph = i / 8.0f, s = std::sin(kTau * ph), co = std::cos(kTau * ph);
    P p = base;
    p.add(B::RightUpperArm, 0, 0, 12 * std::fmax(0.0f, s));
    p.add(B::LeftUpperArm, 0, 0, 10 * std::fmax(0.0f, -s));
    p.add(B::RightLowerArm, -20 * std::fmax(0.0f, s)).add(B::LeftLowerArm, -20 * std::fmax(0.0f, -s));
    p.hips.x = 0.03f * co;
    if (braced) {
      p.add(B::RightUpperLeg, 0, 0, 8 * std::fmax(0.0f, s)).add(B::LeftUpperLeg, 0, 0, 8 * std::fmax(0.0f, -s));
    } else {
      p.add(B::LeftUpperLeg, 0, 0, 6 * co).add(B::RightUpperLeg, 0, 0, 6 * co);
    }
    c.pose(ph * length, p);
  }
  c.at(0, {0, 0, 0}).at(length, {distance, 0, 0});
  return c;
}

// Pulled up from a hang onto the top: up by the 1.5 m hang offset, onto the edge (0.3 m) and a
// step beyond. The motion is over by 85 % of the clip, before the ability lets go at 90 %. The
// root holds still for the first `delay` seconds (at least the ability's 0.2 s cross-fade, which
// would otherwise blend away part of the rise); `swing` swings the legs up meanwhile.
ClipPlan ClimbUp(const char* name, const P& start, float delay, bool swing) {
  float L = 1.6f + delay;
  ClipPlan c = Clip(name, L);
  P pull;
  pull.offset(0, -0.5f, 0.05f);
  pull.set(B::Spine, 15).set(B::Chest, 20).set(B::Head, -10);
  pull.set(B::LeftUpperArm, -40, 0, -15)
      .set(B::RightUpperArm, -40, 0, 15)
      .set(B::LeftLowerArm, -100)
      .set(B::RightLowerArm, -100);
  pull.set(B::LeftUpperLeg, -60).set(B::LeftLowerLeg, 90).set(B::RightUpperLeg, -20).set(B::RightLowerLeg, 40);
  // On the top: one knee up on it, the other leg still over the edge, hands pressing down.
  P kneel;
  kneel.offset(0, -0.55f, 0);
  kneel.set(B::RightUpperLeg, -60).set(B::RightLowerLeg, 120).set(B::RightFoot, -30);
  kneel.set(B::LeftUpperLeg, 30).set(B::LeftLowerLeg, 30);
  kneel.set(B::Spine, 25).set(B::Chest, 20).set(B::Head, -20);
  kneel.set(B::LeftUpperArm, -20, 0, -12).set(B::RightUpperArm, -20, 0, 12);
  P rise = Stand();
  Squat(rise, 0.25f);
  rise.set(B::Spine, 15);
  c.pose(0, start);
  if (delay > 0 && swing) {
    P legs = start;
    legs.add(B::LeftUpperLeg, -35).add(B::RightUpperLeg, -35).add(B::LeftLowerLeg, 30).add(B::RightLowerLeg, 30);
    c.pose(delay * 0.8f, legs);
  } else if (delay > 0) {
    c.pose(delay, start);
  }
  c.pose(delay + 0.45f, pull)
      .pose(delay + 0.9f, kneel)
      .pose(delay + 1.1f, rise)
      .pose(delay + 1.35f, Stand())
      .pose(L, Stand());
  c.at(0, {0, 0, 0});
  if (delay > 0) c.at(delay, {0, 0, 0});
  c.at(delay + 0.45f, {0, 0.7f, 0.05f}).at(delay + 0.9f, {0, 1.5f, 0.3f}).at(delay + 1.1f, {0, 1.5f, 0.45f});
  c.at(delay + 1.35f, {0, 1.5f, 0.7f}).at(L, {0, 1.5f, 0.7f});
  return c;
}

// Around an outside corner to the right: along the face, round the edge, onto the side face
// (0.3 m out from it), facing it.
ClipPlan CornerOut(const char* name, const P& hang) {
  ClipPlan c = Clip(name, 1.2f);
  P lean = hang;
  lean.add(B::Chest, 0, -25).add(B::RightUpperArm, 0, 0, 15).add(B::LeftUpperArm, 0, 0, 15);
  c.pose(0, hang).pose(0.4f, lean).pose(0.8f, lean).pose(1.05f, hang).pose(1.2f, hang);
  c.at(0, {0, 0, 0}, 0).at(0.35f, {0.3f, 0, 0.05f}, -5).at(0.75f, {0.6f, 0, 0.35f}, -60).at(1.0f, {0.7f, 0, 0.6f}, -90);
  c.at(1.2f, {0.7f, 0, 0.6f}, -90);
  return c;
}

ClipPlan CornerIn(const char* name, const P& hang) {
  ClipPlan c = Clip(name, 1.0f);
  P turn = hang;
  turn.add(B::Chest, 0, 20).add(B::Head, 0, 30).add(B::RightUpperArm, 0, 0, 25);
  c.pose(0, hang).pose(0.45f, turn).pose(0.9f, hang).pose(1.0f, hang);
  return c;
}

ClipPlan Drop(const char* name, const P& hang) {
  ClipPlan c = Clip(name, 0.5f);
  P let = hang;
  let.set(B::LeftUpperArm, -120, 0, -20).set(B::RightUpperArm, -120, 0, 20);
  c.pose(0, hang).pose(0.4f, let).pose(0.5f, let);
  c.at(0, {0, 0, 0}).at(0.4f, {0, -0.15f, 0}).at(0.5f, {0, -0.15f, 0});
  return c;
}

// The ladder cycle going up two rungs (0.8 m) a second; `down` plays it the other way.
ClipPlan Ladder(const char* name, float direction) {
  ClipPlan c = Clip(name, 1.0f, true);
  for (int i = 0; i < 8; ++i) {
    float ph = i / 8.0f;
    float s = std::sin(kTau * (direction > 0 ? ph : 1 - ph));
    P p;
    p.offset(0, -0.05f, 0.05f);
    p.set(B::Head, -10);
    p.set(B::LeftUpperArm, -140 - 15 * s, 0, -8).set(B::RightUpperArm, -140 + 15 * s, 0, 8);
    p.set(B::LeftLowerArm, -55 + 20 * s).set(B::RightLowerArm, -55 - 20 * s);
    p.set(B::LeftUpperLeg, -35 + 25 * s).set(B::RightUpperLeg, -35 - 25 * s);
    p.set(B::LeftLowerLeg, 55 - 30 * s).set(B::RightLowerLeg, 55 + 30 * s);
    c.pose(ph, p);
  }
  if (direction != 0) c.at(0, {0, 0, 0}).at(1.0f, {0, 0.8f * direction, 0});
  return c;
}

}  // namespace

P HangShape(bool braced) { return braced ? Braced() : FreeHang(); }

std::vector<ClipPlan> ClimbingClips() {
  std::vector<ClipPlan> out;
  const P braced = Braced(), hang = FreeHang(), reach = Reach();

  // ---- grabbing and holding ----
  out.push_back(Hold("Braced Idle", braced));
  out.push_back(Hold("Hang Idle", hang));
  out.push_back(Grab("Brace From Down", reach, braced, 0.05f));
  P falling = reach;
  falling.add(B::LeftUpperLeg, -20).add(B::RightUpperLeg, -30).add(B::LeftLowerLeg, 30);
  out.push_back(Grab("Brace From Top", falling, braced, 0.12f));
  out.push_back(Grab("Begin Hang", reach, hang, 0.08f));
  out.push_back(Grab("Hop Up End", reach, braced, 0.08f));
  out.push_back(Grab("Hop End", reach.Mirrored(), braced, 0.05f));
  out.push_back(Grab("Hang To Braced", hang, braced, 0.0f));
  out.push_back(Grab("Braced To Hang", braced, hang, 0.04f));

  // ---- along the ledge ----
  out.push_back(Shimmy("Braced Shimmy", 1.0f, 0.5f, true));
  out.push_back(Shimmy("Braced Fast Shimmy", 0.5f, 0.5f, true));
  out.push_back(Shimmy("Shimmy", 1.2f, 0.45f, false));
  out.push_back(CornerOut("Brace Corner Out", braced));
  out.push_back(CornerOut("Hang Corner Out", hang));
  out.push_back(CornerIn("Brace Corner In", braced));
  out.push_back(CornerIn("Hang Corner In", hang));
  {
    P look = braced;
    look.set(B::Head, -10, 65).add(B::Chest, 0, 15).set(B::RightUpperArm, -150, 0, 30);
    out.push_back(Hold("Look Side", look, 1.5f));
  }
  {
    ClipPlan c = Clip("Hop Start", 0.45f);
    P coil = braced;
    coil.hips.x += 0.08f;
    coil.hips.y -= 0.08f;
    coil.add(B::LeftLowerArm, -40).add(B::RightLowerArm, -40).add(B::LeftLowerLeg, 15).add(B::RightLowerLeg, 15);
    coil.set(B::Head, -10, 50);
    c.pose(0, braced).pose(0.3f, coil).pose(0.45f, coil);
    c.at(0, {0, 0, 0}).at(0.4f, {0.05f, 0, 0}).at(0.45f, {0.05f, 0, 0});
    out.push_back(c);
  }
  {
    ClipPlan c = Clip("Hop Air", 0.6f);
    P fly = reach;
    fly.set(B::RightUpperArm, -120, 0, 60).set(B::LeftUpperArm, -150, 0, 20).set(B::Head, -10, 40);
    fly.add(B::LeftUpperLeg, 0, 0, -15).add(B::RightUpperLeg, 0, 0, 20);
    c.pose(0, braced).pose(0.2f, fly).pose(0.6f, fly);
    out.push_back(c);
  }

  // ---- up ----
  out.push_back(ClimbUp("Brace Climb Up", braced, 0.2f, false));
  out.push_back(ClimbUp("Hang Climb Up", hang, 0.25f, true));
  {
    ClipPlan c = Clip("Hop Up Start", 0.45f);
    P coil = braced;
    coil.hips.y -= 0.1f;
    coil.add(B::LeftLowerArm, -50).add(B::RightLowerArm, -50).add(B::LeftLowerLeg, 20).add(B::RightLowerLeg, 20);
    c.pose(0, braced).pose(0.25f, coil).pose(0.4f, reach).pose(0.45f, reach);
    c.at(0, {0, 0, 0}).at(0.25f, {0, -0.05f, 0}).at(0.4f, {0, 0.1f, 0}).at(0.45f, {0, 0.1f, 0});
    out.push_back(c);
  }
  {
    ClipPlan c = Clip("Hop Up Air", 0.7f);
    P up = reach;
    up.set(B::LeftUpperArm, -175, 0, -5).set(B::RightUpperArm, -175, 0, 5).set(B::LeftFoot, 30).set(B::RightFoot, 30);
    c.pose(0, reach).pose(0.25f, up).pose(0.7f, up);
    out.push_back(c);
  }

  // ---- down and away ----
  out.push_back(Drop("Brace Drop", braced));
  out.push_back(Drop("Hang Drop", hang));
  {
    P look = braced;
    look.add(B::Chest, 0, 30).set(B::Head, -5, 70).set(B::RightUpperArm, -60, 0, 50).set(B::RightLowerArm, -30);
    out.push_back(Hold("Look Back", look, 1.5f));
  }
  {
    ClipPlan c = Clip("Jump Back Start", 0.5f);
    P coil = braced;
    coil.hips.z += 0.05f;
    coil.add(B::LeftLowerLeg, 20).add(B::RightLowerLeg, 20).add(B::LeftLowerArm, -40).add(B::RightLowerArm, -40);
    coil.add(B::Chest, 0, 25).set(B::Head, -5, 60);
    P push = braced;
    push.add(B::LeftLowerLeg, -60).add(B::RightLowerLeg, -60).add(B::LeftUpperLeg, 30).add(B::RightUpperLeg, 30);
    c.pose(0, braced).pose(0.3f, coil).pose(0.45f, push).pose(0.5f, push);
    c.at(0, {0, 0, 0}).at(0.3f, {0, 0, 0.02f}).at(0.45f, {0, 0.05f, -0.1f}).at(0.5f, {0, 0.05f, -0.1f});
    out.push_back(c);
  }
  {
    ClipPlan c = Clip("Jump Back End", 0.8f);
    P spread = reach;
    spread.set(B::LeftUpperArm, -90, 0, -40).set(B::RightUpperArm, -90, 0, 40);
    c.pose(0, spread).pose(0.4f, reach).pose(0.8f, reach);
    out.push_back(c);
  }

  // ---- from the floor over an edge to hang below it: forward over the edge, a half turn to
  // face the wall, down by the hang offset ----
  {
    ClipPlan c = Clip("Drop To Ledge Below", 1.6f);
    P crouch = Stand();
    Squat(crouch, 0.3f);
    crouch.set(B::Spine, 20).set(B::Head, 20);
    P low = Stand();
    Squat(low, 0.5f);
    low.set(B::Spine, 35).set(B::LeftUpperArm, -60, 0, -10).set(B::RightUpperArm, -60, 0, 10);
    P lower = hang;
    lower.offset(0, -0.3f, 0.1f);
    lower.set(B::LeftUpperArm, -130, 0, -8)
        .set(B::RightUpperArm, -130, 0, 8)
        .set(B::LeftLowerArm, -30)
        .set(B::RightLowerArm, -30);
    lower.set(B::LeftUpperLeg, -40).set(B::LeftLowerLeg, 60);
    c.pose(0, Stand()).pose(0.3f, crouch).pose(0.6f, low).pose(0.9f, lower).pose(1.3f, braced).pose(1.6f, braced);
    c.at(0, {0, 0, 0}, 0).at(0.3f, {0, 0, 0.15f}, 0).at(0.6f, {0, -0.15f, 0.35f}, 90).at(0.9f, {0, -0.8f, 0.5f}, 180);
    c.at(1.3f, {0, -1.5f, 0.5f}, 180).at(1.6f, {0, -1.5f, 0.5f}, 180);
    out.push_back(c);
  }

  // ---- short moves from the ground ----
  {
    // Over a thin obstacle at chest height: the body passes over it (the vault keeps the root's
    // height; the hips carry the body up) and lands 2 m on.
    ClipPlan c = Clip("Vault", 1.0f);
    P plant = Stand();
    plant.set(B::LeftUpperArm, -70, 0, -10).set(B::RightUpperArm, -70, 0, 10).set(B::Spine, 25);
    plant.set(B::LeftUpperLeg, -80).set(B::LeftLowerLeg, 100).set(B::RightUpperLeg, -60).set(B::RightLowerLeg, 110);
    plant.offset(0, 0.15f, 0);
    P over;
    over.offset(0, 0.45f, 0);
    over.set(B::Spine, 15).set(B::LeftUpperArm, -25, 0, -10).set(B::RightUpperArm, -25, 0, 10);
    over.set(B::LeftUpperLeg, -90).set(B::LeftLowerLeg, 60).set(B::RightUpperLeg, -85).set(B::RightLowerLeg, 70);
    P land = Stand();
    Squat(land, 0.2f);
    land.set(B::Spine, 10).set(B::LeftUpperArm, -30, 0, -25).set(B::RightUpperArm, -30, 0, 25);
    c.pose(0, Cycle(0.25f, Gait{}))
        .pose(0.25f, plant)
        .pose(0.45f, over)
        .pose(0.7f, land)
        .pose(0.85f, Stand())
        .pose(1.0f, Stand());
    c.at(0, {0, 0, 0}).at(0.45f, {0, 0.5f, 1.0f}).at(0.85f, {0, 0, 2.0f}).at(1.0f, {0, 0, 2.0f});
    out.push_back(c);
  }
  {
    // Onto a low ledge: up its 0.4 m (the step up's hang offset) and 0.35 m past its edge.
    ClipPlan c = Clip("Step Up", 0.8f);
    P lift = Stand();
    lift.set(B::LeftUpperLeg, -75).set(B::LeftLowerLeg, 95).set(B::LeftFoot, -20).set(B::Spine, 15);
    lift.set(B::LeftUpperArm, 20).set(B::RightUpperArm, -25);
    P push = Stand();
    push.set(B::LeftUpperLeg, -30)
        .set(B::LeftLowerLeg, 30)
        .set(B::RightUpperLeg, 20)
        .set(B::RightLowerLeg, 60)
        .set(B::Spine, 10);
    c.pose(0, Stand()).pose(0.2f, lift).pose(0.45f, push).pose(0.7f, Stand()).pose(0.8f, Stand());
    // The root waits out the ability's 0.1 s cross-fade, which would blend away part of the rise.
    c.at(0, {0, 0, 0})
        .at(0.1f, {0, 0, 0})
        .at(0.45f, {0, 0.4f, 0.2f})
        .at(0.7f, {0, 0.4f, 0.65f})
        .at(0.8f, {0, 0.4f, 0.65f});
    out.push_back(c);
  }
  {
    // Up onto a waist-high ledge: 1 m up (the lower climb's hang offset) and 0.35 m past its edge.
    ClipPlan c = Clip("Lower Climb", 1.1f);
    P hands = Stand();
    hands.set(B::LeftUpperArm, -110, 0, -10).set(B::RightUpperArm, -110, 0, 10).set(B::Spine, 15);
    P knee = Stand();
    knee.offset(0, -0.1f, 0);
    knee.set(B::RightUpperLeg, -100).set(B::RightLowerLeg, 120).set(B::LeftUpperLeg, 15).set(B::LeftLowerLeg, 40);
    knee.set(B::Spine, 30).set(B::Chest, 10).set(B::LeftUpperArm, -30, 0, -15).set(B::RightUpperArm, -30, 0, 15);
    P crouch = Stand();
    Squat(crouch, 0.3f);
    crouch.set(B::Spine, 15);
    c.pose(0, Stand()).pose(0.2f, hands).pose(0.45f, knee).pose(0.7f, crouch).pose(0.95f, Stand()).pose(1.1f, Stand());
    c.at(0, {0, 0, 0})
        .at(0.1f, {0, 0, 0})
        .at(0.6f, {0, 1.0f, 0.15f})
        .at(0.95f, {0, 1.0f, 0.8f})
        .at(1.1f, {0, 1.0f, 0.8f});
    out.push_back(c);
  }

  // ---- ladders and walls ----
  out.push_back(Ladder("Ladder Up", 1));
  out.push_back(Ladder("Ladder Idle", 0));
  out.push_back(Ladder("Ladder Down", -1));
  {
    // Two pulls a cycle, each 0.35 m; the body rests at 0 and at 40 % of the cycle, where the
    // wall climb lets it stop.
    ClipPlan c = Clip("Wall Climb", 1.2f, true);
    P a;
    a.set(B::Head, -25).set(B::LeftUpperArm, -170, 0, -10).set(B::RightUpperArm, -140, 0, 12);
    a.set(B::LeftLowerArm, -10).set(B::RightLowerArm, -60);
    a.set(B::LeftUpperLeg, -20).set(B::LeftLowerLeg, 30).set(B::RightUpperLeg, -60).set(B::RightLowerLeg, 90);
    P b = a.Mirrored();
    c.pose(0, a).pose(0.06f, a).pose(0.36f, b).pose(0.6f, b).pose(1.14f, a).pose(1.2f, a);
    c.at(0, {0, 0, 0}).at(0.06f, {0, 0, 0}).at(0.36f, {0, 0.35f, 0}).at(0.6f, {0, 0.35f, 0}).at(1.14f, {0, 0.7f, 0});
    c.at(1.2f, {0, 0.7f, 0});
    out.push_back(c);
  }
  {
    // Along a wall on the left, leaning in: 3 m/s forward and a rise that falls away again,
    // which the wall run scales by (0, 1.25, 2.25).
    ClipPlan c = Clip("Wall Run", 1.0f);
    Gait g;
    g.thighForward = 50, g.thighBack = 30, g.kneeStance = 25, g.kneeSwing = 95, g.arm = 30, g.elbow = 70, g.lean = 10;
    for (int i = 0; i <= 12; ++i) {
      float t = i / 12.0f;
      P p = Cycle(t * 1.5f, g);
      p.set(B::Hips, 0, 0, 22).set(B::LeftUpperArm, -30, 0, -60);
      c.pose(t, p);
    }
    // It starts at running speed, still rising.
    c.root.push_back(RootKey{0, {0, 0, 0}, 0, glm::vec3(0, 1.8f, 3.0f), {}, {}});
    c.at(0.45f, {0, 0.4f, 1.35f}).at(0.9f, {0, 0.15f, 2.7f}).at(1.0f, {0, 0.1f, 3.0f});
    out.push_back(c);
  }
  return out;
}

}  // namespace animgen
