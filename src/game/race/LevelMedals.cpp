/*
 * Turns clear times into medals by three ascending time marks. The marks come either from a
 * component built with its level or, through ReadFromLevelFile, straight from the level's JSON;
 * both ways go through Describe, so the same checks apply. MedalFor relies on the order those
 * checks enforce.
 */
#include "game/race/LevelMedals.h"

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/JsonFile.h"
#include "engine/scene/SceneFile.h"

ENGINE_REGISTER_COMPONENT(LevelMedals);

void LevelMedals::Describe(engine::Fields& f) {
  f("gold", gold);
  f("silver", silver);
  f("bronze", bronze);
  f.Require(gold > 0.0f, "gold", "must be a clear time above 0 seconds");
  f.Require(silver >= gold, "silver", "must be at least the gold mark");
  f.Require(bronze >= silver, "bronze", "must be at least the silver mark");
}

// Each mark is inclusive and the strictest is tried first. With marks 24, 30 and 45, a time of
// 24.0 wins gold, 24.001 silver, 45.0 bronze and 45.001 nothing.
EMedal LevelMedals::Marks::MedalFor(double seconds) const {
  if (seconds <= gold) return EMedal::GOLD;
  if (seconds <= silver) return EMedal::SILVER;
  if (seconds <= bronze) return EMedal::BRONZE;
  return EMedal::NONE;
}

float LevelMedals::Marks::MarkOf(EMedal medal) const {
  switch (medal) {
    case EMedal::GOLD: return gold;
    case EMedal::SILVER: return silver;
    case EMedal::BRONZE: return bronze;
    case EMedal::NONE: break;
  }
  return 0.0f;
}

const char* LevelMedals::Name(EMedal medal) {
  switch (medal) {
    case EMedal::GOLD: return "GOLD";
    case EMedal::SILVER: return "SILVER";
    case EMedal::BRONZE: return "BRONZE";
    case EMedal::NONE: break;
  }
  return "";
}

// Relies on the enum's values rising by one from NONE to GOLD: NONE gives BRONZE, SILVER gives
// GOLD. GOLD is handled apart because 4 is no medal.
EMedal LevelMedals::Next(EMedal medal) {
  return medal == EMedal::GOLD ? EMedal::NONE : static_cast<EMedal>(static_cast<int>(medal) + 1);
}

std::optional<LevelMedals::Marks> LevelMedals::ReadFromLevelFile(const std::string& sceneName, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<Marks> {
    // Callers that do not want the reason may pass a null error.
    if (error) *error = why;
    return std::nullopt;
  };
  const std::string path = engine::SceneFile::ScenePath(sceneName);
  std::string why;
  auto text = engine::Assets::ReadText(path, &why);
  if (!text) return fail(path + " " + why);
  nlohmann::json j;
  engine::JsonFile::Failure failure;
  if (!engine::JsonFile::Parse(*text, j, &failure, {.comments = true}))
    return fail(engine::JsonFile::Message(path, failure));
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) return fail(path + ": no \"objects\" list");
  // Only the top-level objects are searched, not their children, and the first LevelMedals
  // component decides: its marks or its error are returned and later ones are not read.
  for (const auto& object : j["objects"]) {
    if (!object.is_object() || !object.contains("components") || !object["components"].is_array()) continue;
    for (const auto& component : object["components"]) {
      if (!component.is_object() || component.value("type", std::string()) != "LevelMedals") continue;
      // Read by the component's own description, so the marks are checked as a level load checks them.
      LevelMedals medals;
      try {
        engine::Fields f = engine::Fields::Reader(&component, {});
        medals.Describe(f);
        f.FinishObject({"type", "id", "enabled"});
      } catch (const engine::FieldError& e) {
        return fail(path + ": object \"" + object.value("name", std::string()) + "\", component LevelMedals, field \"" +
                    e.field + "\": " + e.what());
      }
      return medals.marks();
    }
  }
  return fail(path + ": no LevelMedals component on a top-level object (the level's medal marks)");
}
