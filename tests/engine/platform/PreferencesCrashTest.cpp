// The preferences store killed mid-save: a child process saves generation after generation and is
// killed with SIGKILL at random moments; every load afterwards must give one whole generation,
// the last one the child finished or the one it was writing, never a mix and never the defaults.
// Meanwhile the child holds the folder's lock: a second copy opening it does not save, and the
// kill leaves the lock free.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "support/TestWorld.h"

namespace {

using engine::Preferences;

constexpr int kKeys = 24;  // enough text that a kill often lands inside a write

// Saves generations until killed, from the one on disk onward; reports each saved one on `out`.
[[noreturn]] void SaveForEver(const std::string& dir, int out) {
  engine::Log::SetEcho(false);
  Preferences::Open(dir);
  int generation = Preferences::GetInt("GENERATION", 0);
  for (;;) {
    ++generation;
    Preferences::SetInt("GENERATION", generation);
    for (int k = 0; k < kKeys; ++k) Preferences::SetInt("KEY_" + std::to_string(k), generation * 100 + k);
    Preferences::SetFloat("HALF", static_cast<float>(generation) * 0.5f);
    if (!Preferences::Save()) ::_exit(3);
    if (::write(out, &generation, sizeof generation) != sizeof generation) ::_exit(4);
  }
}

TEST(PreferencesCrashTest, ASaveKilledAtAnyMomentLeavesOneWholeGeneration) {
  testing_support::TestWorld world;
  testing_support::TempDir dir, elsewhere;
  std::mt19937 random(17);
  int saved = 0;  // the newest generation the children reported saved
  for (int round = 0; round < 80; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The folder is the child's alone: this process keeps to another while the child runs.
    Preferences::Open(elsewhere.path());
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      SaveForEver(dir.path(), pipeFds[1]);
    }
    ::close(pipeFds[1]);
    // A save or two, then a kill at a random moment of the ones after.
    int generation = 0;
    for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n)
      if (::read(pipeFds[0], &generation, sizeof generation) == sizeof generation) saved = generation;
    if (round % 8 == 0) {
      // A second copy of the game on the child's folder reads a whole generation but never saves
      // there, so that the child's progress is not overwritten with older values.
      engine::LogCapture log;
      Preferences::Open(dir.path());
      EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "is in use by another copy of the game"));
      EXPECT_FALSE(Preferences::Saving());
      const int seen = Preferences::GetInt("GENERATION", -1);
      EXPECT_GE(seen, saved);
      ASSERT_EQ(Preferences::GetInt("KEY_0", -1), seen * 100) << "a mix of generations";
      Preferences::SetInt("GENERATION", 0);
      EXPECT_FALSE(Preferences::Save());
      Preferences::Open(elsewhere.path());
    }
    ::usleep(static_cast<useconds_t>(random() % 4000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;
    while (::read(pipeFds[0], &generation, sizeof generation) == sizeof generation) saved = generation;
    ::close(pipeFds[0]);

    engine::LogCapture log;
    Preferences::Open(dir.path());
    EXPECT_TRUE(Preferences::Saving()) << "a killed game leaves no lock behind";
    const int loaded = Preferences::GetInt("GENERATION", -1);
    EXPECT_TRUE(loaded == saved || loaded == saved + 1) << "loaded " << loaded << " after saving " << saved;
    for (int k = 0; k < kKeys; ++k)
      ASSERT_EQ(Preferences::GetInt("KEY_" + std::to_string(k), -1), loaded * 100 + k) << "a mix of generations";
    EXPECT_EQ(Preferences::GetFloat("HALF", -1), static_cast<float>(loaded) * 0.5f);
    EXPECT_FALSE(std::filesystem::exists(dir.file("preferences.json.damaged")));
  }
}

}  // namespace
