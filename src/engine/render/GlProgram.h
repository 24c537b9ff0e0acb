// A linked GLSL ES 3.00 program with its uniform locations looked up once by name.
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
  void Set(const char* uniform, int v);
  void Set(const char* uniform, float v);
  void Set(const char* uniform, const glm::vec2& v);
  void Set(const char* uniform, const glm::vec3& v);
  void Set(const char* uniform, const glm::vec4& v);
  void Set(const char* uniform, const glm::mat3& m);
  void Set(const char* uniform, const glm::mat4& m);

 private:
  unsigned program_ = 0;
  std::unordered_map<std::string, int> locations_;
};

}  // namespace engine
