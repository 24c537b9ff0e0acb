/*
 * Checks the best times and ghost runs kept in the data folder: what a clear replaces, what a new
 * launch reads back, and what happens to files that are damaged, foreign or unreadable.
 * RaceRecords and Preferences hold their state for the whole process, so each test starts on its
 * own temporary folder with a relaunch and resets the records at the end. Submit changes memory at
 * once and the disk later, so a test waits with Poll(true) or relaunches before it looks at the
 * files.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "game/race/GhostRun.h"
#include "game/race/RaceRecords.h"
#include "support/GameProcess.h"
#include "support/LogExpectations.h"
#include "support/RaceRuns.h"
#include "support/TestWorld.h"

namespace race_records_test {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::Preferences;
using testing_support::ExpectLoggedError;
using testing_support::TempDir;

using testing_support::ReadText;

// The stream is a temporary that closes at the end of the statement, so the text is written out
// before the caller's next line. Binary mode keeps ghost bytes unchanged.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::shared_ptr<GhostRun> Clear(double seconds, const std::string& level = "level_1") {
  return testing_support::MadeClear(level, seconds);
}

// The data folder read afresh, as a new run of the game reads it.
void Relaunch(const TempDir& dir) {
  // Reset comes first, so what was held in memory cannot answer in place of the files.
  RaceRecords::Reset();
  Preferences::Open(dir.path());
}

// The records are reset in TearDown, while `dir` still exists; members are destroyed only after
// it.
class RaceRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { Relaunch(dir); }
  void TearDown() override { RaceRecords::Reset(); }
  std::string Records() const { return dir.file("records.json"); }
  std::string Ghost() const { return dir.file("ghosts/level_1.ghost"); }
  TempDir dir;
};

TEST_F(RaceRecordsTest, AFasterClearReplacesTheBestAndTheGhostAndASlowerOneKeepsThem) {
  EXPECT_FALSE(RaceRecords::Best("level_1"));
  RaceRecords::Outcome first = RaceRecords::Submit(Clear(30.0));
  EXPECT_TRUE(first.newBest);
  EXPECT_FALSE(first.previousBest);
  EXPECT_TRUE(first.ghostReplaced);

  RaceRecords::Outcome slower = RaceRecords::Submit(Clear(31.0));
  EXPECT_FALSE(slower.newBest);
  // previousBest is the time that stood before this submit, and it is given even when the new run
  // loses.
  EXPECT_EQ(slower.previousBest, 30.0);
  EXPECT_FALSE(slower.ghostReplaced);

  RaceRecords::Outcome faster = RaceRecords::Submit(Clear(28.5));
  EXPECT_TRUE(faster.newBest);
  EXPECT_EQ(faster.previousBest, 30.0);
  EXPECT_TRUE(faster.ghostReplaced);
  RaceRecords::Submit(Clear(20.0, "level_3"));

  // No Poll(true) comes before this, so a relaunch must not lose saves still under way.
  Relaunch(dir);
  EXPECT_EQ(RaceRecords::Best("level_1"), 28.5);
  EXPECT_EQ(RaceRecords::Best("level_3"), 20.0);
  EXPECT_FALSE(RaceRecords::Best("level_2"));
  auto ghost = RaceRecords::Ghost("level_1", RaceRecords::LevelHash("level_1"));
  ASSERT_TRUE(ghost);
  EXPECT_EQ(ghost->clearTime, 28.5);
  EXPECT_EQ(ghost->samples.size(), 50u);
  EXPECT_TRUE(fs::exists(Ghost() + ".bak")) << "saved as the preferences are, the run before kept";
  // Compared as parsed JSON, so spacing and key order in the file do not matter.
  EXPECT_EQ(nlohmann::json::parse(ReadText(Records())),
            nlohmann::json::parse(R"({"version": 1, "best": {"level_1": 28.5, "level_3": 20.0}})"));
}

TEST_F(RaceRecordsTest, ASaveNeverHoldsUpTheFrameThatAskedForIt) {
  // The promise plays the disk: saves wait until it is fulfilled. It must be in place before
  // Submit, and fulfilled before Poll(true), which waits for the saves and would otherwise never
  // return.
  std::promise<void> disk;
  RaceRecords::HoldSavesUntil(disk.get_future().share());
  RaceRecords::Submit(Clear(30.0));
  RaceRecords::Poll(false);
  EXPECT_TRUE(RaceRecords::Saving()) << "the disk has not answered, and the frame went on";
  EXPECT_FALSE(fs::exists(Records()));
  EXPECT_EQ(RaceRecords::Best("level_1"), 30.0) << "in memory at once";
  disk.set_value();
  RaceRecords::Poll(true);
  EXPECT_FALSE(RaceRecords::Saving());
  EXPECT_TRUE(fs::exists(Records()));
  EXPECT_TRUE(fs::exists(Ghost()));
}

TEST_F(RaceRecordsTest, ADamagedBestTimeCostsOnlyItselfAndAFileThatIsNoneIsSetAside) {
  // Written after SetUp has opened the folder, yet Best below still sees it: the file is read on
  // first use, not on opening. Only level_1 outlives the reading and the next save.
  WriteText(Records(), R"({"version": 1, "best": {"level_1": 31.5, "level_2": "fast", "menu": 3, "level_4": -2},
                           "extra": true})");
  {
    ExpectLoggedError dropped("the entry is dropped, the others are kept");
    EXPECT_EQ(RaceRecords::Best("level_1"), 31.5);
  }
  EXPECT_FALSE(RaceRecords::Best("level_2"));
  EXPECT_TRUE(fs::exists(Records() + ".damaged")) << "the file as it was is kept";
  RaceRecords::Submit(Clear(30.0));
  RaceRecords::Poll(true);
  EXPECT_EQ(nlohmann::json::parse(ReadText(Records()))["best"], nlohmann::json::parse(R"({"level_1": 30.0})"));

  // Not best times at all: set aside, and the backup (the file before the last save) is used.
  WriteText(Records(), "{not json");
  Relaunch(dir);
  {
    // Two errors are due: one for the broken file, one for its backup, which is the earlier file
    // with its bad entries still in it.
    ExpectLoggedError damaged("best times file " + Records() + " is damaged (not valid JSON); set aside as");
    ExpectLoggedError dropped("best times file " + Records() + ".bak: field");
    EXPECT_EQ(RaceRecords::Best("level_1"), 31.5) << "from the backup, the file as it was before the save";
  }
  EXPECT_TRUE(fs::exists(Records() + ".damaged.2")) << "the earlier damaged copy is kept";
}

TEST_F(RaceRecordsTest, AGhostThatIsDamagedForeignOrOfAnotherVersionOfTheLevelIsNotShownAndTheNextClearReplacesIt) {
  const uint64_t hash = RaceRecords::LevelHash("level_1");
  ASSERT_NE(hash, 0u);
  RaceRecords::Submit(Clear(20.0));
  RaceRecords::Poll(true);
  const std::string good = ReadText(Ghost());

  struct Case {
    const char* what;
    std::string bytes;
    const char* logged;  // an error line, or "" for none
  };
  std::string damaged = good;
  // A byte near the end changes and the length stays, so the checksum is what fails.
  damaged[damaged.size() - 3] ^= 0x55;
  GhostRun older;
  ASSERT_TRUE(GhostRun::Decode(good, older, nullptr));
  // `older` is a sound file whose level hash differs by one bit. `foreign` gets the right hash
  // back and a wrong level name, so the name is its only fault.
  older.levelHash ^= 1;
  GhostRun foreign = older;
  foreign.levelHash = hash;
  foreign.level = "level_2";
  const Case cases[] = {
      {"damaged", damaged, "is damaged (its checksum does not match); set aside as "},
      {"of another level", foreign.Encode(), "is damaged (a ghost of \"level_2\", not of level_1); set aside as "},
      {"made on another version of the level", older.Encode(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(Ghost(), c.bytes);
    // Leftovers of the case before would spoil this one: a sound backup would be shown instead,
    // and an old .damaged copy would push the new one to another name.
    fs::remove(Ghost() + ".bak");
    fs::remove(Ghost() + ".damaged");
    Relaunch(dir);
    engine::LogCapture log;
    {
      std::unique_ptr<ExpectLoggedError> expected;
      if (*c.logged) expected = std::make_unique<ExpectLoggedError>(c.logged);
      EXPECT_FALSE(RaceRecords::Ghost("level_1", hash));
      // Asked a second time on purpose: the refusal must be remembered, so that the error is
      // logged once and not at every call.
      EXPECT_FALSE(RaceRecords::Ghost("level_1", hash));
    }
    EXPECT_EQ(log.Count(LogLevel::Error), *c.logged ? 1 : 0) << "said once";
    if (*c.logged) {
      EXPECT_EQ(ReadText(Ghost() + ".damaged"), c.bytes) << "the file as it was is kept aside";
    }
    // Slower than the best time, it is still the best run of this level as it is.
    RaceRecords::Outcome o = RaceRecords::Submit(Clear(25.0));
    EXPECT_FALSE(o.newBest);
    EXPECT_TRUE(o.ghostReplaced);
    Relaunch(dir);
    auto ghost = RaceRecords::Ghost("level_1", hash);
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->clearTime, 25.0);
    // The best time and the ghost are separate: the time stays 20.0 while the ghost on show is the
    // 25.0 run.
    EXPECT_EQ(RaceRecords::Best("level_1"), 20.0);
  }
}

TEST_F(RaceRecordsTest, ADamagedGhostWithASoundBackupRacesTheBackupUntilAFasterClear) {
  const uint64_t hash = RaceRecords::LevelHash("level_1");
  RaceRecords::Submit(Clear(30.0));
  // Each save is waited for, so the first run is on disk before the second one moves it to the
  // backup.
  RaceRecords::Poll(true);
  RaceRecords::Submit(Clear(20.0));
  RaceRecords::Poll(true);  // the 30 s run is the backup now
  std::string damaged = ReadText(Ghost());
  damaged.resize(damaged.size() / 2);
  WriteText(Ghost(), damaged);
  Relaunch(dir);
  {
    ExpectLoggedError said("its backup is shown until a faster clear of level_1 replaces it");
    auto shown = RaceRecords::Ghost("level_1", hash);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->clearTime, 30.0);
  }
  // New runs are measured against the ghost on show, the 30 s backup, not against the best time of
  // 20 s: 35 loses, and 25 wins although it is no new best.
  EXPECT_FALSE(RaceRecords::Submit(Clear(35.0)).ghostReplaced) << "the backup is the faster run";
  EXPECT_TRUE(RaceRecords::Submit(Clear(25.0)).ghostReplaced);
  RaceRecords::Poll(true);
  Relaunch(dir);
  EXPECT_EQ(RaceRecords::Ghost("level_1", hash)->clearTime, 25.0);
  GhostRun backup;
  ASSERT_TRUE(GhostRun::Decode(ReadText(Ghost() + ".bak"), backup, nullptr)) << "never the damaged file";
  EXPECT_EQ(ReadText(Ghost() + ".damaged"), damaged);
}

TEST_F(RaceRecordsTest, WhatCannotBeReadOrIsNoFileIsNeverSavedOver) {
  fs::create_directories(dir.file("ghosts"));
  // Reading this file from its start asks for address 0, which is not mapped, so it fails even for
  // root, whom file permissions would not stop.
  fs::create_symlink("/proc/self/mem", Ghost());  // a read that fails, for every user
  fs::create_directory(Records());                // something of the player's that is no file
  {
    ExpectLoggedError unreadable("ghost file " + Ghost() + " cannot be read");
    ExpectLoggedError folder("best times file " + Records() + " is not a regular file");
    EXPECT_FALSE(RaceRecords::Best("level_1"));
    RaceRecords::Outcome o = RaceRecords::Submit(Clear(20.0));
    EXPECT_TRUE(o.newBest) << "the game plays on with it in memory";
    // Any save has to be over before the checks below, or they could look too early and pass.
    RaceRecords::Poll(true);
  }
  EXPECT_TRUE(fs::is_symlink(Ghost()));
  EXPECT_TRUE(fs::is_directory(Records()));
  EXPECT_EQ(RaceRecords::Best("level_1"), 20.0);
}

TEST_F(RaceRecordsTest, ASecondCopyOfTheGameOnTheFolderSavesNothing) {
  RaceRecords::Submit(Clear(30.0));
  // fork copies only the calling thread, so no save may be under way when the child starts.
  RaceRecords::Poll(true);
  const std::string before = ReadText(Records());
  // The other copy: this process's lock is the first copy's, a forked child's open is a second one.
  const pid_t child = ::fork();
  // The child reports through its exit code, because test failures recorded in its memory would
  // not reach the parent. It leaves by _exit, so the fixture's teardown and the exit handlers run
  // only in the parent.
  if (child == 0) {
    RaceRecords::Reset();
    Preferences::Open(dir.path());
    const bool held = Preferences::FolderHeldElsewhere();
    RaceRecords::Outcome o = RaceRecords::Submit(Clear(10.0));
    RaceRecords::Poll(true);
    ::_exit(held && o.newBest && RaceRecords::Best("level_1") == 10.0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit status has a meaning only if the child ended normally, so that is asked first.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "it races in memory";
  EXPECT_EQ(ReadText(Records()), before) << "and writes nothing";
}

TEST_F(RaceRecordsTest, ClearTimesReadAsMinutesSecondsAndHundredths) {
  EXPECT_EQ(RaceRecords::FormatTime(23.416), "00:23.42");
  // Rounding comes before the split into minutes and seconds: 83.999 becomes 84.00 and carries
  // into 01:24.00.
  EXPECT_EQ(RaceRecords::FormatTime(83.999), "01:24.00");
  EXPECT_EQ(RaceRecords::FormatTime(3725.0), "62:05.00") << "the minutes in total";
}

}  // namespace race_records_test
