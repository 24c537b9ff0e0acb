// Scene and template files.
//
// A scene file (assets/scenes/NAME.json) lists objects; a template (assets/templates/NAME.json)
// is the same format with exactly one top-level object. An object:
//
//   {"id": "floor", "name": "Floor", "tag": "Untagged", "layer": 14, "active": true,
//    "position": [0, 0, 0], "rotation": [0, 45, 0], "scale": [1, 1, 1],
//    "components": [{"type": "BoxCollider", "id": "floorBox", "enabled": true, "size": [20, 1, 20]}],
//    "children": [ ...objects... ]}
//
// Only "name" is needed; "parent": "someId" may stand in for nesting. Rotations are Euler degrees
// or a quaternion [x, y, z, w]. A component's other keys are its described fields.
//
// A template instance is an object with "template": "character" plus any of the object keys for
// its root, "components" added to its root, "children" added under its root and "overrides":
//
//   "overrides": {"cameraRig": {"active": false, "components": {"FreeLook": {"m_Speed": 2}}}}
//
// keyed by the template's inner ids, each changing object keys and, per component type name or
// component id, single fields. Objects of an instance get the ids "instanceId/innerId"; the
// root also answers to "instanceId". A reference in a field is an id, looked up from the
// innermost template outward, then in the scene.
//
// Parameters (TemplateParams.h): a template declares "params" with their defaults beside its
// "objects", and its objects read them in "$" expressions; an instance gives what differs under
// "with". So a piece of a level is one line, its collider and its mesh sharing one size:
//
//   template block.json: {"params": {"size": [1, 1, 1], "color": [0.8, 0.8, 0.8, 1]}, "objects": [
//     {"name": "Block", "layer": 14, "components": [{"type": "BoxCollider", "size": "$size"},
//       {"type": "MeshRenderer", "mesh": "box", "size": "$size", "color": "$color"}]}]}
//   {"template": "block", "name": "Quay", "position": [0, -2.25, 3], "with": {"size": [10, 4.5, 18]}}
//
// A scene may also hold constants under "params" (its objects read them as "$name": a level's
// colours) and templates of its own under "templates" ({"house": {"params": ..., "objects":
// [...]}}), seen by its objects and by each other (they read the scene's constants too, beneath
// their own parameters); a template of the scene hides a file of templates/ of the same name from
// the scene's objects, not from inside other files.
//
// Templates and objects nest at most 100 levels deep (a template instance counts as a level), and
// a scene expands to at most 50000 objects, 200000 components and 64 MiB of template text.
//
// Every error is one SceneError naming the file, the object and the field; nothing else escapes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class Scene;
class SceneObject;
class Transform;

struct SceneError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parsed scene or template, with templates expanded; plain data, safe to make off the main thread.
class SceneDef;

class SceneFile {
 public:
  static std::string ScenePath(const std::string& sceneName);
  static std::string TemplatePath(const std::string& templateName);
  static bool SceneExists(const std::string& sceneName);

  static std::shared_ptr<const SceneDef> ParseScene(const std::string& sceneName);
  static std::shared_ptr<const SceneDef> ParseTemplate(const std::string& templateName);
  static std::shared_ptr<const SceneDef> ParseText(const std::string& text, const std::string& fileName);

  // Builds the objects into a scene that is not active yet.
  static std::unique_ptr<Scene> Build(const SceneDef& def, const std::string& sceneName);
  // Builds the objects into a running scene under `parent`; the roots become active (and are
  // created) only when everything is in place. Returns the top-level objects made.
  // `place` runs on each root before it becomes active (to set its pose).
  static std::vector<SceneObject*> BuildInto(Scene& scene, const SceneDef& def, Transform* parent,
                                             const std::function<void(SceneObject&)>& place);

  // The definitions of a live subtree, for making copies of it.
  static std::shared_ptr<const SceneDef> Capture(const SceneObject& root);

  // Drops cached template files (tests that write templates).
  static void ClearCache();
  // Templates given as text (tests, the loader's fuzz target): the source returns a template's
  // text by name, or nothing to read it from assets/templates/. Null reads only the files.
  static void SetTemplateSource(std::function<std::optional<std::string>(const std::string& name)> source);
};

}  // namespace engine
