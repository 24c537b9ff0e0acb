/*
 * Builds the complete WAV image in memory, header first and then the samples, and only then
 * touches the disk. The sizes in the header are worked out from the left channel's length before
 * any sample is added, so a stereo sound needs a right channel at least as long.
 */
#include "WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace synth {
namespace {

// Shifts out the lowest byte first, the order WAV requires, whatever the machine's own.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// Clamping first makes 1.5 come out as 32767 instead of overflowing.
int16_t ToPcm(float x) { return static_cast<int16_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f)); }

}  // namespace

bool WriteWav(const std::string& path, const Stereo& s, bool stereo, int rate, std::string* error) {
  const uint16_t channels = stereo ? 2 : 1;
  const uint32_t frames = static_cast<uint32_t>(s.l.size());
  const uint32_t dataBytes = frames * channels * 2;
  std::vector<uint8_t> b;
  b.reserve(44 + dataBytes);
  PutTag(b, "RIFF");
  // The 44-byte header without its first 8 bytes, which this size doesn't count.
  Put32(b, 36 + dataBytes);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, channels);
  Put32(b, static_cast<uint32_t>(rate));
  Put32(b, static_cast<uint32_t>(rate) * channels * 2);
  Put16(b, static_cast<uint16_t>(channels * 2));
  Put16(b, 16);
  PutTag(b, "data");
  Put32(b, dataBytes);
  for (uint32_t i = 0; i < frames; ++i) {
    Put16(b, static_cast<uint16_t>(ToPcm(s.l[i])));
    if (stereo) Put16(b, static_cast<uint16_t>(ToPcm(s.r[i])));
  }
  const std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot write " + tmp;
    return false;
  }
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  // Closing flushes what is still buffered, so a full disk may show up only here.
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace synth
