// Surface properties of a collider: friction and bounciness, and how two touching surfaces combine
// them. A material is a small value. Named materials are listed in assets/physics_materials.json;
// a field can name one, {"name": "Frictionless"}, and any value given beside the name overrides the
// named one's. When two surfaces use different combine modes, the higher of Average < Minimum <
// Multiply < Maximum decides.
//
// A default-constructed material is "none": it has the default surface values (friction 0.6, no
// bounce), so a collider with it behaves as a collider without a material, and fields that allow no
// material (an ability's material) read `none` as "keep what is there". A field left out of a file,
// or given as {}, reads as none; any value or a name makes it a real material.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace engine {

class Fields;

struct PhysicsMaterialError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class PhysicsCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

struct PhysicsMaterial {
  PhysicsMaterial() = default;
  PhysicsMaterial(float dynamicFriction, float staticFriction, float bounciness,
                  PhysicsCombine frictionCombine = PhysicsCombine::Average,
                  PhysicsCombine bounceCombine = PhysicsCombine::Average);

  std::string name;              // empty for a material made in code or inline in a file
  float dynamicFriction = 0.6f;  // friction while sliding, 0 or more
  float staticFriction = 0.6f;   // friction that holds a resting body, 0 or more
  float bounciness = 0.0f;       // 0 (no bounce) to 1 (no energy lost)
  PhysicsCombine frictionCombine = PhysicsCombine::Average;
  PhysicsCombine bounceCombine = PhysicsCombine::Average;
  bool none = true;  // see above

  bool operator==(const PhysicsMaterial&) const = default;

  void Describe(Fields& f);

  // A material of assets/physics_materials.json by name; empty if there is none of that name.
  // The file is read on first use if LoadLibrary has not read it (a damaged one then throws).
  static std::optional<PhysicsMaterial> Find(const std::string& name);
  // Reads the file (the game does at start-up); a damaged file is refused with one
  // PhysicsMaterialError naming the file and the field, and the materials read before stay.
  static void LoadLibrary();

  // How two surfaces' values combine into the value of their contact.
  static float Combine(float a, PhysicsCombine modeA, float b, PhysicsCombine modeB);
};

}  // namespace engine
