// Ogg/Vorbis sound files, decoded with stb_vorbis: the browser build ships its clips this way (a
// tenth of their WAV size), the desktop reads them when a clip has no WAV file. A file is decoded
// whole, once, into the 16-bit samples a clip holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class VorbisDecoder {
 public:
  struct Sound {
    int sampleRate = 0;
    int channels = 0;
    int64_t frames = 0;
    std::vector<int16_t> samples;  // interleaved; empty when only the length was read
  };
  // Decodes the bytes of a file; throws std::runtime_error naming `fileName` and what is wrong.
  static Sound Decode(const std::string& bytes, const std::string& fileName);
  // The format and length alone, without decoding the sound.
  static Sound ReadLength(const std::string& bytes, const std::string& fileName);
};

}  // namespace engine
