// Replays the inputs kept in fuzz/corpus/ (hostile files written by hand, and any input a fuzz run
// found failing) through the fuzz targets' own checks, so that each stays fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../fuzz/FuzzChecks.h"
#include "support/LogExpectations.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(FuzzCorpusTest, KeptInputsAreHandledSoundly) {
  const fs::path corpus = fs::path(RETRO_SOURCE_ASSETS).parent_path() / "fuzz" / "corpus";
  struct Target {
    const char* folder;
    std::string (*check)(const std::string&);
  };
  const Target targets[] = {{"scene", fuzz_checks::CheckScene},
                            {"input_script", fuzz_checks::CheckInputScript},
                            {"preferences", fuzz_checks::CheckPreferences}};
  int inputs = 0;
  for (const Target& t : targets) {
    ASSERT_TRUE(fs::is_directory(corpus / t.folder)) << corpus / t.folder;
    for (const auto& entry : fs::directory_iterator(corpus / t.folder)) {
      if (!entry.is_regular_file()) continue;
      SCOPED_TRACE(entry.path().string());
      testing_support::TestWorld world;  // fresh shared state for each input
      // Damaged preferences are logged as errors, which is what they should be.
      testing_support::ExpectLoggedError damaged("preferences", testing_support::ExpectLoggedError::kMayNotAppear);
      testing_support::ExpectLoggedError audio("audio clip", testing_support::ExpectLoggedError::kMayNotAppear);
      EXPECT_EQ(t.check(ReadAll(entry.path())), "");
      ++inputs;
    }
  }
  EXPECT_GT(inputs, 0);
}

}  // namespace
