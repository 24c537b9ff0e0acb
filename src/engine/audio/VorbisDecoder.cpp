/*
 * Turns Ogg/Vorbis bytes held in memory into 16-bit interleaved samples, or into just their format
 * and length. Decode and ReadLength both go through Open, which checks the stream, fills in rate
 * and channel count and hands back an owning handle. Failures are thrown as std::runtime_error,
 * and the handle closes the decoder on every way out.
 */
#include "engine/audio/VorbisDecoder.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <stdexcept>

// stb_vorbis is a header holding its implementation too; only its decoder of whole files in
// memory is used.
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>

namespace engine {
namespace {

struct Closer {
  void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};
using Handle = std::unique_ptr<stb_vorbis, Closer>;

// The decoder reads from `bytes` in place rather than copying them, so the string must outlive the
// returned handle.
Handle Open(const std::string& bytes, const std::string& fileName, VorbisDecoder::Sound& sound) {
  // stb_vorbis takes the length as an int, so a larger size would not survive the cast below.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) throw std::runtime_error(fileName + ": too large");
  int error = 0;
  Handle v(stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                                  &error, nullptr));
  if (!v)
    throw std::runtime_error(fileName + ": not an Ogg/Vorbis file (stb_vorbis error " + std::to_string(error) + ")");
  const stb_vorbis_info info = stb_vorbis_get_info(v.get());
  if (info.channels < 1 || info.channels > 2)
    throw std::runtime_error(fileName + ": " + std::to_string(info.channels) + " channels (mono or stereo expected)");
  if (info.sample_rate < 8000 || info.sample_rate > 192000)
    throw std::runtime_error(fileName + ": sample rate " + std::to_string(info.sample_rate) + " out of range");
  sound.sampleRate = static_cast<int>(info.sample_rate);
  sound.channels = info.channels;
  return v;
}

}  // namespace

VorbisDecoder::Sound VorbisDecoder::ReadLength(const std::string& bytes, const std::string& fileName) {
  Sound sound;
  Handle v = Open(bytes, fileName, sound);
  // This length counts samples per channel, which is what a frame is here.
  sound.frames = stb_vorbis_stream_length_in_samples(v.get());
  if (sound.frames <= 0) throw std::runtime_error(fileName + ": no samples");
  return sound;
}

VorbisDecoder::Sound VorbisDecoder::Decode(const std::string& bytes, const std::string& fileName) {
  Sound sound;
  Handle v = Open(bytes, fileName, sound);
  const int64_t expected = stb_vorbis_stream_length_in_samples(v.get());
  // The reported length only sizes the reservation; the final frame count comes from what was
  // really decoded.
  if (expected > 0) sound.samples.reserve(static_cast<size_t>(expected) * static_cast<size_t>(sound.channels));
  // Decoded a block at a time; the stream's last page says where the sound ends.
  constexpr int kBlockFrames = 4096;
  std::vector<short> block(static_cast<size_t>(kBlockFrames * sound.channels));
  for (;;) {
    // The call takes the block's size in shorts but returns frames per channel: a stereo block of
    // 8192 shorts yields at most 4096, hence the multiplication by channels when appending.
    const int got =
        stb_vorbis_get_samples_short_interleaved(v.get(), sound.channels, block.data(), static_cast<int>(block.size()));
    if (got <= 0) break;
    sound.samples.insert(sound.samples.end(), block.begin(), block.begin() + got * sound.channels);
  }
  sound.frames = static_cast<int64_t>(sound.samples.size()) / sound.channels;
  if (sound.frames == 0) throw std::runtime_error(fileName + ": no samples");
  return sound;
}

}  // namespace engine
