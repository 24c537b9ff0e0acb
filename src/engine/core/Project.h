// The project's settings (assets/project.json): layer names, tags, the physics collision matrix,
// time steps, and build settings such as web addresses and advert unit ids.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Project {
 public:
  // Loads assets/project.json; throws std::runtime_error naming the file and field on a bad file.
  static void Load();
  static void LoadFromText(const std::string& text, const std::string& fileName);
  static const nlohmann::json& Settings();

  static bool HasTag(const std::string& tag);
  static const std::vector<std::string>& Tags();
  static std::string LayerName(int layer);
  static int LayerByName(const std::string& name);  // -1 if none
  // "graphics" in the file: "multisampling" (1, 2, 4 or 8) and "shadowMapSize" (a power of two,
  // 256 to 4096), checked when the file loads; `otherwise` when absent.
  static int GraphicsSetting(const std::string& name, int otherwise);
  // The build setting at a path such as "urls.store"; empty if absent.
  static std::string StringSetting(const std::string& dottedPath);
};

}  // namespace engine
