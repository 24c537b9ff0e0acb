// Component types by name, so that scene files can say {"type": "BoxCollider"}. A component type
// registers itself once, in its source file:
//
//   ENGINE_REGISTER_COMPONENT(engine::BoxCollider);   // registered as "BoxCollider"
//
// The registered name is the class name without its namespaces; two types with one name are a
// programming error reported at start-up.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace engine {

// A registering file defines the component, so it has the whole class; callers of Create that keep
// the component include engine/core/Component.h.
class Component;

class ComponentRegistry {
 public:
  using Factory = std::unique_ptr<Component> (*)();

  static bool Register(const std::string& qualifiedName, const std::type_info& type, Factory factory);
  template <class T>
  static bool RegisterType(const char* qualifiedName) {
    return Register(qualifiedName, typeid(T), []() -> std::unique_ptr<Component> {
      auto c = std::make_unique<T>();
      c->template SetKnownType<T>();
      return c;
    });
  }

  static std::unique_ptr<Component> Create(const std::string& name);  // null if unknown
  static bool Has(const std::string& name);
  static std::string NameOf(const std::type_info& type);  // the registered name, or a readable C++ name
  static std::vector<std::string> Names();
};

#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)
#define ENGINE_REGISTER_COMPONENT(Type)                                                         \
  [[maybe_unused]] static const bool ENGINE_CONCAT(engine_component_registered_, __COUNTER__) = \
      ::engine::ComponentRegistry::RegisterType<Type>(#Type)

}  // namespace engine
