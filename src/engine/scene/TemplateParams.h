// Template parameters: the values a template declares under "params" (each with its default),
// the values an instance gives under "with", and the "$" expressions in a template's objects (or
// a scene's) that read them. A level names a piece, a place and what differs:
//
//   template ledge_block.json: {"params": {"size": [4, 2, 3], "color": [0.8, 0.8, 0.8, 1]},
//     "objects": [{"name": "Block", "components": [{"type": "BoxCollider", "size": "$size"}, ...],
//                  "children": [{"name": "Lip", "position": [0, "$size.y / 2 + 0.15", "$-size.z / 2 + 0.15"]}]}]}
//   instance: {"template": "ledge_block", "position": [0, 1, 5], "with": {"size": [10, 6.4, 9.5]}}
//
// A string that starts with "$" is an expression, replaced by its value: a parameter ("$size"; its
// value whatever its kind, a number, a list, a string, an object), a part of one ("$size.y",
// "$look.color", "$points[1]"), numbers, lists ("$[size.x, 0.3, 0.3]") and + - * / with
// parentheses; arithmetic on lists of numbers goes element by element, a number with a list
// applies to each element. "$$" starts a plain string that begins with "$".
//
// Kinds are checked against the defaults: a parameter whose default is a number takes a number, a
// list of numbers a list of as many numbers (other lists any list), a string a string, true or
// false a boolean, an object an object; a default of null takes anything.
#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class TemplateParams {
 public:
  // Checks a template's (or a scene's) "params": an object of names (letters, digits and "_", not
  // starting with a digit) and their defaults. Throws SceneError naming `file`.
  static void CheckDeclared(const nlohmann::json& declared, const std::string& file);

  // The values a template's objects are expanded with: `declared` with what `given` (the
  // instance's "with", or null) replaces, each checked against its default. `where` says which
  // object gave them ("level_1.json: object \"Harbour Wall\""). Throws SceneError.
  static nlohmann::json Bind(const nlohmann::json& declared, const nlohmann::json* given,
                             const std::string& templateName, const std::string& where);

  // Whether any string in `j` starts with "$" (an expression to substitute).
  static bool HasExpressions(const nlohmann::json& j);

  // The JSON values expressions may put into one scene, all its templates' included: far beyond
  // any level (the level kit takes about forty), short of what would exhaust the memory.
  static constexpr size_t kMaxSubstitutedValues = 1000000;

  // Replaces, in place, every "$" string of `body` by its value over `values`, taking the values
  // put in from `budget` (a scene starts at kMaxSubstitutedValues). An expression that cannot be
  // worked out, or a budget spent, throws SceneError naming `file`, the path of the string under
  // `path` ("objects[0].children[1].position[1]") and what is wrong.
  static void Substitute(nlohmann::json& body, const nlohmann::json& values, const std::string& file,
                         const std::string& path, size_t& budget);
};

}  // namespace engine
