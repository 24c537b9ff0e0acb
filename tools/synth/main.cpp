// retro_synth: writes the game's sounds.
//
//   retro_synth OUT_DIR            every sound (removing any other .wav there), then
//                                  OUT_DIR/manifest.json listing them
//   retro_synth OUT_DIR NAME...    only the sounds named (no manifest)
//   retro_synth --list             the names, one a line
//
// Exit status 0 on success, 1 if a file cannot be written, 2 for bad arguments.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Music.h"
#include "Sounds.h"
#include "WavWriter.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const auto& catalogue = synth::Catalogue();
  if (args.size() == 1 && args[0] == "--list") {
    for (const auto& s : catalogue) std::printf("%s\n", s.name.c_str());
    return 0;
  }
  if (args.empty()) {
    std::fprintf(stderr, "usage: retro_synth OUT_DIR [NAME...] | --list\n");
    return 2;
  }
  const std::string dir = args[0];
  std::set<std::string> only(args.begin() + 1, args.end());
  for (const auto& name : only) {
    bool known = false;
    for (const auto& s : catalogue) known = known || s.name == name;
    if (!known) {
      std::fprintf(stderr, "retro_synth: no sound named \"%s\" (see --list)\n", name.c_str());
      return 2;
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "retro_synth: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }

  // Each sound is rendered and written on a worker of its own (the themes take seconds each); the
  // manifest lists them in the catalogue's order, whatever order they finish in.
  std::vector<const synth::Sound*> todo;
  for (const auto& sound : catalogue)
    if (only.empty() || only.count(sound.name)) todo.push_back(&sound);
  std::vector<std::string> lines(todo.size()), errors(todo.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < todo.size(); i = next++) {
      const synth::Sound& sound = *todo[i];
      const synth::Stereo samples = sound.render();
      if (!synth::WriteWav(dir + "/" + sound.name + ".wav", samples, sound.stereo, sound.rate, &errors[i])) continue;
      char line[256];
      std::snprintf(
          line, sizeof line,
          "    {\"name\": \"%s\", \"loop\": %s, \"channels\": %d, \"rate\": %d, \"music\": %s, \"seconds\": %.4f}",
          sound.name.c_str(), sound.loop ? "true" : "false", sound.stereo ? 2 : 1, sound.rate,
          sound.rate == synth::kMusicRate ? "true" : "false", static_cast<double>(samples.size()) / sound.rate);
      lines[i] = line;
    }
  };
#ifdef __EMSCRIPTEN__
  const unsigned workers = 1;  // the browser build's tool runs without threads
#else
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
#endif
  std::vector<std::thread> pool;
  for (unsigned w = 1; w < workers; ++w) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  for (const std::string& error : errors)
    if (!error.empty()) {
      std::fprintf(stderr, "retro_synth: %s\n", error.c_str());
      return 1;
    }
  std::string manifest = "{\n  \"sampleRate\": " + std::to_string(synth::kRate) + ",\n  \"clips\": [\n";
  for (size_t i = 0; i < lines.size(); ++i) manifest += lines[i] + (i + 1 < lines.size() ? ",\n" : "");
  manifest += "\n  ]\n}\n";
  if (only.empty()) {
    // A sound dropped from the catalogue must not linger in the folder.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      const auto& p = entry.path();
      if (p.extension() != ".wav") continue;
      bool known = false;
      for (const auto& s : catalogue) known = known || s.name == p.stem().string();
      if (!known) std::filesystem::remove(p, ec);
    }
    // Written last: the build treats the manifest as the mark that every sound is in place.
    const std::string path = dir + "/manifest.json";
    FILE* f = std::fopen((path + ".tmp").c_str(), "wb");
    bool ok = f && std::fwrite(manifest.data(), 1, manifest.size(), f) == manifest.size();
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename((path + ".tmp").c_str(), path.c_str()) != 0) {
      std::fprintf(stderr, "retro_synth: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
