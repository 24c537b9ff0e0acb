/*
 * Gives a character's bones rigid bodies, colliders and joints, and switches those bodies between
 * kinematic and simulated. Build walks the table of parts from the hips outward, adds what each
 * bone lacks, and records the bodies and colliders it ends up with. It runs from OnCreate, or from
 * EnableRagdoll if it has not succeeded by then. Enabling and disabling afterwards only change the
 * state of the recorded bodies; nothing is taken apart.
 */
#include "engine/physics/Ragdoll.h"

#include <cmath>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::Ragdoll);

namespace {

enum class Shape { Box, Sphere, Capsule };
enum class Kind { None, Cone, Elbow, Knee };

// One row of the build table. `massShare` is relative to the other rows rather than a fraction of
// 1, and the swing and twist limits are read only for Cone joints.
struct Part {
  const char* bone;
  const char* parent;  // the bone whose body this one hangs from
  const char* toward;  // the bone the limb reaches to (its length and direction)
  Shape shape;
  Kind joint;
  float massShare;
  float radiusShare;  // capsule radius as a share of its length
  float swing1, swing2, twist;
};

// Spine stands for "Spine, or Chest without a Spine"; Neck for "Neck, or Head without a Neck".
const Part kParts[] = {
    {"Hips", nullptr, "Spine", Shape::Box, Kind::None, 0.16f, 0, 0, 0, 0},
    {"Spine", "Hips", "Neck", Shape::Box, Kind::Cone, 0.22f, 0, 30, 30, 20},
    {"Head", "Spine", nullptr, Shape::Sphere, Kind::Cone, 0.08f, 0, 40, 40, 40},
    {"LeftUpperArm", "Spine", "LeftLowerArm", Shape::Capsule, Kind::Cone, 0.03f, 0.2f, 70, 70, 40},
    {"LeftLowerArm", "LeftUpperArm", "LeftHand", Shape::Capsule, Kind::Elbow, 0.025f, 0.16f, 0, 0, 0},
    {"RightUpperArm", "Spine", "RightLowerArm", Shape::Capsule, Kind::Cone, 0.03f, 0.2f, 70, 70, 40},
    {"RightLowerArm", "RightUpperArm", "RightHand", Shape::Capsule, Kind::Elbow, 0.025f, 0.16f, 0, 0, 0},
    {"LeftUpperLeg", "Hips", "LeftLowerLeg", Shape::Capsule, Kind::Cone, 0.11f, 0.2f, 60, 30, 20},
    {"LeftLowerLeg", "LeftUpperLeg", "LeftFoot", Shape::Capsule, Kind::Knee, 0.075f, 0.15f, 0, 0, 0},
    {"RightUpperLeg", "Hips", "RightLowerLeg", Shape::Capsule, Kind::Cone, 0.11f, 0.2f, 60, 30, 20},
    {"RightLowerLeg", "RightUpperLeg", "RightFoot", Shape::Capsule, Kind::Knee, 0.075f, 0.15f, 0, 0, 0},
};

// Index of the component with the largest magnitude, the lower index winning a tie: (0.1, -0.4,
// 0.2) gives 1.
int MainAxis(const glm::vec3& v) {
  glm::vec3 a = glm::abs(v);
  return a.x >= a.y && a.x >= a.z ? 0 : (a.y >= a.z ? 1 : 2);
}

}  // namespace

void Ragdoll::Describe(Fields& f) {
  f("totalMass", totalMass);
  f.Require(std::isfinite(totalMass) && totalMass > 0, "totalMass", "must be above 0");
  f.Method("EnableRagdoll", [this](const MethodArg&) { EnableRagdoll(); });
  f.Method("DisableRagdoll", [this](const MethodArg&) { DisableRagdoll(); });
}

void Ragdoll::OnCreate() {
  if (!built_) Build();
}

// Without Hips this returns before `built_` is set, so the next EnableRagdoll tries again.
void Ragdoll::Build() {
  Transform& root = transform();
  auto find = [&](const std::string& name) -> Transform* {
    if (name == "Spine") {
      if (Transform* t = root.Find("Spine")) return t;
      return root.Find("Chest");
    }
    if (name == "Neck") {
      if (Transform* t = root.Find("Neck")) return t;
      return root.Find("Head");
    }
    return root.Find(name);
  };
  Transform* hips = find("Hips");
  if (!hips) {
    Log::Error("Ragdoll on \"" + object().name() + "\": no bone named Hips under the character; no ragdoll made");
    return;
  }
  glm::vec3 forward = root.forward();
  // The full table adds up to 0.94, hence the division by this sum below: with all bones present
  // and a totalMass of 70, Hips gets 70 * 0.16 / 0.94, about 11.9.
  float shares = 0.0f;
  for (const Part& p : kParts)
    if (find(p.bone)) shares += p.massShare;

  struct Made {
    const Part* part;
    Transform* bone;
    Rigidbody* body;
  };
  std::vector<Made> made;
  // Compares the table's name, not the bone's own, so a Chest standing in for Spine is still found
  // as "Spine".
  auto bodyOf = [&](const char* bone) -> Rigidbody* {
    for (auto& m : made)
      if (std::string(m.part->bone) == bone) return m.body;
    return nullptr;
  };

  // A parent's row must come before its children's, because bodyOf sees only the parts already
  // made. Leaving out a part leaves out what hangs from it: no LeftUpperArm, no LeftLowerArm.
  for (const Part& part : kParts) {
    Transform* bone = find(part.bone);
    if (!bone) continue;
    Rigidbody* parentBody = part.parent ? bodyOf(part.parent) : nullptr;
    if (part.parent && !parentBody) continue;  // hangs from a body that is missing
    SceneObject& o = bone->object();
    // On the character's layer: what the character's own casts leave out (its ground check, its
    // camera) leaves out its bones too.
    o.SetLayer(object().layer());
    Transform* toward = part.toward ? find(part.toward) : nullptr;
    // The limb as a local vector (bone units): to the next bone, or along the parent limb.
    glm::vec3 limb(0.0f, 0.2f, 0.0f);
    if (toward) {
      limb = bone->InverseTransformPoint(toward->position());
    } else if (part.shape == Shape::Sphere) {
      // Without a Neck, find returns the Head, which is this very bone; the offset would be zero,
      // so a short step along the character's up is used instead.
      Transform* neck = find("Neck");
      glm::vec3 up = neck && neck != bone ? bone->position() - neck->position() : root.up() * 0.1f;
      limb = bone->InverseTransformVector(up);
    } else if (Transform* parentBone = bone->parent()) {
      // A forearm with no hand bone, for example, takes the offset between shoulder and elbow as
      // its own length and direction.
      limb = bone->InverseTransformVector(bone->position() - parentBone->position());
    }
    // The floor keeps bones that coincide from producing a shape of no size.
    float length = std::max(glm::length(limb), 0.02f);

    // Components already on the bone are kept as they are, so a body set up by hand keeps its mass
    // and its kinematic state. Only new bodies get a share of the mass and start kinematic.
    Rigidbody* rb = o.GetComponent<Rigidbody>();
    if (!rb) {
      rb = &o.AddComponent<Rigidbody>();
      rb->mass = totalMass * part.massShare / shares;
      rb->SetKinematic(true);
    }
    Collider* collider = o.GetComponent<Collider>();
    if (!collider) {
      if (part.shape == Shape::Capsule) {
        auto& c = o.AddComponent<CapsuleCollider>();
        // A capsule lies along one of the bone's axes, so the nearest one is chosen. An upper arm
        // with limb (0, 0.3, 0) gets direction 1, radius 0.06, height 0.3 and centre (0, 0.15, 0).
        c.SetDirection(MainAxis(limb));
        c.SetRadius(length * part.radiusShare);
        c.SetHeight(length);
        c.SetCenter(limb * 0.5f);
        collider = &c;
      } else if (part.shape == Shape::Sphere) {
        auto& c = o.AddComponent<SphereCollider>();
        float r = std::max(length, 0.05f);
        c.SetRadius(r);
        c.SetCenter(math::Normalized(limb) * r * 0.5f);
        collider = &c;
      } else {
        // A box along the limb, as wide as the legs (hips) or the shoulders (spine) are apart.
        bool isHips = &part == &kParts[0];
        Transform* l = find(isHips ? "LeftUpperLeg" : "LeftUpperArm");
        Transform* r = find(isHips ? "RightUpperLeg" : "RightUpperArm");
        glm::vec3 across =
            l && r ? bone->InverseTransformVector(l->position() - r->position()) : glm::vec3(length, 0, 0);
        int up = MainAxis(limb), side = MainAxis(across);
        // The three axes must differ, or one size would overwrite another and leave a component
        // unset. As the indices add up to 3, the last is what remains: up 1 and side 0 leave depth
        // 2.
        if (side == up) side = (up + 1) % 3;
        int depth = 3 - up - side;
        glm::vec3 size;
        size[up] = length;
        // Hips of length 0.1 with the legs 0.2 apart become 0.3 wide and 0.165 deep.
        size[side] = std::max(glm::length(across) * (isHips ? 1.5f : 1.1f), length * 0.5f);
        size[depth] = size[side] * 0.55f;
        auto& c = o.AddComponent<BoxCollider>();
        c.SetSize(size);
        c.SetCenter(limb * 0.5f);
        collider = &c;
      }
    }
    // Hips has no parent body and so never gets here, which leaves only elbows and knees for the
    // else branch.
    if (parentBody && !o.GetComponent<Joint>()) {
      // Worked out in world space, where it can be crossed with the character's forward; the joint
      // axes are then turned back into the bone's space.
      glm::vec3 dir = math::Normalized(bone->TransformVector(limb));
      if (part.joint == Kind::Cone) {
        auto& j = o.AddComponent<ConeTwistJoint>();
        j.axis = bone->InverseTransformDirection(dir);
        j.swingAxis = bone->InverseTransformDirection(forward);
        j.swingSpan1 = part.swing1;
        j.swingSpan2 = part.swing2;
        j.twistSpan = part.twist;
        j.connectedBody = parentBody;
        j.Rebuild();
      } else {
        // Turning about dir x forward swings the limb toward forward: elbows bend that way, knees
        // the other.
        glm::vec3 hingeAxis = math::Normalized(glm::cross(dir, forward));
        // A limb pointing straight along forward has no cross product with it, so the character's
        // right serves as the hinge axis.
        if (hingeAxis == glm::vec3(0.0f)) hingeAxis = root.right();
        auto& j = o.AddComponent<HingeJoint>();
        j.axis = bone->InverseTransformDirection(hingeAxis);
        j.useLimits = true;
        j.minAngle = part.joint == Kind::Elbow ? 0.0f : -140.0f;
        j.maxAngle = part.joint == Kind::Elbow ? 140.0f : 0.0f;
        j.connectedBody = parentBody;
        // Rebuild comes last, when the axis, limits and connected body all hold their final
        // values.
        j.Rebuild();
      }
    }
    // Recorded even if the bone had its own components, so Enable and Disable switch those bodies
    // too.
    made.push_back({&part, bone, rb});
  }

  bodies_.clear();
  colliders_.clear();
  for (auto& m : made) {
    bodies_.emplace_back(m.body);
    for (Collider* c : m.bone->object().GetComponents<Collider>()) colliders_.emplace_back(c);
  }
  // No collisions among the ragdoll's own parts, nor with the character's capsule.
  std::vector<Collider*> own = object().GetComponents<Collider>();
  // Starting `k` at i + 1 takes each pair once: 11 colliders make 55 pairs. Colliders added to the
  // character or its bones after this are not covered.
  for (size_t i = 0; i < colliders_.size(); ++i) {
    for (size_t k = i + 1; k < colliders_.size(); ++k) Physics::IgnoreCollision(*colliders_[i], *colliders_[k]);
    for (Collider* c : own) Physics::IgnoreCollision(*colliders_[i], *c);
  }
  built_ = true;
}

// Every body gets the same velocity, so the parts set off together without pulling at their
// joints. Kinematic is turned off first, since a kinematic body is moved by its transform and not
// by its velocity.
void Ragdoll::EnableRagdoll(const glm::vec3& velocity) {
  if (!built_) Build();
  for (auto& b : bodies_) {
    if (!b) continue;
    b->SetKinematic(false);
    b->SetUseGravity(true);
    b->SetVelocity(velocity);
  }
  active_ = true;
}

// Bodies, colliders, joints and ignored pairs stay in place, so the ragdoll can be enabled again
// without another Build.
void Ragdoll::DisableRagdoll() {
  for (auto& b : bodies_)
    if (b) b->SetKinematic(true);
  active_ = false;
}

}  // namespace engine
