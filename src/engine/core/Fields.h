// Field reflection: a component describes its tuned fields once, under their file names,
//
//   void Describe(Fields& f) override {
//     f("m_RemainingTime", m_RemainingTime);
//     f("IgnoreAbilities", IgnoreAbilities);
//     f.Require(m_RemainingTime >= 0, "m_RemainingTime", "must not be negative");
//     f.Method("ExecuteAnimationEvent", [this](const MethodArg& a) { ExecuteAnimationEvent(a.String()); });
//   }
//
// and the same description reads it from a scene file, writes it out (to copy an object) and
// finds its named methods. Supported values: bool, int, unsigned, float, double, string, vec2,
// vec3, vec4 (colours), quat (a file gives [x, y, z] Euler degrees or [x, y, z, w]), enums (an
// integer, or a name when EnumNames is specialised), Ref<T> to an object or component (by id in
// files), EventList, std::vector of any of these, and nested structs with their own Describe.
//
// Reading fails with FieldError (the field's path and what was wrong); a key in the file that no
// Describe reads is an error too ("unknown field"). Absent keys keep the constructor's value.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/EventList.h"
#include "engine/core/MethodArg.h"
#include "engine/core/Object.h"

namespace engine {

class Component;
class SceneObject;

// Names of an enumeration's values in files. Specialise with ENGINE_ENUM_NAMES at global scope:
//   ENGINE_ENUM_NAMES(InputEnterType, {0, "ButtonDown"}, {1, "ButtonPressing"}, ...);
template <class E>
struct EnumNames {
  static constexpr bool defined = false;
};
#define ENGINE_ENUM_NAMES(E, ...)                                        \
  template <>                                                            \
  struct engine::EnumNames<E> {                                          \
    static constexpr bool defined = true;                                \
    static std::span<const std::pair<int, const char*>> list() {         \
      static const std::pair<int, const char*> values[] = {__VA_ARGS__}; \
      return values;                                                     \
    }                                                                    \
  }

struct FieldError : std::runtime_error {
  FieldError(std::string fieldPath, std::string message) : std::runtime_error(message), field(std::move(fieldPath)) {}
  std::string field;
};

// How references are read and written: ids in files, pointers in memory.
struct FieldRefs {
  // Id to object or component; null if unknown.
  std::function<Object*(const std::string& id)> resolve;
  // Object or component to id (writing).
  std::function<std::string(const Object*)> idOf;
};

class Fields;

template <class T>
concept Describable = requires(T& t, Fields& f) {
  t.Describe(f);
}
&&!std::is_base_of_v<Object, T>;

class Fields {
 public:
  enum class Mode { Read, Write, Invoke };

  // Reading from / writing to a JSON object held by the caller (nlohmann::json*, kept opaque here).
  static Fields Reader(const void* jsonObject, FieldRefs refs);
  static Fields Writer(void* jsonObject, FieldRefs refs);
  static Fields Invoker(const std::string& method, const MethodArg& arg);
  Fields(Fields&&) noexcept;
  ~Fields();

  Mode mode() const { return mode_; }
  bool reading() const { return mode_ == Mode::Read; }
  bool writing() const { return mode_ == Mode::Write; }
  bool invoked() const { return invoked_; }

  template <class T>
  Fields& operator()(const char* name, T& value) {
    if (mode_ == Mode::Invoke) return *this;
    if (!EnterMember(name)) return *this;
    Value(value);
    LeaveMember();
    return *this;
  }

  // A named method for animation events and event lists.
  void Method(const char* name, const std::function<void(const MethodArg&)>& fn);

  // A check of values just read; fails the read with the field named.
  void Require(bool ok, const char* field, const std::string& message);

  // After Describe at the top level: fail if the object had keys nobody read. `ignored` are keys
  // the caller handled itself.
  void FinishObject(std::initializer_list<const char*> ignored = {});

  // Values.
  void Value(bool& v);
  void Value(int& v);
  void Value(unsigned& v);
  void Value(float& v);
  void Value(double& v);
  void Value(std::string& v);
  void Value(glm::vec2& v);
  void Value(glm::vec3& v);
  void Value(glm::vec4& v);
  void Value(glm::quat& v);
  void Value(EventList& v);
  void Value(MethodArg& v);

  template <class E>
  requires std::is_enum_v<E>
  void Value(E& e) {
    int i = static_cast<int>(e);
    if constexpr (EnumNames<E>::defined)
      ValueEnum(i, EnumNames<E>::list());
    else
      Value(i);
    if (reading()) e = static_cast<E>(i);
  }

  template <class T>
  requires std::is_base_of_v<Object, T>
  void Value(Ref<T>& ref) {
    if (reading()) {
      Object* raw = ReadRef();
      T* t = Adapt<T>(raw);
      if (raw && !t) Fail("does not name " + std::string(KindName<T>()));
      ref = t;
    } else {
      WriteRef(ref.get());
    }
  }

  template <class T>
  void Value(std::vector<T>& list) {
    static_assert(!std::is_same_v<T, bool>, "use std::vector<int> for flags");
    size_t n = BeginArray(list.size());
    if (reading()) list.resize(n);
    for (size_t i = 0; i < n; ++i) {
      EnterIndex(i);
      Value(list[i]);
      LeaveIndex();
    }
    EndArray();
  }

  template <class T>
  requires Describable<T>
  void Value(T& nested) {
    BeginObject();
    nested.Describe(*this);
    EndObject();
  }

  [[noreturn]] void Fail(const std::string& message) const;
  std::string CurrentPath() const;

 private:
  struct Impl;
  explicit Fields(Mode mode);

  bool EnterMember(const char* name);
  void LeaveMember();
  size_t BeginArray(size_t writeSize);
  void EnterIndex(size_t i);
  void LeaveIndex();
  void EndArray();
  void BeginObject();
  void EndObject();
  void ValueEnum(int& v, std::span<const std::pair<int, const char*>> names);
  Object* ReadRef();
  void WriteRef(const Object* o);

  // A reference names an object or a component; taken as a T, an object stands for its first
  // component that is a T and a component for its object. The object side is worked out in
  // Fields.cpp, so that describing a field needs no more than the field's own type.
  static SceneObject* ObjectNamed(Object* o);
  static Component* ComponentOf(Object* o, bool (*isT)(Component*));
  template <class T>
  static T* Adapt(Object* o) {
    if (!o) return nullptr;
    if constexpr (std::is_same_v<T, SceneObject>) {
      return ObjectNamed(o);
    } else if constexpr (std::is_base_of_v<Component, T>) {
      if (auto* t = dynamic_cast<T*>(o)) return t;
      return static_cast<T*>(ComponentOf(o, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; }));
    } else {
      return dynamic_cast<T*>(o);
    }
  }
  template <class T>
  static std::string KindName() {
    if constexpr (std::is_same_v<T, SceneObject>)
      return "an object";
    else if constexpr (std::is_same_v<T, Object>)
      return "an object or component";
    else
      return "an object with a " + ComponentName(typeid(T));
  }
  static std::string ComponentName(const std::type_info& type);

  Mode mode_;
  std::unique_ptr<Impl> impl_;
  bool invoked_ = false;
};

}  // namespace engine
