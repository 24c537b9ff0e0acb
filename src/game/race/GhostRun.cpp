/*
 * Samples a recorded run at a given time and turns it into a compact byte string and back. Encode
 * writes a payload of names and samples, most fields rounded to small integers and some left out
 * when unchanged, then puts a header with its size and checksum in front. Decode checks that
 * header before it parses and rebuilds the samples by carrying the same running values from one to
 * the next. The two must therefore agree on the order of fields, the flags and what is carried
 * over.
 */
#include "game/race/GhostRun.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Math.h"

namespace {

constexpr char kMagic[8] = {'R', 'G', 'G', 'H', 'O', 'S', 'T', '1'};
// Magic, level hash, payload size and payload checksum: 24 bytes.
constexpr size_t kHeaderBytes = 8 + 8 + 4 + 4;
// The fewest bytes a sample takes (flags, time, place, rotation, state time): a count of samples
// beyond what the payload could hold is damage, not a reason to allocate.
constexpr size_t kMinSampleBytes = 1 + 2 + 6 + 4 + 2;
// Stands for no state in an index byte, which also limits the list to 255 names, indices 0 to 254.
constexpr uint8_t kNone = 0xFF;

// What a sample carries besides the fields every sample has.
constexpr uint8_t kKey = 1;       // absolute time (u32 ms) and place (3 x i32 mm) instead of deltas
constexpr uint8_t kState = 2;     // the state's index
constexpr uint8_t kFading = 4;    // the fade: the faded state's time and the fade's progress
constexpr uint8_t kFadeFrom = 8;  // the faded state's index
constexpr uint8_t kParams = 16;   // the parameters

// 32-bit FNV-1a. The cast to unsigned keeps the result the same whether char is signed or not.
uint32_t Fnv32(const char* data, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<uint8_t>(data[i])) * 16777619u;
  return h;
}

// Appends values low byte first whatever the machine's own byte order, so files can be exchanged:
// U16(0x1234) adds 0x34, then 0x12.
class Writer {
 public:
  std::string bytes;
  void U8(uint8_t v) { bytes.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) { Little(v, 2); }
  void U32(uint32_t v) { Little(v, 4); }
  void U64(uint64_t v) { Little(v, 8); }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U64(bits);
  }
  void Str(const std::string& s) {
    // The length takes one byte, so anything past 255 bytes is cut off.
    const size_t n = std::min<size_t>(s.size(), 255);
    U8(static_cast<uint8_t>(n));
    bytes.append(s, 0, n);
  }

 private:
  void Little(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
};

// Reads what Writer wrote. A read that runs short makes the failure stick: left() is 0 from then
// on, and later numbers read as 0 and strings as empty, so a caller can read several fields and
// check ok() once. It refers to the caller's bytes, which must outlive it.
class Reader {
 public:
  Reader(const std::string& b, size_t at) : b_(b), at_(at) {}
  bool ok() const { return ok_; }
  size_t left() const { return ok_ ? b_.size() - at_ : 0; }
  uint8_t U8() { return static_cast<uint8_t>(Little(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Little(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Little(4)); }
  uint64_t U64() { return Little(8); }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  double F64() {
    uint64_t bits = U64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  std::string Str() {
    const size_t n = U8();
    if (left() < n) {
      ok_ = false;
      return {};
    }
    std::string s = b_.substr(at_, n);
    at_ += n;
    return s;
  }

 private:
  uint64_t Little(int n) {
    if (left() < static_cast<size_t>(n)) {
      ok_ = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(b_[at_ + i])) << (8 * i);
    at_ += n;
    return v;
  }
  const std::string& b_;
  size_t at_;
  bool ok_ = true;
};

// A unit quaternion in 32 bits: which component is largest (it is rebuilt from the others), and
// the other three in 10 bits each.
constexpr float kRange = 0.70710678f;  // the others lie within +-1/sqrt(2)

uint32_t PackRotation(glm::quat q) {
  const float len = glm::length(q);
  // A rotation too short or not finite to normalize is stored as the identity.
  q = len > 1e-6f && std::isfinite(len) ? q / len : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  float c[4] = {q.x, q.y, q.z, q.w};
  int big = 0;
  for (int i = 1; i < 4; ++i)
    if (std::fabs(c[i]) > std::fabs(c[big])) big = i;
  // q and -q are the same rotation, so the signs are turned to make the largest component positive
  // and no sign bit is needed for it.
  const float sign = c[big] < 0 ? -1.0f : 1.0f;
  uint32_t packed = static_cast<uint32_t>(big) << 30;
  int shift = 20;
  for (int i = 0; i < 4; ++i) {
    if (i == big) continue;
    const float v = std::clamp(c[i] * sign / kRange, -1.0f, 1.0f);
    // Maps -1 to 1 onto 0 to 1023, with 0 landing on 512. The index takes the top two bits, the
    // other three components follow in x, y, z, w order at shifts 20, 10 and 0.
    packed |= static_cast<uint32_t>(std::lround((v * 0.5f + 0.5f) * 1023.0f)) << shift;
    shift -= 10;
  }
  return packed;
}

glm::quat UnpackRotation(uint32_t packed) {
  const int big = static_cast<int>(packed >> 30);
  float c[4];
  float sum = 0.0f;
  int shift = 20;
  for (int i = 0; i < 4; ++i) {
    if (i == big) continue;
    const float v = static_cast<float>((packed >> shift) & 1023u) / 1023.0f * 2.0f - 1.0f;
    c[i] = v * kRange;
    sum += c[i] * c[i];
    shift -= 10;
  }
  // In a packed unit quaternion the other squares add up to about 3/4 at most; the max keeps the
  // root real for bit patterns PackRotation would not produce.
  c[big] = std::sqrt(std::max(0.0f, 1.0f - sum));
  // This constructor takes w first, while c is in x, y, z, w order.
  return glm::normalize(glm::quat(c[3], c[0], c[1], c[2]));
}

uint16_t Unit16(float v) { return static_cast<uint16_t>(std::lround(engine::math::Clamp01(v) * 65535.0f)); }
float FromUnit16(uint16_t v) { return static_cast<float>(v) / 65535.0f; }
// The clamp gives -127 to 127 after scaling, which fits a signed byte: 0.5 is stored as 50, and
// 3.0 as 127.
int8_t Hundredths(float v) { return static_cast<int8_t>(std::lround(std::clamp(v, -1.27f, 1.27f) * 100.0f)); }
// Thousandths, used for both seconds and distances. The clamp keeps the result within
// 2,000,000,000 either way, inside an int32; a value that is not finite becomes 0.
int64_t Milli(double v) { return std::isfinite(v) ? std::llround(std::clamp(v, -2.0e6, 2.0e6) * 1000.0) : 0; }

// The nearer of two samples' discrete facts (states and fades), kept whole: a state is not blended
// across a change.
void TakeStates(const GhostSample& from, GhostSample& out) {
  out.state = from.state;
  out.stateTime = from.stateTime;
  out.fadeFrom = from.fadeFrom;
  out.fadeFromTime = from.fadeFromTime;
  out.fade = from.fade;
}

// A state's time from a to b by k; a loop that came round (b well before a) goes forward through 1.
float LerpStateTime(float a, float b, float k) {
  // From 0.9 to 0.1 the end becomes 1.1, so k = 0.75 gives 1.05, returned as 0.05. Smaller steps
  // back are blended as they are.
  if (b < a - 0.5f) b += 1.0f;
  const float t = a + (b - a) * k;
  // The wrap needs b beyond 1, so a state that comes to rest at exactly 1 stays there instead of
  // jumping to 0.
  return t >= 1.0f && b > 1.0f ? t - 1.0f : t;
}

}  // namespace

// 64-bit FNV-1a over the bytes of the text.
uint64_t GhostRun::Hash(const std::string& text) {
  uint64_t h = 14695981039346656037ull;
  for (char c : text) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return h;
}

// Needs at least one sample, and samples in order of time for the binary search. Times before the
// first or from the last on give that end sample unchanged, with its own time.
GhostSample GhostRun::At(double time) const {
  auto later =
      std::upper_bound(samples.begin(), samples.end(), time, [](double t, const GhostSample& s) { return t < s.time; });
  if (later == samples.begin()) return samples.front();
  if (later == samples.end()) return samples.back();
  const GhostSample& a = *(later - 1);
  const GhostSample& b = *later;
  const double span = b.time - a.time;
  const float k = span > 0 ? static_cast<float>((time - a.time) / span) : 1.0f;
  GhostSample out;
  out.time = time;
  out.position = engine::math::Lerp(a.position, b.position, k);
  out.rotation = engine::math::Slerp(a.rotation, b.rotation, k);
  for (int i = 0; i < GhostSample::kMaxParameters; ++i)
    out.parameters[i] = a.parameters[i] + (b.parameters[i] - a.parameters[i]) * k;
  // State times can be blended only when both samples play the same state and fade from the same
  // one; otherwise the times belong to different states. Pose and parameters are blended in either
  // case.
  if (a.state == b.state && a.fadeFrom == b.fadeFrom) {
    TakeStates(a, out);
    out.stateTime = LerpStateTime(a.stateTime, b.stateTime, k);
    if (a.fadeFrom >= 0) {
      out.fadeFromTime = LerpStateTime(a.fadeFromTime, b.fadeFromTime, k);
      out.fade = a.fade + (b.fade - a.fade) * k;
    }
  } else {
    TakeStates(k < 0.5f ? a : b, out);
  }
  return out;
}

// A sample at exactly this time is kept.
void GhostRun::TruncateAfter(double time) {
  samples.erase(
      std::upper_bound(samples.begin(), samples.end(), time, [](double t, const GhostSample& s) { return t < s.time; }),
      samples.end());
}

// Builds the payload first, since the header needs its size and checksum. Positions and times are
// rounded before the differences are taken, so rounding errors do not add up from sample to
// sample.
std::string GhostRun::Encode() const {
  Writer p;
  p.Str(level);
  p.F64(clearTime);
  const size_t states = std::min<size_t>(stateNames.size(), kNone);
  p.U8(static_cast<uint8_t>(states));
  for (size_t i = 0; i < states; ++i) p.Str(stateNames[i]);
  const size_t params = std::min<size_t>(parameterNames.size(), GhostSample::kMaxParameters);
  p.U8(static_cast<uint8_t>(params));
  for (size_t i = 0; i < params; ++i) p.Str(parameterNames[i]);
  p.U32(static_cast<uint32_t>(samples.size()));

  // An index outside the written list is stored as kNone and comes back as -1.
  auto index = [&](int i) { return i >= 0 && static_cast<size_t>(i) < states ? static_cast<uint8_t>(i) : kNone; };
  int64_t prevMs = 0;
  int64_t prevPos[3] = {0, 0, 0};
  uint8_t prevState = kNone, prevFadeFrom = kNone;
  int8_t prevParams[GhostSample::kMaxParameters] = {};
  bool first = true;
  for (const GhostSample& s : samples) {
    const int64_t ms = Milli(s.time);
    const int64_t pos[3] = {Milli(s.position.x), Milli(s.position.y), Milli(s.position.z)};
    // Differences have 16 bits, so a sample is written whole when it is the first, when time goes
    // back, when more than 65,535 ms have passed or when an axis moved more than 32,767 mm. A jump
    // of 40 units is 40,000 and needs a key; one of 30 does not.
    bool key = first || ms < prevMs || ms - prevMs > 0xFFFF;
    for (int i = 0; i < 3; ++i) key = key || std::llabs(pos[i] - prevPos[i]) > 32767;
    const uint8_t state = index(s.state);
    const bool fading = s.fadeFrom >= 0;
    const uint8_t fadeFrom = fading ? index(s.fadeFrom) : kNone;
    int8_t quantised[GhostSample::kMaxParameters] = {};
    bool paramsChanged = first;
    for (size_t i = 0; i < params; ++i) {
      quantised[i] = Hundredths(s.parameters[i]);
      paramsChanged = paramsChanged || quantised[i] != prevParams[i];
    }
    uint8_t flags = 0;
    if (key) flags |= kKey;
    if (first || state != prevState) flags |= kState;
    if (fading) flags |= kFading;
    // Compared with the last fade written, not with the previous sample, because the decoder keeps
    // that index through samples that do not fade.
    if (fading && (first || fadeFrom != prevFadeFrom)) flags |= kFadeFrom;
    if (paramsChanged && params > 0) flags |= kParams;

    p.U8(flags);
    if (key) {
      p.U32(static_cast<uint32_t>(std::clamp<int64_t>(ms, 0, 0xFFFFFFFFll)));
      for (int64_t v : pos) p.I32(static_cast<int32_t>(v));
    } else {
      p.U16(static_cast<uint16_t>(ms - prevMs));
      for (int i = 0; i < 3; ++i) p.I16(static_cast<int16_t>(pos[i] - prevPos[i]));
    }
    p.U32(PackRotation(s.rotation));
    p.U16(Unit16(s.stateTime));
    if (flags & kState) p.U8(state);
    if (flags & kFadeFrom) p.U8(fadeFrom);
    if (fading) {
      p.U16(Unit16(s.fadeFromTime));
      p.U8(static_cast<uint8_t>(std::lround(engine::math::Clamp01(s.fade) * 255.0f)));
    }
    // One changed parameter writes the whole set, as the flag has no room to say which. The
    // comparison uses the rounded values, so changes too small to be stored cost nothing.
    if (flags & kParams)
      for (size_t i = 0; i < params; ++i) p.U8(static_cast<uint8_t>(quantised[i]));

    // Must be the time as written: a key at -50 ms is stored as 0, and the next difference has to
    // count from that 0.
    prevMs = key ? std::clamp<int64_t>(ms, 0, 0xFFFFFFFFll) : ms;
    for (int i = 0; i < 3; ++i) prevPos[i] = pos[i];
    prevState = state;
    if (fading) prevFadeFrom = fadeFrom;
    std::copy(std::begin(quantised), std::end(quantised), std::begin(prevParams));
    first = false;
  }

  Writer out;
  out.bytes.append(kMagic, sizeof kMagic);
  out.U64(levelHash);
  out.U32(static_cast<uint32_t>(p.bytes.size()));
  out.U32(Fnv32(p.bytes.data(), p.bytes.size()));
  out.bytes += p.bytes;
  return out.bytes;
}

// Parses into a local run and moves it to out only at the end, so a failure leaves out untouched
// and gives its reason in why, if that is set.
bool GhostRun::Decode(const std::string& bytes, GhostRun& out, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  // Seven bytes tell the kind of file and the eighth its version, so each mismatch gets its own
  // message. The size check also keeps the subtraction below from wrapping.
  if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, 7) != 0) return fail("not a ghost file");
  if (bytes[7] != kMagic[7]) return fail("a ghost file of another version");
  Reader h(bytes, sizeof kMagic);
  GhostRun run;
  run.levelHash = h.U64();
  const uint32_t size = h.U32();
  const uint32_t checksum = h.U32();
  if (bytes.size() - kHeaderBytes != size) return fail("cut short or overlong: its size does not match");
  if (Fnv32(bytes.data() + kHeaderBytes, size) != checksum) return fail("its checksum does not match");

  Reader r(bytes, kHeaderBytes);
  run.level = r.Str();
  run.clearTime = r.F64();
  if (!r.ok() || !std::isfinite(run.clearTime) || run.clearTime <= 0) return fail("its clear time is not sound");
  const size_t states = r.U8();
  for (size_t i = 0; i < states && r.ok(); ++i) run.stateNames.push_back(r.Str());
  const size_t params = r.U8();
  if (params > GhostSample::kMaxParameters) return fail("it has more parameters than a ghost keeps");
  for (size_t i = 0; i < params && r.ok(); ++i) run.parameterNames.push_back(r.Str());
  const uint32_t count = r.U32();
  // At 15 bytes or more a sample, 150 bytes left can hold 10 at most; a larger count is refused
  // before anything is reserved for it.
  if (!r.ok() || count == 0 || count > r.left() / kMinSampleBytes) return fail("its count of samples is not sound");
  run.samples.reserve(count);

  // Running values that mirror Encode's: a field whose flag is missing keeps what an earlier
  // sample set.
  int64_t ms = 0;
  int64_t pos[3] = {0, 0, 0};
  int state = -1, fadeFrom = -1;
  float parameters[GhostSample::kMaxParameters] = {};
  auto index = [&](uint8_t v, int* to) {
    if (v == kNone)
      *to = -1;
    else if (v < states)
      *to = v;
    else
      return false;
    return true;
  };
  for (uint32_t n = 0; n < count; ++n) {
    const uint8_t flags = r.U8();
    // Without a key there is no place or time for the first differences to start from.
    if (n == 0 && !(flags & kKey)) return fail("its first sample is not a key sample");
    if (flags & kKey) {
      const int64_t at = r.U32();
      // Equal times pass. The differences are unsigned, so only a key could go back, which would
      // break the order At searches by.
      if (at < ms) return fail("its samples go back in time");
      ms = at;
      for (int64_t& v : pos) v = r.I32();
    } else {
      ms += r.U16();
      for (int64_t& v : pos) v += r.I16();
    }
    GhostSample s;
    // Sums stay in whole thousandths and are divided only here, so long runs of differences gather
    // no floating-point error.
    s.time = static_cast<double>(ms) / 1000.0;
    s.position = glm::vec3(static_cast<float>(pos[0]) / 1000.0f, static_cast<float>(pos[1]) / 1000.0f,
                           static_cast<float>(pos[2]) / 1000.0f);
    s.rotation = UnpackRotation(r.U32());
    s.stateTime = FromUnit16(r.U16());
    if ((flags & kState) && !index(r.U8(), &state)) return fail("a sample names a state it does not list");
    if ((flags & kFadeFrom) && !index(r.U8(), &fadeFrom)) return fail("a sample names a state it does not list");
    s.state = state;
    // Without this flag the sample keeps its default fade fields; the carried index waits for the
    // next fade.
    if (flags & kFading) {
      s.fadeFrom = fadeFrom;
      s.fadeFromTime = FromUnit16(r.U16());
      s.fade = static_cast<float>(r.U8()) / 255.0f;
    }
    if (flags & kParams)
      for (size_t i = 0; i < params; ++i) parameters[i] = static_cast<float>(static_cast<int8_t>(r.U8())) / 100.0f;
    std::copy(std::begin(parameters), std::end(parameters), s.parameters.begin());
    // One check covers the reads of this sample, since those past the end give 0 rather than
    // stopping.
    if (!r.ok()) return fail("cut short inside its samples");
    run.samples.push_back(s);
  }
  // Bytes left over mean the count and the payload disagree, even though the checksum matched.
  if (r.left() != 0) return fail("it goes on past its last sample");
  out = std::move(run);
  return true;
}
