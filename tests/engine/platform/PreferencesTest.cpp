/*
 * Drives the static Preferences store through real files in temporary folders and checks what it
 * keeps, drops, sets aside and refuses to overwrite. Most tests follow one round: put files in a
 * folder, Open it, read or set values, Save, then Open again so that the values checked come from
 * the disk and not from memory. The store is shared by the whole process, so opening another
 * folder moves it there and drops what was not saved. Logged errors are part of the contract, and
 * many tests pin their wording and their number. The last test sends platform events to
 * PreferencesAutosave and looks at whether a file appeared.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/PreferencesAutosave.h"
#include "support/TestWorld.h"
#include "support/LogExpectations.h"
#include "support/JsonReader.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::Preferences;
using testing_support::TempDir;

// The stream is a temporary, so the file is flushed and closed when the statement ends and the
// next one can open it. Binary mode keeps the bytes as given, which the comparisons with
// ".damaged" copies need.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A file that cannot be opened reads as an empty string, so comparing with a non-empty text also
// fails when the file is missing.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Each test gets its own fixture object and so its own folder, and starts with the store opened
// there before any file exists. A test that writes files into that folder has to call Open again
// to have them read.
class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override { Preferences::Open(dir.path()); }
  // A requested failure stays pending until a save that writes uses it up, and the store outlives
  // the test. Replacing the request here keeps a test that stopped early from breaking a save in a
  // later one.
  void TearDown() override { Preferences::FailNextSaveAt(""); }
  std::string MainFile() const { return dir.file("preferences.json"); }

  TempDir dir;
};

TEST_F(PreferencesTest, ValuesSurviveASaveAndALoad) {
  EXPECT_FALSE(fs::exists(MainFile())) << "nothing is written before the first save";
  Preferences::SetInt("LIVES", 2);
  Preferences::SetInt("LEVEL_3", 1);
  Preferences::SetInt("GONE", 5);
  Preferences::SetFloat("SLIDER", 0.2f);
  // GONE is deleted before it was ever saved, so it must be missing from the file as well as from
  // the reloaded store.
  Preferences::DeleteKey("GONE");
  ASSERT_TRUE(Preferences::Save());

  using testing_support::JsonValue;
  // Comparing parsed values leaves the file's spacing free while still pinning the version, the
  // two sections and the exact set of keys.
  EXPECT_EQ(JsonValue::Parse(ReadText(MainFile())),
            JsonValue::Parse(R"({"version": 1, "ints": {"LIVES": 2, "LEVEL_3": 1}, "floats": {"SLIDER": 0.2}})"));

  // Opening the same folder again rereads the file; without this the checks below would only see
  // the values still in memory.
  Preferences::Open(dir.path());
  EXPECT_EQ(Preferences::GetInt("LIVES"), 2);
  EXPECT_EQ(Preferences::GetInt("LEVEL_3"), 1);
  EXPECT_FLOAT_EQ(Preferences::GetFloat("SLIDER"), 0.2f);
  EXPECT_FALSE(Preferences::HasKey("GONE"));
  EXPECT_EQ(Preferences::GetInt("GONE", -7), -7);

  // Floats come back bit for bit.
  const float awkward[] = {0.1f, 1.0f / 3.0f, 1e-7f, -2.5e-38f, 3.4e38f, 16777216.0f, 0.0f};
  // These values strain a text format: 1/3 has no finite decimal form, 3.4e38 is close to the
  // largest float, -2.5e-38 is close to the smallest normal one, and 16777216 is 2^24, where
  // floats stop holding every whole number. The check uses EXPECT_EQ because EXPECT_FLOAT_EQ would
  // let a few last bits differ, and its default of -1 tells a lost key from the stored 0.0f.
  for (size_t i = 0; i < std::size(awkward); ++i) Preferences::SetFloat("F" + std::to_string(i), awkward[i]);
  ASSERT_TRUE(Preferences::Save());
  Preferences::Open(dir.path());
  for (size_t i = 0; i < std::size(awkward); ++i)
    EXPECT_EQ(Preferences::GetFloat("F" + std::to_string(i), -1), awkward[i]);

  // Changing the kind of a key replaces it.
  Preferences::SetFloat("LIVES", 1.5f);
  // LIVES was the int 2 and is now the float 1.5. The file must hold it in one section only, since
  // a key found in both is reported as an error on load.
  ASSERT_TRUE(Preferences::Save());
  Preferences::Open(dir.path());
  EXPECT_FLOAT_EQ(Preferences::GetFloat("LIVES"), 1.5f);
  EXPECT_EQ(Preferences::GetInt("LIVES", -1), -1);
}

// No conversion takes place between the kinds: the int 1 does not read as 1.0f, nor 0.7f as 0. The
// default of 9 differs from both stored values, so a converted value cannot pass for the default.
TEST_F(PreferencesTest, AKeyReadAsTheOtherKindReadsAsAbsent) {
  Preferences::SetInt("MUSIC_TOGGLE", 1);
  Preferences::SetFloat("SLIDER", 0.7f);
  EXPECT_FLOAT_EQ(Preferences::GetFloat("MUSIC_TOGGLE", 9.0f), 9.0f);
  EXPECT_EQ(Preferences::GetInt("SLIDER", 9), 9);
  EXPECT_EQ(Preferences::GetInt("MUSIC_TOGGLE", 9), 1);
  EXPECT_FLOAT_EQ(Preferences::GetFloat("SLIDER", 9.0f), 0.7f);
}

TEST_F(PreferencesTest, AnInterruptedSaveLeavesTheOldValuesLoadable) {
  // Each name is a step at which a save can be made to fail. Whichever step it is, the outcome
  // must be the same: Save returns false, the main file still holds 2 and no temporary file stays
  // behind.
  for (const char* stage : {"write", "fsync", "backup", "rename"}) {
    SCOPED_TRACE(stage);
    TempDir here;
    Preferences::Open(here.path());
    Preferences::SetInt("LIVES", 2);
    ASSERT_TRUE(Preferences::Save());

    Preferences::SetInt("LIVES", 0);
    // Asked for only after the good save above, because that save would otherwise use up the
    // failure and the main file would never hold the 2.
    Preferences::FailNextSaveAt(stage);
    engine::LogCapture log;
    testing_support::ExpectLoggedError notSaved("preferences not saved to " + here.file("preferences.json"));
    EXPECT_FALSE(Preferences::Save());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "preferences not saved to " + here.file("preferences.json")));
    EXPECT_FALSE(fs::exists(here.file("preferences.json.tmp"))) << "the half-made file is cleaned up";

    // Opening drops the unsaved 0 and reads the file again, so the 2 comes from the disk. It is
    // also why the 0 has to be set once more before the next save.
    Preferences::Open(here.path());
    EXPECT_EQ(Preferences::GetInt("LIVES"), 2);
    // The capture has been running since before the failed save, so the one error is that save's
    // own; a complaint from the reload would make it two.
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "the old file loads cleanly";

    // The change is not lost while the game runs: the next save writes it.
    Preferences::SetInt("LIVES", 0);
    ASSERT_TRUE(Preferences::Save());
    Preferences::Open(here.path());
    EXPECT_EQ(Preferences::GetInt("LIVES", -1), 0);
    // A successful save keeps the contents it replaces as the backup: the main file now says 0 and
    // the ".bak" beside it says 2.
    EXPECT_EQ(testing_support::JsonValue::Parse(ReadText(here.file("preferences.json.bak")))["ints"]["LIVES"].num(), 2);
  }
}

// Three saves show when the request is used up. The first has nothing to write and leaves it
// pending, the second has a change and fails, and the third succeeds because the failure is spent
// and the change is still waiting to be written.
TEST_F(PreferencesTest, AFailureAskedForWaitsForASaveThatWrites) {
  Preferences::FailNextSaveAt("rename");
  EXPECT_TRUE(Preferences::Save()) << "nothing changed, nothing to write";
  Preferences::SetInt("LIVES", 1);
  {
    testing_support::ExpectLoggedError notSaved("preferences not saved");
    EXPECT_FALSE(Preferences::Save());
  }
  EXPECT_TRUE(Preferences::Save());
}

TEST_F(PreferencesTest, AFileThatIsNotPreferencesAtAllIsSetAsideAndTheGameStartsFromTheBackupOrDefaults) {
  struct Case {
    const char* text;
    const char* reason;  // what the logged error says about the file
  };
  // The 5000 nested arrays are balanced, so only their depth can make the text unacceptable. The
  // string has to outlive the cases, which keep a pointer into it.
  const std::string deep =
      std::string(R"({"version": 1, "ints": )") + std::string(5000, '[') + std::string(5000, ']') + "}";
  // Each of these costs the whole file, not one entry. 1e400 is beyond even a double, so it fails
  // as a number before its key matters, unlike the 1e300 in the next test. The version 4294967297
  // is 2^32 + 1, which would pass for 1 if it were cut to 32 bits.
  const Case cases[] = {
      {"{\"version\": 1, \"ints\": {\"LIVES\": 2", "not valid JSON"},
      {"\x01\x02garbage", "not valid JSON"},
      {"[1, 2]", "expected an object"},
      {R"({"version": 2, "ints": {}})", "field \"version\": expected 1"},
      {R"({"ints": {}})", "field \"version\": expected 1"},
      {R"({"version": 1, "floats": {"SLIDER": 1e400}})", "the number 1e400 is too big"},
      {R"({"version": 1, "ints": {"LIVES": 1e400}})", "the number 1e400 is too big"},
      {R"({"version": 4294967297, "ints": {}})", "field \"version\": expected 1"},
      {deep.c_str(), "nested deeper than 100 levels"},
  };
  const std::string backup = R"({"version": 1, "ints": {"LIVES": 1}, "floats": {}})";
  for (const Case& c : cases) {
    // The error about the main file is the same with and without a backup; the backup only decides
    // whether the values start from its LIVES of 1 or from nothing.
    for (bool withBackup : {false, true}) {
      SCOPED_TRACE(std::string(c.text) + (withBackup ? " (with a backup)" : ""));
      TempDir here;
      const std::string main = here.file("preferences.json");
      WriteText(main, c.text);
      if (withBackup) WriteText(main + ".bak", backup);

      engine::LogCapture log;
      testing_support::ExpectLoggedError damaged("preferences file " + main + " is damaged (" + c.reason + ")");
      Preferences::Open(here.path());
      EXPECT_TRUE(log.Contains(LogLevel::Error, "preferences file " + main + " is damaged (" + c.reason +
                                                    "); set aside as " + main + ".damaged"));
      // Falling back to a sound backup adds no error of its own.
      EXPECT_EQ(log.Count(LogLevel::Error), 1);
      EXPECT_FALSE(fs::exists(main));
      EXPECT_EQ(ReadText(main + ".damaged"), c.text) << "the damaged file is kept as it was";
      EXPECT_EQ(Preferences::GetInt("LIVES", -1), withBackup ? 1 : -1);
      // Nothing read before the damage may leak through: the first case has LIVES at 2 before its
      // text breaks off, yet the store holds the backup's 1 or no entry.
      EXPECT_EQ(Preferences::Ints().size(), withBackup ? 1u : 0u);

      // Saving puts a good main file back.
      Preferences::SetInt("SKIP_TUTORIAL", 1);
      // The main file was moved aside, so this save creates a new one. It writes the values taken
      // from the backup together with the new key, which is why LIVES is still 1 after the reload.
      ASSERT_TRUE(Preferences::Save());
      Preferences::Open(here.path());
      EXPECT_EQ(Preferences::GetInt("SKIP_TUTORIAL"), 1);
      EXPECT_EQ(Preferences::GetInt("LIVES", -1), withBackup ? 1 : -1);
    }
  }
}

TEST_F(PreferencesTest, OneBadEntryIsDroppedWithItsKeyAndEverySoundEntryIsKept) {
  // A level 1 clear, with one entry the game cannot use beside it.
  struct Case {
    const char* what;
    const char* extraInts;    // added to "ints"
    const char* extraFloats;  // added to "floats"
    const char* extraTop;     // added at the top
    const char* logged;       // the dropped entry as the error names it
  };
  // The numbers sit where a careless conversion would give a plausible value: 4294967295 cut to 32
  // bits is -1, -2147483649 is one below the smallest int, and 18446744073709551615 is 2^64 - 1
  // and overflows a signed 64-bit integer. 2.0 is refused although it is whole, because it is
  // written as a float. 1e300 fits a double but not a float, so it costs only its entry.
  const Case cases[] = {
      {"an unknown top-level key", "", "", R"(, "colours": {"sky": 1})", "field \"colours\": unknown field"},
      {"an int as text", R"(, "LIVES": "2")", "", "", "field \"ints.LIVES\": expected a whole number"},
      {"an int written as a float", R"(, "LIVES": 2.0)", "", "", "field \"ints.LIVES\": expected a whole number"},
      {"an int with a fraction", R"(, "LIVES": 2.5)", "", "", "field \"ints.LIVES\": expected a whole number"},
      {"an int beyond int", R"(, "LIVES": 4294967295)", "", "", "field \"ints.LIVES\": expected a whole number"},
      {"an int below int", R"(, "LIVES": -2147483649)", "", "", "field \"ints.LIVES\": expected a whole number"},
      {"an int at the top of unsigned", R"(, "LIVES": 18446744073709551615)", "", "",
       "field \"ints.LIVES\": expected a whole number"},
      {"a float beyond a float", "", R"(, "ZOOM": 1e300)", "", "field \"floats.ZOOM\": expected a finite number"},
      {"a float that is null", "", R"(, "ZOOM": null)", "", "field \"floats.ZOOM\": expected a finite number"},
      {"a float that is also an int", "", R"(, "LEVEL_1": 1.0)", "",
       "field \"floats.LEVEL_1\": the key is also an int"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir here;
    const std::string main = here.file("preferences.json");
    // Each extra text starts with its own comma and is spliced in before the closing brace of its
    // section, so the file stays valid JSON and the added entry is the one thing wrong with it.
    const std::string text = std::string(R"({"version": 1, "ints": {"LEVEL_1": 1, "TIME_REWIND_ENABLED": 1)") +
                             c.extraInts + R"(}, "floats": {"SLIDER": 0.5)" + c.extraFloats + "}" + c.extraTop + "}";
    WriteText(main, text);
    engine::LogCapture log;
    {
      testing_support::ExpectLoggedError dropped(std::string("preferences file ") + main + ": " + c.logged);
      Preferences::Open(here.path());
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "one line, for the one entry";
    EXPECT_EQ(Preferences::GetInt("LEVEL_1", -1), 1);
    EXPECT_EQ(Preferences::GetInt("TIME_REWIND_ENABLED", -1), 1);
    EXPECT_FLOAT_EQ(Preferences::GetFloat("SLIDER", -1), 0.5f);
    // The three are LEVEL_1, TIME_REWIND_ENABLED and SLIDER. When LEVEL_1 appears in both sections
    // the int stays and the float is the one dropped.
    EXPECT_EQ(Preferences::Ints().size() + Preferences::Floats().size(), 3u);
    EXPECT_EQ(ReadText(main + ".damaged"), text) << "the file as it was is kept";
    EXPECT_EQ(ReadText(main), text) << "left as it is until the next save";
    // The next save (the game saves at least when it ends) writes the file without it.
    ASSERT_TRUE(Preferences::Save());
    // No key was set after the load, yet the save had to write, or this reload would meet the bad
    // entry again and log it. A load that dropped something therefore counts as a change to be
    // saved.
    engine::LogCapture again;
    Preferences::Open(here.path());
    EXPECT_EQ(again.Count(LogLevel::Error), 0);
    EXPECT_EQ(Preferences::Ints().size() + Preferences::Floats().size(), 3u);
  }
  // A section of the wrong kind costs that section.
  TempDir here;
  // The ints section is an array here. It is dropped as a single entry, and the floats section
  // beside it still loads.
  WriteText(here.file("preferences.json"), R"({"version": 1, "ints": [1, 2], "floats": {"SLIDER": 0.5}})");
  {
    testing_support::ExpectLoggedError dropped("field \"ints\": expected an object; the entry is dropped");
    Preferences::Open(here.path());
  }
  EXPECT_TRUE(Preferences::Ints().empty());
  EXPECT_FLOAT_EQ(Preferences::GetFloat("SLIDER", -1), 0.5f);
}

// Four bad files take the same place in turn. A file that is not JSON is moved aside, while the
// second, with one bad entry, is copied and stays until the next WriteText replaces it. Both kinds
// share one sequence of names.
TEST_F(PreferencesTest, EarlierDamagedCopiesAreKeptAndLaterOnesNumbered) {
  const std::string main = MainFile();
  const char* texts[] = {"first damage", R"({"version": 1, "ints": {"LIVES": "x"}})", "third damage", "fourth"};
  {
    testing_support::ExpectLoggedError damaged("preferences file " + main);
    for (const char* text : texts) {
      WriteText(main, text);
      Preferences::Open(dir.path());
    }
  }
  // The first copy has no number and the second is ".2", so no name ends in ".1". An existing copy
  // is never replaced by a later one.
  EXPECT_EQ(ReadText(main + ".damaged"), texts[0]);
  EXPECT_EQ(ReadText(main + ".damaged.2"), texts[1]) << "a copy of a file with a dropped entry counts as well";
  EXPECT_EQ(ReadText(main + ".damaged.3"), texts[2]);
  EXPECT_EQ(ReadText(main + ".damaged.4"), texts[3]);
}

// The file stands for the player's progress: one the game cannot read now (its permissions, a
// failing disk) may be readable later, and replacing it with defaults would lose it for good.
TEST_F(PreferencesTest, AFileThatCannotBeReadIsLeftAloneAndNeverSavedOver) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
  };
  std::vector<Case> cases{
      // Reading the process's own memory at address 0 fails with an I/O error, for every user.
      {"a read that fails", [](const std::string& path) { fs::create_symlink("/proc/self/mem", path); }}};
  if (::geteuid() != 0)  // permissions do not stop the superuser
    cases.push_back({"no permission", [](const std::string& path) {
                       WriteText(path, R"({"version": 1, "ints": {"LIVES": 1}})");
                       fs::permissions(path, fs::perms::none);
                     }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir here;
    const std::string main = here.file("preferences.json");
    c.make(main);
    // A sound backup is put beside the unreadable file to show that it is not used here, unlike
    // with a damaged file: the ints stay empty although the backup has LIVES at 1.
    WriteText(main + ".bak", R"({"version": 1, "ints": {"LIVES": 1}, "floats": {}})");
    engine::LogCapture log;
    {
      testing_support::ExpectLoggedError unreadable("preferences file " + main + " cannot be read: ");
      Preferences::Open(here.path());
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, "; the game runs on defaults and does not save over it"));
    EXPECT_TRUE(Preferences::Ints().empty()) << "defaults";
    EXPECT_FALSE(Preferences::Saving());
    // Values can still be set and read in memory; only writing is refused. Saving them would put a
    // fresh set of defaults over progress that may still be there.
    Preferences::SetInt("LIVES", 0);
    EXPECT_EQ(Preferences::GetInt("LIVES"), 0) << "the game plays on with what it sets";
    EXPECT_FALSE(Preferences::Save());
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "said once";
    EXPECT_FALSE(fs::exists(main + ".damaged"));
    EXPECT_EQ(ReadText(main + ".bak"), R"({"version": 1, "ints": {"LIVES": 1}, "floats": {}})");
    // symlink_status looks at the link itself. A plain exists(main) would follow it and ask about
    // the target instead.
    EXPECT_TRUE(fs::exists(fs::symlink_status(main)));
    // permissions() follows links, so in the link case it would act on the process's memory file
    // and not on anything in this folder.
    if (!fs::is_symlink(main)) fs::permissions(main, fs::perms::owner_all);  // for the folder's removal
  }
}

TEST_F(PreferencesTest, ALinkedFileIsSavedThroughAndTheLinkStays) {
  TempDir elsewhere;
  const std::string main = MainFile();
  const std::string target = elsewhere.file("retrograde.json");
  WriteText(target, R"({"version": 1, "ints": {"LEVEL_1": 1}, "floats": {}})");
  // Relative, as a dotfiles folder links it.
  fs::create_symlink(fs::relative(target, dir.path()), main);
  // The fixture opened this folder before the link was there, so it has to be opened again to be
  // read through the link.
  Preferences::Open(dir.path());
  EXPECT_EQ(Preferences::GetInt("LEVEL_1"), 1);
  Preferences::SetInt("LEVEL_2", 1);
  ASSERT_TRUE(Preferences::Save());
  EXPECT_TRUE(fs::is_symlink(main)) << "the link is not replaced by a file";
  EXPECT_EQ(testing_support::JsonValue::Parse(ReadText(target))["ints"]["LEVEL_2"].num(), 1);
  // One int means the backup holds the contents from before the save, LEVEL_1 alone. It lies next
  // to the link, not next to the file the link points to.
  EXPECT_EQ(testing_support::JsonValue::Parse(ReadText(main + ".bak"))["ints"].size(), 1u)
      << "the backup beside the link";
  EXPECT_FALSE(fs::exists(elsewhere.file("retrograde.json.tmp")));

  // A link to a file not made yet makes it; a loop of links is refused and left as it is.
  fs::remove(target);
  Preferences::Open(dir.path());
  Preferences::SetInt("LIVES", 2);
  ASSERT_TRUE(Preferences::Save());
  EXPECT_TRUE(fs::is_symlink(main));
  EXPECT_EQ(testing_support::JsonValue::Parse(ReadText(target))["ints"]["LIVES"].num(), 2);
  TempDir looped;
  // The two links point at each other, so following them never reaches a file that could be
  // written.
  fs::create_symlink(looped.file("b"), looped.file("preferences.json"));
  fs::create_symlink(looped.file("preferences.json"), looped.file("b"));
  Preferences::Open(looped.path());
  Preferences::SetInt("LIVES", 2);
  {
    testing_support::ExpectLoggedError refused("the links from " + looped.file("preferences.json") +
                                               " go round in a loop");
    EXPECT_FALSE(Preferences::Save());
  }
  EXPECT_TRUE(fs::is_symlink(looped.file("preferences.json")));
}

// With both files unusable the store starts empty, and each file gets its own error: one speaks of
// the "preferences file", the other of the "preferences backup", so a reader of the log can tell
// which was damaged.
TEST_F(PreferencesTest, ADamagedBackupBehindADamagedFileGivesDefaults) {
  WriteText(MainFile(), "nonsense");
  WriteText(MainFile() + ".bak", "{\"version\": 1, \"ints\": {\"LIVES\": }");
  engine::LogCapture log;
  testing_support::ExpectLoggedError damaged("is damaged (not valid JSON)");
  testing_support::ExpectLoggedError damagedBackup("preferences backup " + MainFile() + ".bak is damaged");
  Preferences::Open(dir.path());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "is damaged (not valid JSON); set aside as " + MainFile() + ".damaged"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "preferences backup " + MainFile() + ".bak is damaged"));
  EXPECT_TRUE(Preferences::Ints().empty());
  EXPECT_TRUE(Preferences::Floats().empty());
}

TEST_F(PreferencesTest, OnlyRegularFilesAreReadReplacedOrSetAside) {
  // A FIFO would block the start-up; a folder is not a damaged file of ours.
  for (const char* kind : {"fifo", "folder"}) {
    SCOPED_TRACE(kind);
    TempDir here;
    const std::string main = here.file("preferences.json");
    if (std::string(kind) == "fifo")
      ASSERT_EQ(::mkfifo(main.c_str(), 0644), 0);
    else
      fs::create_directory(main);
    // Unlike a file that cannot be read, something that is not a file at all does let the backup
    // be loaded, so LIVES starts at 1.
    WriteText(main + ".bak", R"({"version": 1, "ints": {"LIVES": 1}, "floats": {}})");
    {
      testing_support::ExpectLoggedError notAFile("preferences file " + main + " is not a regular file");
      Preferences::Open(here.path());
    }
    EXPECT_EQ(Preferences::GetInt("LIVES"), 1) << "the backup is the next best";
    EXPECT_FALSE(fs::exists(main + ".damaged"));
    // Checked after the load and again after the refused save: whatever holds the name must still
    // be there and be of the same kind. A rename would silently replace a FIFO, so Save has to
    // look at the kind first.
    EXPECT_EQ(fs::status(main).type(), std::string(kind) == "fifo" ? fs::file_type::fifo : fs::file_type::directory);
    Preferences::SetInt("LIVES", 2);
    {
      testing_support::ExpectLoggedError notSaved(main + " is not a regular file; the previous file is kept");
      EXPECT_FALSE(Preferences::Save());
    }
    EXPECT_EQ(fs::status(main).type(), std::string(kind) == "fifo" ? fs::file_type::fifo : fs::file_type::directory);
  }
}

TEST_F(PreferencesTest, ABackupAloneIsLoaded) {
  // What a crash between keeping the backup and renaming the new file can leave after the main
  // file was lost.
  WriteText(MainFile() + ".bak", R"({"version": 1, "ints": {"LIVES": 1}, "floats": {"SLIDER": 0.5}})");
  // The temporary file is cut off in the middle of a key. It must be ignored, so both values below
  // can only come from the backup.
  WriteText(MainFile() + ".tmp", R"({"version": 1, "ints": {"LI)");
  Preferences::Open(dir.path());
  EXPECT_EQ(Preferences::GetInt("LIVES"), 1);
  EXPECT_FLOAT_EQ(Preferences::GetFloat("SLIDER"), 0.5f);
  // Nothing was set since the load, but the save still writes, so that values found only in the
  // backup get a main file again.
  ASSERT_TRUE(Preferences::Save());
  EXPECT_TRUE(fs::exists(MainFile()));
}

}  // namespace

// The window build saves when the game loses the focus or goes to the background, and on no other
// platform event.
TEST_F(PreferencesTest, SavedWhenTheGameLosesTheFocusOrGoesToTheBackground) {
  struct Case {
    const char* name;
    SDL_Event event;
    bool saves;
  };
  // Window events share one type and differ in window.event, so the resized case shows that the
  // autosave looks at the kind of window event and not just at the type. The rest of the event is
  // zeroed.
  auto window = [](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
  };
  SDL_Event background{};
  background.type = SDL_APP_WILLENTERBACKGROUND;
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  const Case cases[] = {
      {"focus lost", window(SDL_WINDOWEVENT_FOCUS_LOST), true},
      {"to the background", background, true},
      {"resized", window(SDL_WINDOWEVENT_RESIZED), false},
      {"a key", key, false},
  };
  for (const Case& c : cases) {
    // A new folder for each event means that a file found at the end was written because of this
    // event. LIVES is set because a save with no change writes nothing, which would look the same
    // as an ignored event.
    TempDir here;
    engine::Preferences::Open(here.path());
    engine::Preferences::SetInt("LIVES", 2);
    engine::PreferencesAutosave autosave;
    autosave.OnPlatformEvent(c.event);
    EXPECT_EQ(std::filesystem::exists(engine::Preferences::FilePath()), c.saves) << c.name;
  }
}
