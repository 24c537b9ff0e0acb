// The screens outside the levels: the start-up screen, the level selection with its locks and
// its scrolling list, the settings panel, the final screen and the pages they open.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/SystemBrowser.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiNavigator.h"
#include "game/events/Globals.h"
#include "game/flow/GameController.h"
#include "game/flow/LevelElement.h"
#include "game/flow/MainMenu.h"
#include "game/flow/SFXController.h"
#include "game/flow/Settings.h"
#include "game/flow/finalScene.h"
#include "support/GameProcess.h"
#include "support/LogExpectations.h"
#include "support/TestWorld.h"

namespace {

using engine::Preferences;

class MenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser = &static_cast<engine::RecordingBrowser&>(
        engine::SystemBrowser::SetBackend(std::make_unique<engine::RecordingBrowser>()));
  }
  void TearDown() override { engine::SystemBrowser::SetBackend(nullptr); }

  // Returns a reference to spare the tests their null checks; the name must exist in the loaded
  // scene.
  engine::SceneObject& Find(const std::string& name) {
    engine::SceneObject* o = world.scene().Find(name);
    if (!o) ADD_FAILURE() << "no object " << name;
    return *o;
  }
  template <class T>
  T& Get(const std::string& name) {
    // The lookup goes through Find, so a wrong object name and a missing component give different
    // messages.
    T* t = Find(name).GetComponent<T>();
    if (!t) ADD_FAILURE() << name << " has no such component";
    return *t;
  }
  // Preferences that the screen should show have to be stored before this call. The returned menu
  // belongs to the scene just loaded, so a reference from an earlier call must not be used after
  // the next load.
  MainMenu& LoadMenu() {
    world.LoadScene("LevelSelection");
    world.Step(2);
    return *world.scene().FindObjectOfType<MainMenu>();
  }

  // The level selection with its last button made to open `level` instead, a level the game does
  // not ship.
  void LoadMenuWithLastButtonOpening(int level) {
    nlohmann::json scene = nlohmann::json::parse(
        testing_support::ReadText(std::string(RETRO_SOURCE_ASSETS) + "/scenes/LevelSelection.json"));
    std::function<void(nlohmann::json&)> visit = [&](nlohmann::json& o) {
      if (o.value("name", "") == "Level8Button")
        for (auto& c : o["components"])
          if (c["type"] == "LevelElement") c["levelID"] = level;
      if (o.contains("children"))
        for (auto& child : o["children"]) visit(child);
    };
    for (auto& o : scene["objects"]) visit(o);
    world.LoadText(scene.dump(), "LevelSelection");
    world.Step(2);
  }

  testing_support::TestWorld world;
  engine::RecordingBrowser* browser = nullptr;
};

TEST_F(MenusTest, TheStartUpScreenLeadsAFirstTimePlayerToTheTutorialAndEveryoneElseToTheLevelSelection) {
  struct Case {
    bool skipStored;
    const char* target;
  } cases[] = {{false, "tutorial_level"}, {true, "LevelSelection"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // Stored values outlive a scene load, so each case starts from an empty store.
    Preferences::DeleteAll();
    // Only its existence counts, whatever the value.
    if (c.skipStored) Preferences::SetInt("SKIP_TUTORIAL", 0);
    world.LoadScene("Dedication");
    // Together with the loop below this brackets the change: not yet after 4.9 s, but within 30
    // more frames.
    world.StepSeconds(4.9);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Dedication");
    int frames = 0;
    while (engine::SceneManager::ActiveSceneName() == "Dedication" && frames++ < 30) world.Step();
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "LoadingScene");
    EXPECT_EQ(Globals::nextSceneName, c.target);
    // The loading scene starts its load in the first of these frames and gives way to the target
    // in the second.
    world.Step(2);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), c.target);
  }
}

TEST_F(MenusTest, ALevelButtonOpensOnceThePreviousLevelIsClearedAndALockedOneIsGreyedOnce) {
  struct Case {
    const char* stored;  // a "LEVEL_" key present
    int level;
    bool unlocked;
  } keys[] = {
      {"", 0, true},         {"", 1, true},  // nothing comes before the tutorial and the first level
      {"", 2, false},        {"LEVEL_1", 2, true}, {"LEVEL_2", 2, false},  // level 2 opens exactly with the level-1 key
      {"LEVEL_1", 4, false}, {"LEVEL_3", 4, true},
  };
  for (const Case& c : keys) {
    SCOPED_TRACE(std::string(c.stored) + " level " + std::to_string(c.level));
    Preferences::DeleteAll();
    if (*c.stored) Preferences::SetInt(c.stored, 1);
    EXPECT_EQ(LevelElement::IsUnlocked(c.level), c.unlocked);
  }

  // On the level selection: open buttons, a locked one, and one whose level is unlocked but not
  // shipped (it would leave the player on the loading screen).
  Case cases[] = {{"", 0, true}, {"", 1, true}, {"", 2, false}, {"LEVEL_1", 2, true}, {"LEVEL_10", 11, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " level " + std::to_string(c.level));
    Preferences::DeleteAll();
    if (*c.stored) Preferences::SetInt(c.stored, 1);
    if (c.level == 11)
      LoadMenuWithLastButtonOpening(11);
    else
      LoadMenu();
    engine::SceneObject& button = Find(c.level == 11 ? "Level8Button" : "Level" + std::to_string(c.level) + "Button");
    EXPECT_EQ(button.GetComponent<engine::Button>()->IsInteractable(), c.unlocked);
    // The button's own image and its texts as the scene file has them, at half brightness when
    // locked (alpha untouched); the lock shows on a locked button only.
    const float k = c.unlocked ? 1.0f : 0.5f;
    std::map<std::string, glm::vec4> colours;
    for (engine::Graphic* g : button.GetComponentsInChildren<engine::Graphic>(true))
      colours[g->object().name()] = g->color;
    EXPECT_NEAR(colours[button.name()].r, 0.13f * k, 1e-4);
    EXPECT_NEAR(colours["Name"].g, 0.98f * k, 1e-4);
    EXPECT_NEAR(colours["LockIcon"].b, 1.0f * k, 1e-4);
    EXPECT_FLOAT_EQ(colours["Name"].a, 1.0f);
    for (engine::Graphic* g : button.GetComponentsInChildren<engine::Graphic>(true))
      if (g->object().name() == "Lock") {
        EXPECT_EQ(g->object().activeSelf(), !c.unlocked);
      }
  }
}

TEST_F(MenusTest, SelectingALevelStoresItsIndexAndGoesThroughTheLoadingScene) {
  MainMenu& menu = LoadMenu();
  struct Case {
    int index;
    const char* scene;
  } cases[] = {{0, "tutorial_level"}, {7, "level_7"}, {12, "level_12"}};
  // No frame runs between these calls, so the requested scene does not replace the menu and the
  // same reference serves all three. Index 0 maps to the tutorial, any other here to its number,
  // even 12, which is past the eight levels on the list.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    menu.OnLevelSelected(c.index);
    EXPECT_EQ(Globals::currentLevelIndex, c.index);
    EXPECT_EQ(Globals::nextSceneName, c.scene);
  }
  // A press of the tutorial's button: the loading scene comes next frame.
  Get<engine::Button>("Level0Button").Press();
  world.Step();
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "LoadingScene");
  // The loop above left 12 here, so the 0 comes from the press.
  EXPECT_EQ(Globals::currentLevelIndex, 0);
}

// A ninth of the range is about 0.111. A tick is due once the list has moved at least about that
// far since the last one, and one move gives one tick however long it is.
TEST_F(MenusTest, TheListTicksOncePerNinthOfItsScrollRange) {
  MainMenu& menu = LoadMenu();
  engine::ScrollView& list = *menu.m_LevelsScroller;
  EXPECT_FLOAT_EQ(list.verticalNormalizedPosition(), 1.0f);
  int ticks = 0;
  float last = menu.lastScrollerPosition;
  auto moveTo = [&](float position) {
    list.SetVerticalNormalizedPosition(position);
    world.Step();  // the list reports its moves once a frame
    // The menu changes lastScrollerPosition when it ticks and leaves it alone otherwise, which
    // makes a change in it a way to count ticks.
    if (menu.lastScrollerPosition != last) ++ticks;
    last = menu.lastScrollerPosition;
  };
  // Almost three ninths, yet a single tick, because the distance arrives in one report.
  moveTo(0.7f);  // 0.3 of the range in one move
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(SFXController::mInstance->source->clip, "ui_scrolling");
  ticks = 0;
  // From 0.7 each step covers 0.12, just over a ninth, so all three tick.
  for (float p : {0.58f, 0.46f, 0.34f}) moveTo(p);  // three moves of 0.12
  EXPECT_EQ(ticks, 3);
  ticks = 0;
  // Measured from the last tick at 0.34 the distances are 0.04, 0.08 and 0.04, each below a ninth;
  // the moves must not be added up regardless of direction.
  for (float p : {0.30f, 0.26f, 0.30f}) moveTo(p);  // small moves do not tick
  EXPECT_EQ(ticks, 0);
}

TEST_F(MenusTest, TheSettingsShowWhatIsStoredWriteAsTheyChangeAndSaveOnlyOnClose) {
  Preferences::SetInt("MUSIC_TOGGLE", 1);
  Preferences::SetInt("SFX_TOGGLE", 1);
  Preferences::SetFloat("SLIDER", 0.35f);
  // Puts the starting values on disk, so the check before Close has a saved 1 to find.
  Preferences::Save();
  MainMenu& menu = LoadMenu();
  menu.OpenSettings();
  world.Step();
  Settings& settings = *world.scene().FindObjectOfType<Settings>();
  EXPECT_TRUE(settings.music->isOn);
  EXPECT_FLOAT_EQ(settings.slider->value, 0.35f);
  ASSERT_TRUE(menu.bgmSource->isPlaying());

  // The switch acts in two places at once: the stored value changes and the menu's music source
  // pauses, both before a frame has run.
  settings.music->SetIsOn(false);  // as a click does
  EXPECT_EQ(Preferences::GetInt("MUSIC_TOGGLE"), 0);
  EXPECT_TRUE(menu.bgmSource->isPaused()) << "the menu music pauses at once";
  settings.sfx->SetIsOn(false);
  EXPECT_FALSE(SFXController::mInstance->enabled()) << "sound effects are silenced while the scene runs";
  settings.slider->SetValue(0.5f);
  EXPECT_FLOAT_EQ(Preferences::GetFloat("SLIDER"), 0.5f);
  // Reads the file rather than Preferences, whose value in memory is already 0; the difference
  // between the two is what shows that nothing was saved.
  std::string file = testing_support::ReadText(Preferences::FilePath());
  EXPECT_NE(file.find("\"MUSIC_TOGGLE\": 1"), std::string::npos) << "nothing is saved before Close:\n" << file;

  // Closing hides the panel and is the moment when the changed values reach the file.
  Get<engine::Button>("CloseButton").Press();
  EXPECT_FALSE(settings.object().activeSelf());
  file = testing_support::ReadText(Preferences::FilePath());
  EXPECT_NE(file.find("\"MUSIC_TOGGLE\": 0"), std::string::npos) << file;
  EXPECT_NE(file.find("\"SFX_TOGGLE\": 0"), std::string::npos) << file;

  // Music back on resumes the paused music.
  menu.OpenSettings();
  settings.music->SetIsOn(true);
  EXPECT_TRUE(menu.bgmSource->isPlaying());

  // The next menu starts without music when it is stored off.
  Preferences::SetInt("MUSIC_TOGGLE", 0);
  // The load replaces the scene, so `menu` and `settings` are not used from here on.
  MainMenu& again = LoadMenu();
  EXPECT_FALSE(again.bgmSource->isPlaying());
  // SFX_TOGGLE is still 0 from the click earlier in this test, and the new scene's controller
  // takes it up.
  EXPECT_FALSE(SFXController::mInstance->enabled());
}

// The graphics quality shows the screen's choice until the player picks one; a pick is written at
// once (the renderer follows it from the next frame) and saved with the rest on Done.
TEST_F(MenusTest, TheGraphicsQualityShowsTheChoiceAndIsStoredOnClose) {
  MainMenu& menu = LoadMenu();
  menu.OpenSettings();
  world.Step();
  auto lit = [&](const char* name) { return Get<engine::Image>(name).color == glm::vec4(1.0f, 0.6f, 0.18f, 1.0f); };
  // The headless screen is 1280 x 720: high until the player chooses.
  EXPECT_FALSE(Preferences::HasKey("GRAPHICS_QUALITY"));
  EXPECT_TRUE(lit("GraphicsHigh"));
  EXPECT_FALSE(lit("GraphicsLow"));

  Get<engine::Button>("GraphicsLow").Press();
  EXPECT_EQ(Preferences::GetInt("GRAPHICS_QUALITY"), 0);
  EXPECT_TRUE(lit("GraphicsLow"));
  EXPECT_FALSE(lit("GraphicsHigh"));
  EXPECT_EQ(testing_support::ReadText(Preferences::FilePath()).find("GRAPHICS_QUALITY"), std::string::npos)
      << "nothing is saved before Done";
  Get<engine::Button>("GraphicsMedium").Press();
  Get<engine::Button>("CloseButton").Press();
  EXPECT_NE(testing_support::ReadText(Preferences::FilePath()).find("\"GRAPHICS_QUALITY\": 1"), std::string::npos);

  // The next settings panel shows what is stored; a level that is not one is refused.
  LoadMenu().OpenSettings();
  world.Step();
  EXPECT_TRUE(lit("GraphicsMedium"));
  testing_support::ExpectLoggedError refused("graphics quality 5 is not one");
  world.scene().FindObjectOfType<Settings>()->GraphicsQualitySelected(5);
  EXPECT_EQ(Preferences::GetInt("GRAPHICS_QUALITY"), 1);
}

TEST_F(MenusTest, MusicOffInThePauseDialogPausesTheLevelMusicAndTheNextLevelStartsSilent) {
  // Skips the camera tour; otherwise the level would begin in LEVEL_OVERVIEW instead of running.
  Globals::s_LevelOverviewDone = true;
  world.LoadScene("level_1");
  world.Step(2);
  GameController& gc = *world.scene().FindObjectOfType<GameController>();
  ASSERT_TRUE(gc.levelMusic->isPlaying());
  Get<engine::Button>("PauseButton").Press();
  world.Step(2);
  ASSERT_EQ(gc.m_CurrentGameState, EGameState::PAUSED);
  Settings& settings = *world.scene().FindObjectOfType<Settings>();
  ASSERT_TRUE(settings.isActiveAndEnabled()) << "the pause dialog is the settings panel";
  settings.music->SetIsOn(false);
  // The same panel as in the menu, but here its switch has to reach the level's own music source.
  EXPECT_TRUE(gc.levelMusic->isPaused());
  EXPECT_EQ(Preferences::GetInt("MUSIC_TOGGLE"), 0);
  // Resume stores it and the level runs on.
  Get<engine::Button>("ResumeButton").Press();
  world.Step(2);
  EXPECT_EQ(gc.m_CurrentGameState, EGameState::RUNNING);
  EXPECT_NE(testing_support::ReadText(Preferences::FilePath()).find("\"MUSIC_TOGGLE\": 0"), std::string::npos);
  // Resuming the level must not resume the music along with it while the switch is off.
  EXPECT_FALSE(gc.levelMusic->isPlaying());
  world.LoadScene("level_2");
  world.Step(2);
  // Looked up again because `gc` belonged to level_1, which is gone.
  EXPECT_FALSE(world.scene().FindObjectOfType<GameController>()->levelMusic->isPlaying());
}

TEST_F(MenusTest, ContinuingFromTheLastLevelShowsTheFinalScreenAndItsHomeLeadsBack) {
  // A level number past the last one leads to the final scene, unlike a name that is no level at
  // all, which leaves the player on the loading screen.
  Globals::nextSceneName = "level_99";
  world.LoadScene("LoadingScene");
  // After one step the load is under way but the loading scene is still active, so its text and
  // progress can be read only here.
  world.Step();
  // The loading screen names what comes and has its bar under way.
  EXPECT_EQ(world.scene().name(), "LoadingScene");
  EXPECT_EQ(Get<engine::Text>("SceneName").text, "The end");
  EXPECT_EQ(engine::SceneManager::LoadingSceneName(), "FinalScene");
  EXPECT_GT(engine::SceneManager::LoadingProgress(), 0.0f);
  world.Step();
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "FinalScene");
  Get<engine::Button>("HomeButton").Press();
  world.Step(3);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "LevelSelection");
}

TEST_F(MenusTest, PagesOpenOnlyFromTheAllowedHttpsAddresses) {
  MainMenu& menu = LoadMenu();
  menu.OpenFacebookPage();
  menu.OpenTwitterPage();
  world.LoadScene("FinalScene");
  world.Step();
  world.scene().FindObjectOfType<finalScene>()->OnRateAccepted();
  ASSERT_EQ(browser->opened.size(), 3u);
  for (const std::string& url : browser->opened) EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
  EXPECT_NE(browser->opened[2].find("store"), std::string::npos);

  testing_support::ExpectLoggedError refused("browser: refused to open"),
      unnamed("no address for the page \"nowhere\"");
  for (const char* url :
       {"http://store.example.com/apps/retrograde", "https://elsewhere.example.org/", "file:///etc/passwd",
        "https://store.example.com/apps/retrograde\" && rm -rf ~",
        "The pages the game opens in the system browser; only these https addresses are ever opened."})
    EXPECT_FALSE(engine::SystemBrowser::OpenURL(url)) << url;
  EXPECT_FALSE(engine::SystemBrowser::OpenPage("nowhere"));
  EXPECT_EQ(browser->opened.size(), 3u);
  EXPECT_EQ(refused.count(), 5);
}

TEST_F(MenusTest, BackOnTheLevelSelectionAsksAndAQuitSavesThePreferencesFirst) {
  MainMenu& menu = LoadMenu();
  engine::UiNavigator& nav = *world.scene().FindObjectOfType<engine::UiNavigator>();
  // Cancel is the back action: the first press opens the dialog, the next one closes it.
  nav.Cancel();
  ASSERT_TRUE(menu.m_QuitDialog->activeSelf());
  world.Step();
  nav.Cancel();  // back again: stay
  EXPECT_FALSE(menu.m_QuitDialog->activeSelf());
  EXPECT_FALSE(world.engine().quitRequested());

  nav.Cancel();
  world.Step();
  // Set without a call to Save, so finding it in the file afterwards shows that quitting did the
  // saving.
  Preferences::SetInt("LIVES", 1);
  nav.Move({0, 1});  // the dialog's own buttons only: "Stay" first, then "Quit" to its left
  nav.Move({-1, 0});
  ASSERT_NE(nav.selected(), nullptr);
  EXPECT_EQ(nav.selected()->object().name(), "QuitButton");
  nav.Submit();
  // Quitting only raises a request on the engine, which lets the test go on and read the file.
  EXPECT_TRUE(world.engine().quitRequested());
  EXPECT_NE(testing_support::ReadText(Preferences::FilePath()).find("\"LIVES\": 1"), std::string::npos);
}

}  // namespace
