#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Assets.h"
#include "support/TestWorld.h"
#include "support/JsonReader.h"

namespace {

// The sounds the game asks for by name: the interface sounds in ESFXID order, the three clips of
// each time effect, the character's voice and movement, the hazards and the two music loops.
struct Expected {
  const char* name;
  bool loop;
};
const Expected kSounds[] = {
    {"ui_button_forward", false}, {"ui_button_backward", false}, {"ui_scrolling", false},
    {"ui_settings_dialog", false}, {"ui_slam", false}, {"ui_time_pick_up", false},
    {"rewind_start", false}, {"rewind_loop", true}, {"rewind_end", false},
    {"slow_start", false}, {"slow_loop", true}, {"slow_end", false},
    {"voice_jump", false}, {"voice_double_jump", false}, {"voice_hurt", false}, {"voice_death", false},
    {"voice_land_hard", false}, {"voice_climb", false}, {"voice_roll", false},
    {"footstep_1", false}, {"footstep_2", false}, {"footstep_3", false}, {"footstep_4", false},
    {"jump", false}, {"double_jump", false}, {"land", false}, {"land_hard", false}, {"roll", false},
    {"ledge_grab", false}, {"climb_up", false}, {"slide", false}, {"ladder_step", false},
    {"spikes_attack", false}, {"swing_swish", false}, {"crusher_slam", false}, {"projectile_fire", false},
    {"platform_break", false}, {"level_music", true}, {"menu_music", true},
};

std::vector<float> Channel(const engine::AudioClip& clip, int ch) {
  std::vector<float> x;
  const auto& s = clip.samples();
  for (size_t i = static_cast<size_t>(ch); i < s.size(); i += static_cast<size_t>(clip.channels()))
    x.push_back(s[i] / 32768.0f);
  return x;
}

TEST(SynthTest, EverySoundIsThereAudibleUnclippedAndClickFree) {
  std::set<size_t> seen;  // hashes: no two sounds may be the same
  for (const Expected& e : kSounds) {
    SCOPED_TRACE(e.name);
    auto clip = engine::AudioClip::Load(e.name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->sampleRate(), 44100);
    if (e.loop) EXPECT_GE(clip->length(), 1.5);
    else EXPECT_LE(clip->length(), 1.5);  // effects stay short
    for (int ch = 0; ch < clip->channels(); ++ch) {
      const std::vector<float> x = Channel(*clip, ch);
      float peak = 0;
      double energy = 0;
      for (float v : x) {
        peak = std::max(peak, std::fabs(v));
        energy += static_cast<double>(v) * v;
      }
      const double rms = std::sqrt(energy / static_cast<double>(x.size()));
      EXPECT_GT(peak, 0.2f);
      EXPECT_GT(rms, 0.02);
      EXPECT_LT(peak, 0.95f);  // headroom: never at full scale
      if (!e.loop) {
        // A one-shot starts and ends on silence.
        EXPECT_LT(std::fabs(x.front()), 1e-3f);
        EXPECT_LT(std::fabs(x.back()), 1e-3f);
      } else {
        // The step from the last sample back to the first looks like any other step: its
        // curvature is within the clip's usual range.
        const size_t n = x.size();
        double curvature = 0;
        for (size_t i = 1; i + 1 < n; ++i) {
          const double c = x[i + 1] - 2.0 * x[i] + x[i - 1];
          curvature += c * c;
        }
        const double typical = std::sqrt(curvature / static_cast<double>(n - 2));
        EXPECT_LE(std::fabs(x[0] - 2.0 * x[n - 1] + x[n - 2]), 4 * typical + 1e-4);
        EXPECT_LE(std::fabs(x[1] - 2.0 * x[0] + x[n - 1]), 4 * typical + 1e-4);
      }
    }
    const std::string bytes(reinterpret_cast<const char*>(clip->samples().data()), clip->samples().size() * 2);
    EXPECT_TRUE(seen.insert(std::hash<std::string>{}(bytes)).second) << "sounds the same as another";
  }
}

TEST(SynthTest, TheManifestListsExactlyTheSoundsWritten) {
  const std::string dir = engine::Assets::GeneratedPath("audio");
  auto text = engine::Assets::ReadText(dir + "/manifest.json");
  ASSERT_TRUE(text);
  const auto manifest = testing_support::JsonValue::Parse(*text, "the manifest");
  std::map<std::string, bool> listed;
  for (const auto& c : manifest["clips"].items()) listed[c["name"].str()] = c["loop"].boolean();
  std::map<std::string, bool> expected;
  for (const Expected& e : kSounds) expected[e.name] = e.loop;
  EXPECT_EQ(listed, expected);
  size_t wavs = 0;
  for (const auto& f : std::filesystem::directory_iterator(dir)) wavs += f.path().extension() == ".wav";
  EXPECT_EQ(wavs, expected.size());
}

TEST(SynthTest, TheSynthesiserWritesTheSameBytesEveryTime) {
  const std::string synth = std::filesystem::path(RETRO_GAME_BINARY).parent_path() / "retro_synth";
  testing_support::TempDir out;
  const std::string command = synth + " " + out.path() + " ui_slam rewind_loop > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const char* name : {"ui_slam", "rewind_loop"}) {
    auto fresh = engine::Assets::ReadText(out.file(std::string(name) + ".wav"));
    auto built = engine::Assets::ReadText(engine::AudioClip::PathOf(name));
    ASSERT_TRUE(fresh && built);
    EXPECT_TRUE(*fresh == *built) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(out.file("manifest.json")));  // a partial run lists nothing
  EXPECT_NE(std::system((synth + " " + out.path() + " no_such_sound 2> /dev/null").c_str()), 0);
}

}  // namespace
