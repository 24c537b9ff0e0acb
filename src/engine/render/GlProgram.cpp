/*
 * Compiles GLSL sources, links them and sets uniforms on the result through OpenGL ES 3. Build
 * runs Compile for both stages and keeps just the linked program, so Use, Location and the setters
 * need a successful Build first. The setters write to whichever program is current in GL, not to
 * the object they are called on, so Use must come before them. Location asks GL once per name
 * pointer and answers from the map after that.
 */
#include "engine/render/GlProgram.h"

#include <vector>

#include <GLES3/gl3.h>
#include <glm/gtc/type_ptr.hpp>

namespace engine {
namespace {

// The caller owns the shader that comes back. On failure the shader is deleted here and the result
// is 0, which GL never hands out as a shader name.
GLuint Compile(GLenum type, const char* source, const char* name, std::string* error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The length GL reports includes the terminating zero; at least one zeroed byte keeps the log
    // a valid string when it is empty.
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1), '\0');
    glGetShaderInfoLog(s, len, nullptr, log.data());
    if (error)
      *error = std::string("shader ") + name + (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
               " does not compile: " + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GlProgram::~GlProgram() {
  if (program_) glDeleteProgram(program_);
}

bool GlProgram::Build(const char* name, const char* vs, const char* fs, std::string* error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, name, error);
  if (!v) return false;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, name, error);
  if (!f) {
    glDeleteShader(v);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, v);
  glAttachShader(program_, f);
  glLinkProgram(program_);
  // Deleting an attached shader just flags it: GL frees it together with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1), '\0');
    glGetProgramInfoLog(program_, len, nullptr, log.data());
    if (error) *error = std::string("shader ") + name + " does not link: " + log.data();
    glDeleteProgram(program_);
    program_ = 0;
    return false;
  }
  return true;
}

void GlProgram::Use() const { glUseProgram(program_); }

int GlProgram::Location(const char* uniform) {
  auto it = locations_.find(uniform);
  if (it != locations_.end()) return it->second;
  // A name the program does not use gives -1, which is remembered too; glUniform calls ignore that
  // location.
  int loc = glGetUniformLocation(program_, uniform);
  locations_.emplace(uniform, loc);
  return loc;
}

void GlProgram::SetAt(int l, int v) { glUniform1i(l, v); }
void GlProgram::SetAt(int l, float v) { glUniform1f(l, v); }
void GlProgram::SetAt(int l, const glm::vec2& v) { glUniform2fv(l, 1, glm::value_ptr(v)); }
void GlProgram::SetAt(int l, const glm::vec3& v) { glUniform3fv(l, 1, glm::value_ptr(v)); }
void GlProgram::SetAt(int l, const glm::mat4& m) { glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(m)); }

void GlProgram::Set(const char* u, int v) { glUniform1i(Location(u), v); }
void GlProgram::Set(const char* u, float v) { glUniform1f(Location(u), v); }
void GlProgram::Set(const char* u, const glm::vec2& v) { glUniform2fv(Location(u), 1, glm::value_ptr(v)); }
void GlProgram::Set(const char* u, const glm::vec3& v) { glUniform3fv(Location(u), 1, glm::value_ptr(v)); }
void GlProgram::Set(const char* u, const glm::vec4& v) { glUniform4fv(Location(u), 1, glm::value_ptr(v)); }
void GlProgram::Set(const char* u, const glm::mat3& m) {
  glUniformMatrix3fv(Location(u), 1, GL_FALSE, glm::value_ptr(m));
}
void GlProgram::Set(const char* u, const glm::mat4& m) {
  glUniformMatrix4fv(Location(u), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace engine
