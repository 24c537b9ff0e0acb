// animgen: writes the character's animation set (clips and graph) and its figure into an assets
// folder. Deterministic: the same generator writes the same files.
//
//   animgen ASSETS_DIR
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "animgen_clips.h"
#include "animgen_output.h"

namespace {

bool Save(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::cerr << "animgen: cannot write " << path << "\n";
    return false;
  }
  std::cout << "wrote " << path << "\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: animgen ASSETS_DIR\n";
    return 2;
  }
  std::string root = argv[1];
  std::vector<animgen::ClipPlan> clips = animgen::LocomotionClips();
  for (auto& c : animgen::ClimbingClips()) clips.push_back(std::move(c));
  // A clip that says nothing of the feet has neither down: its moves (the air, the ledge, a roll,
  // a slide) are no plant, and the last walk's contacts must not linger through them.
  for (auto& c : clips) {
    bool says = false;
    for (const auto& [name, keys] : c.curves) says |= name == "LeftFootContact";
    if (says) continue;
    c.curves.push_back({"LeftFootContact", {{0, 0}, {c.length, 0}}});
    c.curves.push_back({"RightFootContact", {{0, 0}, {c.length, 0}}});
  }
  bool ok = Save(root + "/animation/character.clips.json", animgen::Write(animgen::ClipsFile(clips)));
  ok &= Save(root + "/animation/character.graph.json", animgen::Write(animgen::GraphFile()));
  ok &= Save(root + "/templates/character_figure.json", animgen::Write(animgen::FigureTemplate()));
  return ok ? 0 : 1;
}
