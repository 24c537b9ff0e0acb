/*
 * Finds a clip's file by name, turns its WAV or Ogg bytes into a shared AudioClip and remembers
 * it. Whole clips and length-only clips sit in separate caches under one mutex. Load looks only in
 * the first, so it never hands out a clip that LoadForSilence made without samples. LoadForSilence
 * looks in both, then tries a cheaper read and falls back to Load when that fails, which leaves
 * the error reporting in one place.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

#include "engine/audio/VorbisDecoder.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Guards both caches. It is not recursive, so LoadForSilence must let go of it before calling
// Load, which locks it again.
std::mutex g_cacheMutex;
std::map<std::string, std::shared_ptr<const AudioClip>>& Cache() {
  static std::map<std::string, std::shared_ptr<const AudioClip>> cache;
  return cache;
}
// Clips read for their length only (LoadForSilence).
std::map<std::string, std::shared_ptr<const AudioClip>>& SilentCache() {
  static std::map<std::string, std::shared_ptr<const AudioClip>> cache;
  return cache;
}

// Builds a little-endian number from its highest byte down: 44 AC 00 00 (hex) gives 44100. The
// cast to uint8_t keeps a negative char from spreading its sign bits. The caller must make sure
// that four bytes are there.
uint32_t ReadU32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}
uint16_t ReadU16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

}  // namespace

// The WAV wins when both files exist. With neither, the WAV path is returned, so that is the file
// an error message names.
std::string AudioClip::PathOf(const std::string& name) {
  const std::string wav = Assets::GeneratedPath("audio/" + name + ".wav");
  std::error_code ec;
  if (std::filesystem::is_regular_file(wav, ec)) return wav;
  const std::string ogg = Assets::GeneratedPath("audio/" + name + ".ogg");
  return std::filesystem::is_regular_file(ogg, ec) ? ogg : wav;
}

// PathOf may return a path that does not exist, hence the second look at the file. The name is
// checked first, so one that is not plain never reaches the file system.
bool AudioClip::Exists(const std::string& name) {
  std::error_code ec;
  return Assets::IsPlainName(name) && std::filesystem::is_regular_file(PathOf(name), ec);
}

namespace {
bool IsOgg(const std::string& path) { return path.size() > 4 && path.compare(path.size() - 4, 4, ".ogg") == 0; }
}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromOgg(const std::string& bytes, const std::string& name,
                                              const std::string& fileName) {
  VorbisDecoder::Sound sound = VorbisDecoder::Decode(bytes, fileName);
  return FromSamples(name, sound.sampleRate, sound.channels, std::move(sound.samples));
}

// Clips still held elsewhere live on through their shared_ptr; only the next request reads the
// file again.
void AudioClip::ClearCache() {
  std::lock_guard lock(g_cacheMutex);
  Cache().clear();
  SilentCache().clear();
}

std::shared_ptr<const AudioClip> AudioClip::Load(const std::string& name) {
  // Held through reading and decoding, so two threads asking for one name decode it once, while
  // requests for other clips wait meanwhile.
  std::lock_guard lock(g_cacheMutex);
  auto& cache = Cache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::shared_ptr<const AudioClip> clip;
  const std::string path = PathOf(name);
  if (name.empty()) {
    Log::Error("audio clip with an empty name");
  } else if (!Assets::IsPlainName(name)) {
    Log::Error("audio clip \"" + name + "\": a clip is named by its file name, without folders");
  } else if (auto bytes = Assets::ReadText(path)) {
    try {
      clip = IsOgg(path) ? FromOgg(*bytes, name, path) : FromWav(*bytes, name, path);
    } catch (const std::exception& e) {
      Log::Error(e.what());
    }
  } else {
    Log::Error("audio clip \"" + name + "\": cannot read " + path);
  }
  cache[name] = clip;  // a failure is remembered too, so it is reported once
  return clip;
}

namespace {

struct WavLayout {
  int channels = 0, rate = 0;
  size_t dataOffset = 0, dataSize = 0;
  bool complete = false;  // false: `b` ended before the fmt and data chunks were found
};

// Reads the chunks of a WAV file from its first bytes `b` (all of it, or a head of a file of
// `fileSize` bytes); throws naming `fileName` and what is wrong.
WavLayout ReadLayout(const std::string& b, size_t fileSize, const std::string& fileName) {
  auto fail = [&](const std::string& what) -> std::runtime_error { return std::runtime_error(fileName + ": " + what); };
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) throw fail("not a RIFF/WAVE file");
  WavLayout w;
  int bits = 0;
  bool data = false;
  // The condition guarantees a readable id and size. Chunks other than "fmt " and "data" are
  // stepped over.
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const size_t size = ReadU32(b, at + 4);
    const size_t body = at + 8;
    if (body + size > fileSize) {
      // A truncated data chunk still holds whole frames worth playing; anything else is damage.
      if (id != "data") throw fail("chunk \"" + id + "\" runs past the end of the file");
    }
    if (id == "fmt ") {
      if (size < 16) throw fail("fmt chunk too short");
      if (body + 16 > b.size()) return w;  // beyond the head that was read
      const uint16_t format = ReadU16(b, body);
      w.channels = ReadU16(b, body + 2);
      w.rate = static_cast<int>(ReadU32(b, body + 4));
      bits = ReadU16(b, body + 14);
      if (format != 1) throw fail("format " + std::to_string(format) + " is not PCM");
    } else if (id == "data") {
      data = true;
      w.dataOffset = body;
      // Cuts the stated size to what the file holds: 1000 bytes claimed at offset 44 of a 544-byte
      // file become 500. The inner min keeps the unsigned subtraction from wrapping.
      w.dataSize = std::min(size, fileSize - std::min(fileSize, body));
    }
    // RIFF pads chunks to an even length, so a body of 5 bytes is followed by one that does not
    // count in its size.
    at = body + size + (size & 1);
  }
  // Must come before the errors below: in a mere head, a chunk not found yet is no damage.
  if (b.size() < fileSize && (w.channels == 0 || !data)) return w;  // the rest lies further on
  if (w.channels == 0) throw fail("no fmt chunk");
  if (!data) throw fail("no data chunk");
  if (bits != 16) throw fail(std::to_string(bits) + "-bit samples (16-bit expected)");
  if (w.channels < 1 || w.channels > 2) throw fail(std::to_string(w.channels) + " channels (mono or stereo expected)");
  if (w.rate < 8000 || w.rate > 192000) throw fail("sample rate " + std::to_string(w.rate) + " out of range");
  // The division counts whole frames, so a data chunk with less than one frame is refused too.
  if (w.dataSize / (2u * w.channels) == 0) throw fail("no samples");
  w.complete = true;
  return w;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::string& b, const std::string& name,
                                              const std::string& fileName) {
  const WavLayout w = ReadLayout(b, b.size(), fileName);
  const size_t frameBytes = 2u * w.channels;
  // Keeps whole frames only: 1003 bytes of stereo at 4 bytes a frame make 250 frames, or 500
  // samples, and the last 3 bytes are dropped.
  std::vector<int16_t> samples((w.dataSize / frameBytes) * w.channels);
  std::memcpy(samples.data(), b.data() + w.dataOffset, samples.size() * 2);  // WAV is little-endian, as are our targets
  return FromSamples(name, w.rate, w.channels, std::move(samples));
}

std::shared_ptr<const AudioClip> AudioClip::LoadForSilence(const std::string& name) {
  {
    std::lock_guard lock(g_cacheMutex);
    // A whole clip is preferred over a length-only one. A failure that Load remembered is found
    // here as well and returned as null.
    if (auto it = Cache().find(name); it != Cache().end()) return it->second;
    if (auto it = SilentCache().find(name); it != SilentCache().end()) return it->second;
  }
  const std::string path = PathOf(name);
  if (!name.empty() && IsOgg(path)) {
    // A compressed file says its length only at its end: it is read whole (it is small).
    auto bytes = Assets::ReadText(path);
    if (!bytes) return Load(name);
    std::shared_ptr<AudioClip> clip;
    try {
      const VorbisDecoder::Sound sound = VorbisDecoder::ReadLength(*bytes, path);
      clip = std::make_shared<AudioClip>();
      clip->name_ = name;
      clip->sampleRate_ = sound.sampleRate;
      clip->channels_ = sound.channels;
      clip->frames_ = sound.frames;
    } catch (const std::exception&) {
      return Load(name);
    }
    std::lock_guard lock(g_cacheMutex);
    SilentCache()[name] = clip;
    return clip;
  }
  std::error_code ec;
  const auto fileSize = std::filesystem::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  if (name.empty() || ec || !in) return Load(name);  // Load says what is wrong
  std::string head(static_cast<size_t>(std::min<std::uintmax_t>(fileSize, 4096)), '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // Cuts the head to the bytes really read, so no filler zeros are parsed as chunks.
  head.resize(static_cast<size_t>(in.gcount()));
  std::shared_ptr<AudioClip> clip;
  try {
    // Gets the size of the whole file, not of the head; otherwise a data chunk reaching past the
    // head would look truncated and the clip too short.
    const WavLayout w = ReadLayout(head, static_cast<size_t>(fileSize), path);
    // Long chunks ahead of the samples can push the data header beyond the first 4096 bytes; then
    // the whole file is loaded after all.
    if (!w.complete) return Load(name);
    clip = std::make_shared<AudioClip>();
    clip->name_ = name;
    clip->sampleRate_ = w.rate;
    clip->channels_ = w.channels;
    clip->frames_ = static_cast<int64_t>(w.dataSize / (2u * w.channels));
  } catch (const std::exception&) {
    return Load(name);  // logs the damage once, as for any clip
  }
  // The lock was free during the read, so two threads may both get here with one name; the later
  // one replaces the entry with its own clip.
  std::lock_guard lock(g_cacheMutex);
  SilentCache()[name] = clip;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int sampleRate, int channels,
                                                  std::vector<int16_t> samples) {
  auto clip = std::make_shared<AudioClip>();
  clip->name_ = std::move(name);
  clip->sampleRate_ = sampleRate;
  clip->channels_ = channels;
  // Counted before the samples are moved away. The samples are interleaved, so 1000 values in
  // stereo are 500 frames; the max avoids a division by zero.
  clip->frames_ = static_cast<int64_t>(samples.size()) / std::max(1, channels);
  clip->samples_ = std::move(samples);
  return clip;
}

}  // namespace engine
