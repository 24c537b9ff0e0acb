// The level designers' showroom (assets/scenes/pieces.json): every piece of assets/templates/ is in
// it, and each hazard and platform piece, built from its template alone, does its work when the
// character comes: the crusher slams, the shooters fire, the thrasher strikes, the mover runs, the
// plank gives way, the spikes rise, the tornado and the pickups do what they do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/gameplay/hazards/Projectile.h"
#include "game/gameplay/hazards/laser.h"
#include "game/timecontrol/CountdownTimer.h"
#include "support/LevelWorld.h"

// A namespace of its own rather than a file-local one: a unity build puts this file in a batch
// with others whose helpers may share these names.
namespace pieces_scenario {

using testing_support::LevelWorld;
using Varnhal::ThirdPersonSystem::EventsRegister;

// The templates a level scene is built on rather than built from.
const std::set<std::string> kKitParts = {"level_kit",      "character",    "character_figure", "camera_rig",
                                         "touch_controls", "pause_dialog", "settings_panel",   "adverts"};

TEST(PiecesScenarioTest, EveryPieceOfTheTemplatesIsInTheShowroom) {
  std::ifstream in(std::string(RETRO_SOURCE_ASSETS) + "/scenes/pieces.json");
  std::stringstream text;
  text << in.rdbuf();
  for (const auto& e : std::filesystem::directory_iterator(std::string(RETRO_SOURCE_ASSETS) + "/templates")) {
    const std::string name = e.path().stem().string();
    if (kKitParts.count(name)) continue;
    const bool shown = text.str().find("\"template\": \"" + name + "\"") != std::string::npos;
    // A piece other pieces are made of (a spike of the spike bed) is shown in them.
    EXPECT_TRUE(shown || name == "spike") << "the showroom has no " << name;
  }
}

class Showroom : public ::testing::Test {
 public:
  void SetUp() override {
    world.Load("pieces");
    world.RecordEvents();
    world.Step();
  }
  engine::SceneObject& Player() { return *world.scene().FindWithTag("Player"); }
  void PutPlayer(const glm::vec3& at) { Player().transform().SetPosition(at); }
  glm::vec3 At(const std::string& name) { return world.Find(name)->transform().position(); }
  float Clock() { return world.scene().FindObjectOfType<CountdownTimer>()->m_RemainingTime; }
  // Objects of the pool's copies of `T` that are out.
  template <class T>
  int Out() {
    int n = 0;
    for (T* shot : world.scene().FindObjectsOfType<T>()) n += shot->object().activeInHierarchy();
    return n;
  }

  LevelWorld world;
};

TEST_F(Showroom, EachHazardAndPlatformWorksFromItsTemplate) {
  struct Case {
    const char* piece;
    glm::vec3 stand;  // where the character is put
    double seconds;
    std::function<std::string(Showroom&)> before;  // a reading before
    std::function<bool(Showroom&, const std::string&)> after;
  };
  auto pos = [](const char* name) {
    return [name](Showroom& s) {
      const glm::vec3 p = s.At(name);
      return std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
    };
  };
  auto moved = [](const char* name, glm::vec3 axis, float by) {
    return [name, axis, by](Showroom& s, const std::string& before) {
      std::istringstream in(before);
      glm::vec3 b;
      in >> b.x >> b.y >> b.z;
      return glm::dot(s.At(name) - b, axis) >= by;
    };
  };
  const Case cases[] = {
      {"crusher", {0, 0, 58.5}, 2.0, pos("Crusher Block"), moved("Crusher Block", {0, 0, -1}, 5.0f)},
      {"thrasher", {-3, 0, 98}, 3.0, pos("Thrasher"), moved("Thrasher", {0, -1, 0}, 1.0f)},
      {"mover", {-3, 0, 106}, 2.0, pos("Platform"), moved("Platform", {0, 0, 1}, 1.5f)},
      {"spike_bed", {2.5, 0.1, 50}, 1.0, pos("Floor Spikes 1"), moved("Floor Spikes 1", {0, 1, 0}, 1.0f)},
      {"shooter",
       {0, 0, 74},
       3.5,
       [](Showroom&) { return std::string(); },
       [](Showroom& s, const std::string&) { return s.Out<Projectile>() > 0; }},
      {"laser_turret",
       {0, 0, 86},
       2.5,
       [](Showroom&) { return std::string(); },
       [](Showroom& s, const std::string&) { return s.Out<laser>() > 0; }},
      {"breaking_plank",
       {0, 0.2, 128.5},
       2.0,
       [](Showroom&) { return std::string(); },
       [](Showroom& s, const std::string&) { return !s.world.Find("Plank"); }},
      {"tornado",
       {2.5, 0, 137},
       1.5,
       [](Showroom&) { return std::string(); },
       [](Showroom& s, const std::string&) { return s.world.Count(EventsRegister::EVENT_DAMAGE_IMPACT) > 0; }},
      {"time_pickup",
       {-3, 0, 36},
       0.5,
       [](Showroom& s) { return std::to_string(s.Clock()); },
       [](Showroom& s, const std::string& before) { return s.Clock() > std::stof(before) + 4.0f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.piece);
    world.events.clear();
    const std::string before = c.before(*this);
    PutPlayer(c.stand);
    bool done = false;
    for (int i = 0; i < static_cast<int>(c.seconds * 60) && !done; ++i) {
      world.Step();
      done = c.after(*this, before);
    }
    EXPECT_TRUE(done) << c.piece << " did nothing with the character by it";
  }
}

}  // namespace pieces_scenario
