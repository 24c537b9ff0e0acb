/*
 * Checks generated audio against one table of expected names and kinds. The first test loads every
 * clip in the table and measures its format, length, level and edges, with limits chosen by kind.
 * The second compares the same table with the manifest and the files on disk, and the third runs
 * the synthesiser again and compares its output with the files already built. The generated audio
 * and the synthesiser binary must therefore exist before these tests run.
 */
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

// The sounds the game asks for by name: the interface sounds in ESFXID order, the collectible's
// chime, the three clips of each time effect, the character's voice and movement, the hazards, the
// menu's music and the themes of the tutorial and the levels.
enum class Kind { Effect, Loop, Music, Theme };
struct Expected {
  const char* name;
  Kind kind;
};
constexpr Kind E = Kind::Effect, L = Kind::Loop;
// A sound added to or dropped from the generated set needs the same change here, since the
// manifest test compares names, loop flags and the number of files. A name entered twice fails the
// duplicate check.
const Expected kSounds[] = {
    {"ui_button_forward", E},
    {"ui_button_backward", E},
    {"ui_scrolling", E},
    {"ui_settings_dialog", E},
    {"ui_slam", E},
    {"ui_time_pick_up", E},
    {"collectible_found", E},
    {"rewind_start", E},
    {"rewind_loop", L},
    {"rewind_end", E},
    {"slow_start", E},
    {"slow_loop", L},
    {"slow_end", E},
    {"voice_jump", E},
    {"voice_double_jump", E},
    {"voice_hurt", E},
    {"voice_death", E},
    {"voice_land_hard", E},
    {"voice_climb", E},
    {"voice_roll", E},
    {"footstep_1", E},
    {"footstep_2", E},
    {"footstep_3", E},
    {"footstep_4", E},
    {"jump", E},
    {"double_jump", E},
    {"land", E},
    {"land_hard", E},
    {"roll", E},
    {"ledge_grab", E},
    {"climb_up", E},
    {"slide", E},
    {"ladder_step", E},
    {"spikes_attack", E},
    {"swing_swish", E},
    {"crusher_slam", E},
    {"projectile_fire", E},
    {"platform_break", E},
    {"menu_music", Kind::Music},
    {"music_tutorial", Kind::Theme},
    {"music_harbour", Kind::Theme},
    {"music_tide_mill", Kind::Theme},
    {"music_ember_cliffs", Kind::Theme},
    {"music_sky_gardens", Kind::Theme},
    {"music_quarry", Kind::Theme},
    {"music_citadel", Kind::Theme},
    {"music_foundry", Kind::Theme},
    {"music_clock_summit", Kind::Theme},
};
// Music and themes count as loops too, so they get the seam check and must be flagged as looping
// in the manifest.
bool Loops(Kind k) { return k != Kind::Effect; }

// Samples are interleaved: with two channels, `ch` 1 takes indices 1, 3, 5 and so on. Dividing by
// 32768 maps 16-bit values to -1 up to just under 1.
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
    // An assertion, because the clip is dereferenced below; a missing sound ends the test and
    // leaves the later rows unchecked.
    ASSERT_NE(clip, nullptr);
    const bool music = e.kind == Kind::Music || e.kind == Kind::Theme;
    // Music is mono at half rate, for the browser build's download.
    EXPECT_EQ(clip->sampleRate(), music ? 22050 : 44100);
    if (music) {
      EXPECT_EQ(clip->channels(), 1);
    }
    // Themes are tested first because `Loops` is true for them as well; the menu music falls
    // through to the 1.5 s minimum.
    if (e.kind == Kind::Theme) {
      EXPECT_GE(clip->length(), 60.0) << "a level's theme loops after a minute or more";
    } else if (Loops(e.kind)) {
      EXPECT_GE(clip->length(), 1.5);
    } else {
      EXPECT_LE(clip->length(), 1.5);  // effects stay short
    }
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
      // The peak alone would pass a clip that is silent but for one spike; the RMS level catches
      // that.
      EXPECT_GT(rms, 0.02);
      EXPECT_LT(peak, 0.95f);  // headroom: never at full scale
      if (!Loops(e.kind)) {
        // A one-shot starts and ends on silence.
        EXPECT_LT(std::fabs(x.front()), 1e-3f);
        EXPECT_LT(std::fabs(x.back()), 1e-3f);
      } else {
        // The step from the last sample back to the first looks like any other step: its
        // curvature is within the clip's usual range.
        const size_t n = x.size();
        double curvature = 0;
        // The second difference is zero on a straight ramp (0.1, 0.2, 0.3) and large at a kink
        // (0.1, 0.2, 0.1 gives -0.2).
        for (size_t i = 1; i + 1 < n; ++i) {
          const double c = x[i + 1] - 2.0 * x[i] + x[i - 1];
          curvature += c * c;
        }
        const double typical = std::sqrt(curvature / static_cast<double>(n - 2));
        // The two checks cover the triples that straddle the seam. A clip ending 0.3, 0.3 and
        // restarting at 0 gives 0.3 here, far over the limit of 0.0401 for a typical curvature of
        // 0.01. The small constant, about three 16-bit steps, leaves room for rounding in very
        // smooth clips.
        EXPECT_LE(std::fabs(x[0] - 2.0 * x[n - 1] + x[n - 2]), 4 * typical + 1e-4);
        EXPECT_LE(std::fabs(x[1] - 2.0 * x[0] + x[n - 1]), 4 * typical + 1e-4);
      }
    }
    const std::string bytes(reinterpret_cast<const char*>(clip->samples().data()), clip->samples().size() * 2);
    // `second` is false when the hash is already in the set.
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
  for (const Expected& e : kSounds) expected[e.name] = Loops(e.kind);
  EXPECT_EQ(listed, expected);
  size_t wavs = 0;
  // Each comparison adds 1 or 0, so a leftover .wav that the table doesn't name makes the count
  // too high.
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
    // Compared inside EXPECT_TRUE so that a mismatch prints the sound's name and not the binary
    // contents.
    EXPECT_TRUE(*fresh == *built) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(out.file("manifest.json")));  // a partial run lists nothing
  // An unknown name must give a non-zero exit status.
  EXPECT_NE(std::system((synth + " " + out.path() + " no_such_sound 2> /dev/null").c_str()), 0);
}

}  // namespace
