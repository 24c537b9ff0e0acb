#include "engine/audio/AudioClip.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

std::mutex g_cacheMutex;
std::map<std::string, std::shared_ptr<const AudioClip>>& Cache() {
  static std::map<std::string, std::shared_ptr<const AudioClip>> cache;
  return cache;
}

uint32_t ReadU32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}
uint16_t ReadU16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

}  // namespace

std::string AudioClip::PathOf(const std::string& name) { return Assets::GeneratedPath("audio/" + name + ".wav"); }

bool AudioClip::Exists(const std::string& name) {
  std::error_code ec;
  return Assets::IsPlainName(name) && std::filesystem::is_regular_file(PathOf(name), ec);
}

void AudioClip::ClearCache() {
  std::lock_guard lock(g_cacheMutex);
  Cache().clear();
}

std::shared_ptr<const AudioClip> AudioClip::Load(const std::string& name) {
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
      clip = FromWav(*bytes, name, path);
    } catch (const std::exception& e) {
      Log::Error(e.what());
    }
  } else {
    Log::Error("audio clip \"" + name + "\": cannot read " + path);
  }
  cache[name] = clip;  // a failure is remembered too, so it is reported once
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::string& b, const std::string& name,
                                              const std::string& fileName) {
  auto fail = [&](const std::string& what) -> std::runtime_error {
    return std::runtime_error(fileName + ": " + what);
  };
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
    throw fail("not a RIFF/WAVE file");
  int channels = 0, rate = 0, bits = 0;
  const char* data = nullptr;
  size_t dataSize = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const size_t size = ReadU32(b, at + 4);
    const size_t body = at + 8;
    if (body + size > b.size()) {
      // A truncated data chunk still holds whole frames worth playing; anything else is damage.
      if (id != "data") throw fail("chunk \"" + id + "\" runs past the end of the file");
    }
    if (id == "fmt ") {
      if (size < 16) throw fail("fmt chunk too short");
      const uint16_t format = ReadU16(b, body);
      channels = ReadU16(b, body + 2);
      rate = static_cast<int>(ReadU32(b, body + 4));
      bits = ReadU16(b, body + 14);
      if (format != 1) throw fail("format " + std::to_string(format) + " is not PCM");
    } else if (id == "data") {
      data = b.data() + body;
      dataSize = std::min(size, b.size() - body);
    }
    at = body + size + (size & 1);
  }
  if (channels == 0) throw fail("no fmt chunk");
  if (!data) throw fail("no data chunk");
  if (bits != 16) throw fail(std::to_string(bits) + "-bit samples (16-bit expected)");
  if (channels < 1 || channels > 2) throw fail(std::to_string(channels) + " channels (mono or stereo expected)");
  if (rate < 8000 || rate > 192000) throw fail("sample rate " + std::to_string(rate) + " out of range");
  const size_t frameBytes = 2u * channels;
  std::vector<int16_t> samples((dataSize / frameBytes) * channels);
  std::memcpy(samples.data(), data, samples.size() * 2);  // WAV is little-endian, as are our targets
  if (samples.empty()) throw fail("no samples");
  return FromSamples(name, rate, channels, std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int sampleRate, int channels,
                                                  std::vector<int16_t> samples) {
  auto clip = std::make_shared<AudioClip>();
  clip->name_ = std::move(name);
  clip->sampleRate_ = sampleRate;
  clip->channels_ = channels;
  clip->samples_ = std::move(samples);
  return clip;
}

}  // namespace engine
