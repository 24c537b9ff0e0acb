/*
 * Maps short component names to factories and C++ types back to those names. Register fills both
 * maps together, and the lookups only read them. Create and Has go by name, while NameOf goes by
 * type and falls back to the demangled C++ name for a type nobody registered.
 */
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Component.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <map>
#include <typeindex>

namespace engine {
namespace {

struct Registry {
  std::map<std::string, ComponentRegistry::Factory> factories;
  std::map<std::type_index, std::string> names;
};

// Register runs from static initialisers in many source files, whose relative order is
// unspecified. A function-local static is built on first use, so the maps exist whichever file
// comes first.
Registry& Reg() {
  static Registry r;
  return r;
}

std::string Demangle(const char* name) {
  int status = 0;
  char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string out = status == 0 && d ? d : name;
  // The demangler allocates its result with malloc, so it is released with free, after the copy
  // into out; on failure d is null and free does nothing.
  std::free(d);
  return out;
}

std::string ShortName(const std::string& qualified) {
  // Cuts after the last "::", so "engine::BoxCollider" becomes "BoxCollider"; a name without "::"
  // is kept whole.
  size_t colon = qualified.rfind("::");
  return colon == std::string::npos ? qualified : qualified.substr(colon + 2);
}

}  // namespace

bool ComponentRegistry::Register(const std::string& qualifiedName, const std::type_info& type, Factory factory) {
  std::string name = ShortName(qualifiedName);
  Registry& r = Reg();
  auto [it, inserted] = r.factories.emplace(name, factory);
  if (!inserted) {
    std::fprintf(stderr, "component type \"%s\" is registered twice (%s)\n", name.c_str(), qualifiedName.c_str());
    std::abort();
  }
  r.names[std::type_index(type)] = name;
  return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& name) {
  auto& f = Reg().factories;
  auto it = f.find(name);
  return it == f.end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(const std::string& name) { return Reg().factories.count(name) > 0; }

std::string ComponentRegistry::NameOf(const std::type_info& type) {
  auto& n = Reg().names;
  auto it = n.find(std::type_index(type));
  if (it != n.end()) return it->second;
  return ShortName(Demangle(type.name()));
}

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> out;
  for (auto& [name, f] : Reg().factories) out.push_back(name);
  return out;
}

}  // namespace engine
