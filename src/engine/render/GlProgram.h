// A linked GLSL ES 3.00 program with its uniform locations looked up once by name. Uniforms set
// in a loop over draws take their location once (Location) and are set through it (SetAt); the
// named setters remember each name's location by the address of the name, so a literal is looked
// up once for the life of the program.
#pragma once

#include <string>
#include <unordered_map>

#include <glm/glm.hpp>

namespace engine {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles and links; false with the compiler's log on failure. `name` labels the messages.
  bool Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string* error);
  void Use() const;
  unsigned id() const { return program_; }

  int Location(const char* uniform);
  static void SetAt(int location, int v);
  static void SetAt(int location, float v);
  static void SetAt(int location, const glm::vec2& v);
  static void SetAt(int location, const glm::vec3& v);
  static void SetAt(int location, const glm::mat4& m);
  void Set(const char* uniform, int v);
  void Set(const char* uniform, float v);
  void Set(const char* uniform, const glm::vec2& v);
  void Set(const char* uniform, const glm::vec3& v);
  void Set(const char* uniform, const glm::vec4& v);
  void Set(const char* uniform, const glm::mat3& m);
  void Set(const char* uniform, const glm::mat4& m);

 private:
  unsigned program_ = 0;
  std::unordered_map<const char*, int> locations_;
};

}  // namespace engine
