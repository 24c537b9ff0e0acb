// A sound clip: 16-bit PCM frames read from a WAV file, with its sample rate and length.
// The game's clips are synthesised at build time into generated/audio/NAME.wav and loaded by
// NAME; a loaded clip is shared by every source that plays it and is never changed. Where a clip
// has no WAV file, generated/audio/NAME.ogg (Ogg/Vorbis, as the browser build ships them) is
// decoded instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  // The clip of that name, loaded once and cached. Null when the file is missing or damaged;
  // the reason (naming the file) is logged once per name.
  static std::shared_ptr<const AudioClip> Load(const std::string& name);
  // For a run that plays nothing (no sound device, or a silent one): the clip's format and length
  // without its samples, from the head of the file only (the level music is megabytes). A clip
  // already loaded whole is returned as it is; a damaged file goes through Load, which logs it.
  static std::shared_ptr<const AudioClip> LoadForSilence(const std::string& name);
  // True when generated/audio/NAME.wav or NAME.ogg exists (does not read it).
  static bool Exists(const std::string& name);
  // The clip's file: NAME.wav, else NAME.ogg if that exists.
  static std::string PathOf(const std::string& name);
  // Forgets every cached clip (tests that write their own files).
  static void ClearCache();

  // Parses the bytes of a WAV file (PCM, 16 bits, mono or stereo); throws std::runtime_error
  // naming `fileName` and what is wrong with it.
  static std::shared_ptr<AudioClip> FromWav(const std::string& bytes, const std::string& name,
                                            const std::string& fileName);
  // Decodes the bytes of an Ogg/Vorbis file (mono or stereo); throws as FromWav does.
  static std::shared_ptr<AudioClip> FromOgg(const std::string& bytes, const std::string& name,
                                            const std::string& fileName);
  // A clip made in memory (tests): interleaved samples.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, int sampleRate, int channels,
                                                std::vector<int16_t> samples);

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  int64_t frames() const { return frames_; }
  // Seconds, at a pitch of 1.
  double length() const { return static_cast<double>(frames()) / sampleRate_; }
  // Interleaved, channels() values per frame; empty for a clip loaded for silence.
  const std::vector<int16_t>& samples() const { return samples_; }

 private:
  std::string name_;
  int sampleRate_ = 44100;
  int channels_ = 1;
  int64_t frames_ = 0;
  std::vector<int16_t> samples_;
};

}  // namespace engine
