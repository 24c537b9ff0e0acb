// Racing your past self in level 1, through the level's recorded clearing run: a first clear
// leaves a best time and a ghost; the level played again shows the ghost running that first clear
// where it ran, touching nothing, going back with a rewind; a slower clear keeps the best and the
// ghost, a faster one replaces both.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Text.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/race/GhostRun.h"
#include "game/race/GhostRunner.h"
#include "game/race/RaceController.h"
#include "game/race/RaceRecords.h"
#include "game/timecontrol/TimeRewindController.h"
#include "support/GameProcess.h"
#include "support/LevelRuns.h"
#include "support/LevelWorld.h"

namespace race_scenario_test {

using testing_support::LevelWorld;
using testing_support::ReadText;
using testing_support::TempDir;

// Level 1's recorded clearing run up to the finish, with `wait` seconds of standing still put in
// before the moment `at` (seconds of the run) and the rewind held over [rewindFrom, rewindTo).
std::string Script(double at, double wait, double rewindFrom = 0, double rewindTo = 0) {
  nlohmann::json run = nlohmann::json::parse(ReadText(testing_support::ClearingRunScript("level_1")));
  nlohmann::json out = nlohmann::json::array();
  for (auto action : run) {
    if (action.contains("tap") && action["tap"] != "SkipButton") break;  // the result screen's
    if (action.contains("time") && action["time"].get<double>() >= at)
      action["time"] = action["time"].get<double>() + wait;
    out.push_back(action);
  }
  if (rewindTo > rewindFrom) {
    out.push_back({{"time", rewindFrom}, {"press", "TimeRewind"}});
    out.push_back({{"time", rewindTo}, {"release", "TimeRewind"}});
  }
  std::stable_sort(out.begin(), out.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
    return a.value("time", 0.0) < b.value("time", 0.0);
  });
  return out.dump();
}

// Where the player was at each moment of play of a run.
struct Path {
  std::vector<double> time;
  std::vector<glm::vec3> position;
  std::vector<std::string> state;  // what the animator showed (or faded to)

  glm::vec3 At(double t) const {
    auto later = std::upper_bound(time.begin(), time.end(), t);
    if (later == time.begin()) return position.front();
    if (later == time.end()) return position.back();
    const size_t b = later - time.begin();
    const float k = static_cast<float>((t - time[b - 1]) / std::max(1e-9, time[b] - time[b - 1]));
    return position[b - 1] + (position[b] - position[b - 1]) * k;
  }
  std::string StateAt(double t) const {
    auto later = std::upper_bound(time.begin(), time.end(), t);
    return state[std::max<size_t>(1, later - time.begin()) - 1];
  }
};

struct Played {
  bool cleared = false;
  RaceController::Result result;
  std::string card;  // the race card's texts
};

// Level 1 played from its tour with `script`, the player's data in `data` as a launch of the game
// keeps it; `eachFrame` looks at every frame of play.
Played PlayLevel1(const TempDir& data, const std::string& script,
                  const std::function<void(LevelWorld&, RaceController&)>& eachFrame = {}) {
  LevelWorld world;
  engine::Preferences::Open(data.path());
  testing_support::PrepareForLevel(1);
  Globals::s_ToursSeen.clear();
  world.input->Play(engine::InputScript::Parse(script, "race.json", engine::Input::map()));
  world.Load("level_1", false);
  RaceController* race = world.scene().FindObjectOfType<RaceController>();
  EXPECT_TRUE(race && race->racing());
  Played out;
  if (!race) return out;
  for (int i = 0; i < 60 * 60 && !out.cleared; ++i) {
    world.Step();
    if (eachFrame) eachFrame(world, *race);
    out.cleared = world.state() == EGameState::LEVEL_CLEARED;
  }
  world.StepSeconds(1.5);  // the result screen reveals its rows and the race card
  if (race->result()) out.result = *race->result();
  for (const char* name : {"RaceMedalName", "RaceBest", "RaceNext"})
    if (engine::SceneObject* o = world.Find(name))
      if (auto* t = o->GetComponent<engine::Text>(); t && o->activeInHierarchy()) out.card += t->text + " | ";
  if (engine::SceneObject* ribbon = world.Find("RaceNewBest"); ribbon && ribbon->activeInHierarchy())
    out.card += "NEW BEST!";
  return out;
}

std::string StateOf(const engine::Animator& a) {
  return (a.IsInTransition(0) ? a.GetNextAnimatorStateInfo(0) : a.GetCurrentAnimatorStateInfo(0)).fullPath;
}

TEST(RaceScenarioTest, TheGhostRunsTheBestClearAndASlowerClearKeepsItWhileAFasterOneReplacesIt) {
  TempDir data;
  const std::string ghostFile = data.file("ghosts/level_1.ghost");

  // A first clear, a second and more slow: the best time and the ghost.
  Path first;
  Played one = PlayLevel1(data, Script(1.0, 1.2), [&](LevelWorld& world, RaceController& race) {
    if (world.state() != EGameState::RUNNING) return;
    auto* player = world.scene().FindWithTag("Player");
    first.time.push_back(race.playTime());
    first.position.push_back(player->transform().position());
    first.state.push_back(StateOf(*player->GetComponent<engine::Animator>()));
  });
  ASSERT_TRUE(one.cleared);
  EXPECT_TRUE(one.result.clean);
  EXPECT_TRUE(one.result.newBest);
  EXPECT_FALSE(one.result.previousBest);
  EXPECT_EQ(RaceRecords::Best("level_1"), one.result.time);
  EXPECT_NE(one.card.find("your first best"), std::string::npos) << one.card;
  ASSERT_TRUE(std::filesystem::exists(ghostFile));
  const std::string firstGhost = ReadText(ghostFile);
  EXPECT_LT(firstGhost.size(), 20u * 1024u) << "a 25 s run";

  // Again, standing still for 3 s on the quay after the third jump and rewinding 0.6 s of it.
  int framesShown = 0, farFromPath = 0, stateMatches = 0, rewindFrames = 0;
  bool shownInTour = false, aBody = false, recordedPastPlay = false;
  double lastRewindPlay = 1e9, rewindStartPlay = -1, rewindEndPlay = -1, ghostDuration = 0;
  glm::vec3 ghostBeforeRewind{0.0f}, ghostAfterRewind{0.0f};
  Played two = PlayLevel1(data, Script(9.2, 3.0, 11.55, 12.15), [&](LevelWorld& world, RaceController& race) {
    GhostRunner* ghost = world.scene().FindObjectOfType<GhostRunner>();
    ASSERT_NE(ghost, nullptr);
    ASSERT_TRUE(ghost->run());
    ghostDuration = ghost->run()->duration();
    if (world.state() == EGameState::LEVEL_OVERVIEW) shownInTour |= ghost->shown();
    if (!ghost->shown() || race.playTime() > ghostDuration) return;
    ++framesShown;
    const glm::vec3 at = ghost->transform().position();
    const double play = race.playTime();
    if (play <= first.time.back() && glm::length(at - first.At(play)) > 0.03f) ++farFromPath;
    GhostSample moment = ghost->run()->At(play);
    if (moment.state >= 0 && ghost->run()->stateNames[moment.state] == first.StateAt(play)) ++stateMatches;
    // Not a body: nothing to collide with, nothing the hazards and the finish could see.
    aBody |= !ghost->object().GetComponentsInChildren<engine::Collider>(true).empty() ||
             !ghost->object().GetComponentsInChildren<engine::Rigidbody>(true).empty() ||
             ghost->object().CompareTag("Player");
    for (engine::Collider* c : engine::Physics::OverlapSphere(at + glm::vec3(0, 1, 0), 0.6f))
      aBody |= c->transform().IsChildOf(&ghost->transform());

    auto* rewind = world.scene().FindObjectOfType<TimeRewindController>();
    if (rewind->mIsRewinding()) {
      if (rewindFrames++ == 0) rewindStartPlay = play;
      EXPECT_LE(play, lastRewindPlay + 1e-9) << "the clock of play goes back with the world";
      lastRewindPlay = play;
      ghostAfterRewind = at;
      rewindEndPlay = play;
    } else if (rewindFrames == 0) {
      ghostBeforeRewind = at;
    } else {
      // The run recorded forgets what the rewind undid: it goes on from the moment rewound to.
      recordedPastPlay |= race.recording()->duration() > play + 1e-9;
    }
  });
  ASSERT_TRUE(two.cleared);
  EXPECT_FALSE(shownInTour) << "the ghost starts with play, not in the camera tour";
  EXPECT_GT(framesShown, 1000);
  EXPECT_EQ(farFromPath, 0) << "the ghost follows the first clear's path within 3 cm";
  EXPECT_GT(stateMatches, framesShown * 95 / 100) << "it runs, jumps, hangs and climbs as it did";
  EXPECT_FALSE(aBody);
  EXPECT_GT(rewindFrames, 20);
  EXPECT_FALSE(recordedPastPlay) << "the run recorded goes on from the moment rewound to";
  EXPECT_NEAR(rewindStartPlay - rewindEndPlay, 0.9, 0.1) << "0.6 s held at 1.5 times";
  EXPECT_GT(glm::length(ghostBeforeRewind - ghostAfterRewind), 1.0f) << "the climbing ghost went back with the rewind";
  EXPECT_GT(two.result.time, ghostDuration + 1.5) << "the ghost reaching the finish first cleared nothing";
  EXPECT_FALSE(two.result.newBest);
  EXPECT_EQ(two.result.previousBest, one.result.time);
  EXPECT_EQ(RaceRecords::Best("level_1"), one.result.time);
  EXPECT_EQ(ReadText(ghostFile), firstGhost) << "the slower run is no ghost";
  EXPECT_NE(two.card.find("best " + RaceRecords::FormatTime(one.result.time)), std::string::npos) << two.card;

  // The recorded run as it is, faster than the first: the new best and the new ghost.
  Played three = PlayLevel1(data, Script(1e9, 0.0));
  ASSERT_TRUE(three.cleared);
  EXPECT_LT(three.result.time, one.result.time - 1.0);
  EXPECT_TRUE(three.result.newBest);
  EXPECT_EQ(three.result.previousBest, one.result.time);
  EXPECT_EQ(three.result.medal, EMedal::GOLD);
  EXPECT_NE(three.card.find("GOLD | was " + RaceRecords::FormatTime(one.result.time) + " | the top medal | NEW BEST!"),
            std::string::npos)
      << three.card;
  EXPECT_EQ(RaceRecords::Best("level_1"), three.result.time);
  GhostRun stored;
  ASSERT_TRUE(GhostRun::Decode(ReadText(ghostFile), stored, nullptr));
  EXPECT_NEAR(stored.clearTime, three.result.time, 1e-6);
}

}  // namespace race_scenario_test
