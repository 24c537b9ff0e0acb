/*
 * Walks an object's described fields in one of three modes: reading from JSON, writing to JSON, or
 * finding a method by name and calling it. A stack of frames follows the position in the document:
 * the Enter and Begin functions select a node, the Value overloads convert the node on top, and
 * the Leave functions pop it. The same stack supplies the path in error messages. Reading is
 * strict, so a wrong type, a number out of range or an unknown member throws FieldError. The
 * argument conversions and the calling of wired events are here too.
 */
#include "engine/core/Fields.h"

#include <climits>
#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/JsonFile.h"
#include "engine/core/SceneObject.h"

namespace engine {

using json = nlohmann::json;

namespace {

// One level of the walk. The node pointers point into the caller's document, which must outlive
// the Fields object; just one of them is set, depending on the mode.
struct Frame {
  const json* readNode = nullptr;
  json* writeNode = nullptr;
  std::string name;  // member name, or empty for an index
  long index = -1;   // array index, or -1
  bool isObject = false;
  // Members read so far from this object; FinishObject reports the ones that are not in here.
  std::set<std::string> consumed;
};

}  // namespace

struct Fields::Impl {
  std::vector<Frame> stack;
  FieldRefs refs;
  std::string invokeName;
  MethodArg invokeArg;
};

Fields::Fields(Mode mode) : mode_(mode), impl_(std::make_unique<Impl>()) {}
// The move constructor and destructor are defined here because unique_ptr needs the complete Impl
// to delete it.
Fields::Fields(Fields&&) noexcept = default;
Fields::~Fields() = default;

Fields Fields::Reader(const void* jsonObject, FieldRefs refs) {
  Fields f(Mode::Read);
  f.impl_->refs = std::move(refs);
  Frame root;
  root.readNode = static_cast<const json*>(jsonObject);
  root.isObject = true;
  f.impl_->stack.push_back(std::move(root));
  if (!f.impl_->stack.back().readNode->is_object()) f.Fail("expected an object");
  return f;
}

Fields Fields::Writer(void* jsonObject, FieldRefs refs) {
  Fields f(Mode::Write);
  f.impl_->refs = std::move(refs);
  Frame root;
  root.writeNode = static_cast<json*>(jsonObject);
  root.isObject = true;
  // An existing object is kept along with its members, so writing adds to it or overwrites by
  // name; any other value is replaced by an empty object.
  if (!root.writeNode->is_object()) *root.writeNode = json::object();
  f.impl_->stack.push_back(std::move(root));
  return f;
}

// No frame is pushed in this mode, so functions that use the top of the stack must not be called
// on an invoker.
Fields Fields::Invoker(const std::string& method, const MethodArg& arg) {
  Fields f(Mode::Invoke);
  f.impl_->invokeName = method;
  f.impl_->invokeArg = arg;
  return f;
}

// Joins the frames from the root down: an unnamed root, "calls", index 2 and "target" give
// "calls[2].target". The root has neither name nor index and adds nothing.
std::string Fields::CurrentPath() const {
  std::string path;
  for (const Frame& fr : impl_->stack) {
    if (fr.index >= 0) {
      path += "[" + std::to_string(fr.index) + "]";
    } else if (!fr.name.empty()) {
      if (!path.empty()) path += ".";
      path += fr.name;
    }
  }
  return path;
}

void Fields::Fail(const std::string& message) const { throw FieldError(CurrentPath(), message); }

void Fields::Method(const char* name, const std::function<void(const MethodArg&)>& fn) {
  // Only the first method with a matching name runs; invoked_ is set before the call, so later
  // matches are passed over.
  if (mode_ != Mode::Invoke || invoked_ || impl_->invokeName != name) return;
  invoked_ = true;
  fn(impl_->invokeArg);
}

void Fields::Require(bool ok, const char* field, const std::string& message) {
  if (mode_ != Mode::Read || ok) return;
  Frame fr;
  fr.name = field;
  // The extra frame only makes the error path end in the field's name. It is not popped because
  // Fail throws, which leaves the stack one level too deep for further reading.
  impl_->stack.push_back(fr);
  Fail(message);
}

// Returns false, without pushing a frame, when a member is absent on reading, so LeaveMember may
// only follow a true result. Writing creates the member and always succeeds.
bool Fields::EnterMember(const char* name) {
  Frame& top = impl_->stack.back();
  Frame fr;
  fr.name = name;
  if (mode_ == Mode::Read) {
    auto it = top.readNode->find(name);
    if (it == top.readNode->end()) return false;
    // Marked as soon as it is found, so that FinishObject does not take it for an unknown field.
    top.consumed.insert(name);
    fr.readNode = &*it;
  } else {
    fr.writeNode = &(*top.writeNode)[name];
  }
  impl_->stack.push_back(std::move(fr));
  return true;
}

void Fields::LeaveMember() { impl_->stack.pop_back(); }

// Turns a misspelt member into an error instead of silently ignoring it. It has to run after all
// members of the object were entered, with the object's own frame on top; names in ignored are let
// through.
void Fields::FinishObject(std::initializer_list<const char*> ignored) {
  if (mode_ != Mode::Read) return;
  Frame& top = impl_->stack.back();
  for (auto it = top.readNode->begin(); it != top.readNode->end(); ++it) {
    if (top.consumed.count(it.key())) continue;
    bool skip = false;
    for (const char* ig : ignored) skip |= it.key() == ig;
    if (skip) continue;
    Frame fr;
    fr.name = it.key();
    impl_->stack.push_back(fr);
    Fail("unknown field");
  }
}

// Returns the number of elements to visit: the document's own when reading, writeSize when
// writing.
size_t Fields::BeginArray(size_t writeSize) {
  Frame& top = impl_->stack.back();
  if (mode_ == Mode::Read) {
    if (!top.readNode->is_array()) Fail("expected a list");
    return top.readNode->size();
  }
  *top.writeNode = json::array();
  // All elements are created up front, because growing the array later could move them and leave
  // the writeNode pointers of entered elements dangling.
  for (size_t i = 0; i < writeSize; ++i) top.writeNode->push_back(nullptr);
  return writeSize;
}

// There is no bounds check, so i must be below the count BeginArray returned.
void Fields::EnterIndex(size_t i) {
  Frame& top = impl_->stack.back();
  Frame fr;
  fr.index = static_cast<long>(i);
  if (mode_ == Mode::Read)
    fr.readNode = &(*top.readNode)[i];
  else
    fr.writeNode = &(*top.writeNode)[i];
  impl_->stack.push_back(std::move(fr));
}

void Fields::LeaveIndex() { impl_->stack.pop_back(); }
void Fields::EndArray() {}

void Fields::BeginObject() {
  Frame& top = impl_->stack.back();
  top.isObject = true;
  if (mode_ == Mode::Read) {
    if (!top.readNode->is_object()) Fail("expected an object");
  } else {
    *top.writeNode = json::object();
  }
}

// Only checks for unknown members; the frame stays until LeaveMember or LeaveIndex pops it.
void Fields::EndObject() { FinishObject(); }

namespace {
const json& R(const std::vector<Frame>& s) { return *s.back().readNode; }
json& W(std::vector<Frame>& s) { return *s.back().writeNode; }
}  // namespace

void Fields::Value(bool& v) {
  if (reading()) {
    const json& j = R(impl_->stack);
    if (!j.is_boolean()) Fail("expected true or false");
    v = j.get<bool>();
  } else {
    W(impl_->stack) = v;
  }
}

void Fields::Value(int& v) {
  if (reading()) {
    const json& j = R(impl_->stack);
    long long x = 0;
    // A whole number that does not fit, such as 3000000000, gets the range message, while 2.5 or a
    // string is told that a whole number is expected.
    if (JsonFile::WholeNumber(j, INT32_MIN, INT32_MAX, &x))
      v = static_cast<int>(x);
    else if (j.is_number_integer() || (j.is_number_float() && j.get<double>() == std::floor(j.get<double>())))
      Fail("number out of range (whole numbers from " + std::to_string(INT32_MIN) + " to " + std::to_string(INT32_MAX) +
           ")");
    else
      Fail("expected a whole number");
  } else {
    W(impl_->stack) = v;
  }
}

void Fields::Value(unsigned& v) {
  if (reading()) {
    const json& j = R(impl_->stack);
    if (!j.is_number_integer()) Fail("expected a whole number");
    // Negative numbers down to INT32_MIN stand for their bit pattern (-1 is every bit of a mask).
    long long x = 0;
    if (!JsonFile::WholeNumber(j, INT32_MIN, UINT32_MAX, &x))
      Fail("number out of range (whole numbers from " + std::to_string(INT32_MIN) + " to " +
           std::to_string(UINT32_MAX) + ")");
    // The conversion to uint32_t wraps modulo 2^32, so -1 becomes 4294967295. That is also how the
    // value is written back, and it is still within the accepted range.
    v = static_cast<unsigned>(static_cast<uint32_t>(x));
  } else {
    W(impl_->stack) = v;
  }
}

void Fields::Value(double& v) {
  if (reading()) {
    const json& j = R(impl_->stack);
    if (!j.is_number()) Fail("expected a number");
    v = j.get<double>();
  } else {
    W(impl_->stack) = v;
  }
}

void Fields::Value(float& v) {
  if (reading()) {
    const json& j = R(impl_->stack);
    if (!j.is_number()) Fail("expected a number");
    // JSON numbers are held as doubles, so 1e300 is a valid number there but has no float
    // equivalent.
    if (!JsonFile::FiniteFloat(j, &v)) Fail("number out of range for a float");
  } else {
    W(impl_->stack) = v;
  }
}

void Fields::Value(std::string& v) {
  if (reading()) {
    const json& j = R(impl_->stack);
    if (!j.is_string()) Fail("expected a string");
    v = j.get<std::string>();
  } else {
    W(impl_->stack) = v;
  }
}

namespace {
// Fills N consecutive floats from out on; the callers pass &v.x and rely on glm storing the
// components side by side. The size is checked before any element is read. If a later element
// fails, the earlier ones have already been stored.
template <int N>
void ReadNumbers(Fields& f, const json& j, float* out, const char* what) {
  if (!j.is_array() || j.size() != N) f.Fail(what);
  for (int i = 0; i < N; ++i) {
    if (!j[i].is_number()) f.Fail(what);
    if (!JsonFile::FiniteFloat(j[i], &out[i])) f.Fail("number out of range for a float at [" + std::to_string(i) + "]");
  }
}
}  // namespace

void Fields::Value(glm::vec2& v) {
  if (reading())
    ReadNumbers<2>(*this, R(impl_->stack), &v.x, "expected a list of 2 numbers");
  else
    W(impl_->stack) = json::array({v.x, v.y});
}

void Fields::Value(glm::vec3& v) {
  if (reading())
    ReadNumbers<3>(*this, R(impl_->stack), &v.x, "expected a list of 3 numbers");
  else
    W(impl_->stack) = json::array({v.x, v.y, v.z});
}

void Fields::Value(glm::vec4& v) {
  if (reading()) {
    const json& j = R(impl_->stack);
    // Colours may leave out alpha.
    if (j.is_array() && j.size() == 3) {
      ReadNumbers<3>(*this, j, &v.x, "expected a list of 3 or 4 numbers");
      // Three numbers mean an opaque colour: [1, 0, 0] reads as (1, 0, 0, 1) and is written back
      // with all four.
      v.w = 1.0f;
    } else {
      ReadNumbers<4>(*this, j, &v.x, "expected a list of 3 or 4 numbers");
    }
  } else {
    W(impl_->stack) = json::array({v.x, v.y, v.z, v.w});
  }
}

}  // namespace engine

#include "engine/core/Math.h"

namespace engine {

// The length of the list decides its meaning: three numbers are Euler angles, four a quaternion.
// Writing always uses the four-number form, so angles do not survive a round trip as angles.
void Fields::Value(glm::quat& q) {
  if (reading()) {
    const json& j = R(impl_->stack);
    if (j.is_array() && j.size() == 3) {
      glm::vec3 e;
      ReadNumbers<3>(*this, j, &e.x, "expected Euler angles [x, y, z] or a quaternion [x, y, z, w]");
      q = math::Euler(e);
    } else {
      // The file order is x, y, z, w, but glm's constructor takes w first, hence x[3] in front
      // below. The input need not be unit length: [0, 0, 2, 0] ends up as [0, 0, 1, 0].
      float x[4];
      ReadNumbers<4>(*this, j, x, "expected Euler angles [x, y, z] or a quaternion [x, y, z, w]");
      // In doubles: the squares of large floats overflow a float.
      glm::dquat d(x[3], x[0], x[1], x[2]);
      // A quaternion this short has no dependable direction, and normalising it would divide by
      // nearly zero.
      if (glm::length(d) < 1e-6) Fail("a rotation quaternion must not be zero");
      q = glm::quat(glm::normalize(d));
    }
  } else {
    W(impl_->stack) = json::array({q.x, q.y, q.z, q.w});
  }
}

// The JSON type picks the stored alternative: 2 becomes an int and 2.0 a float, because the parser
// keeps the two apart. Null gives an empty argument; lists and objects are refused.
void Fields::Value(MethodArg& a) {
  if (reading()) {
    const json& j = R(impl_->stack);
    if (j.is_null())
      a = MethodArg();
    else if (j.is_boolean())
      a = MethodArg(j.get<bool>());
    else if (j.is_number_integer()) {
      long long x = 0;
      if (!JsonFile::WholeNumber(j, INT32_MIN, INT32_MAX, &x)) Fail("number out of range");
      a = MethodArg(static_cast<int>(x));
    } else if (j.is_number()) {
      float x = 0;
      if (!JsonFile::FiniteFloat(j, &x)) Fail("number out of range for a float");
      a = MethodArg(x);
    } else if (j.is_string())
      a = MethodArg(j.get<std::string>());
    else
      Fail("expected null, true/false, a number or a string");
  } else {
    json& j = W(impl_->stack);
    std::visit(
        [&](auto&& x) {
          using X = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<X, std::monostate>)
            j = nullptr;
          else
            j = x;
        },
        a.value);
  }
}

void Fields::Value(EventList& list) {
  auto& calls = list.calls();
  size_t n = BeginArray(calls.size());
  // Sized before the loop, because c refers into this vector; surplus calls from an earlier state
  // are dropped.
  if (reading()) calls.resize(n);
  for (size_t i = 0; i < n; ++i) {
    EnterIndex(i);
    BeginObject();
    EventList::Call& c = calls[i];
    (*this)("target", c.target);
    (*this)("method", c.method);
    (*this)("arg", c.arg);
    if (reading()) {
      // An unknown id has already thrown in ReadRef, so this catches a target that is null. For
      // the second call of a list the path ends in "[1].target".
      if (!c.target) {
        impl_->stack.back().consumed.insert("target");
        Require(false, "target", "an event call needs a target");
      }
      if (c.method.empty()) Require(false, "method", "an event call needs a method name");
    }
    EndObject();
    LeaveIndex();
  }
  EndArray();
}

// Reads either a listed number or a listed name. If two names share a value, both can be read, but
// the first one in the list is written.
void Fields::ValueEnum(int& v, std::span<const std::pair<int, const char*>> names) {
  if (reading()) {
    const json& j = R(impl_->stack);
    if (j.is_number_integer()) {
      long long x = 0;
      if (JsonFile::WholeNumber(j, INT32_MIN, INT32_MAX, &x))
        for (auto& [value, name] : names)
          if (value == x) {
            v = value;
            return;
          }
      // Reached both for numbers beyond the int range and for those that are not in the list.
      Fail("no such value " + j.dump());
    }
    if (j.is_string()) {
      std::string s = j.get<std::string>();
      for (auto& [value, name] : names)
        if (s == name) {
          v = value;
          return;
        }
    }
    // Unknown strings and values of any other type end up here, and the message lists every
    // accepted name.
    std::string list;
    for (auto& [value, name] : names) list += (list.empty() ? "" : ", ") + std::string(name);
    Fail("expected one of " + list);
  } else {
    for (auto& [value, name] : names)
      if (value == v) {
        W(impl_->stack) = name;
        return;
      }
    // A value without a name is written as its number.
    W(impl_->stack) = v;
  }
}

// Returns null only for a JSON null; an id that cannot be resolved throws. An integer id is looked
// up by its decimal text, so 42 and "42" name the same object. Without a resolver every id fails.
Object* Fields::ReadRef() {
  const json& j = R(impl_->stack);
  if (j.is_null()) return nullptr;
  std::string id;
  if (j.is_string())
    id = j.get<std::string>();
  else if (j.is_number_integer())
    id = j.dump();
  else
    Fail("expected an object id or null");
  Object* o = impl_->refs.resolve ? impl_->refs.resolve(id) : nullptr;
  if (!o) Fail("no object or component with id \"" + id + "\"");
  return o;
}

void Fields::WriteRef(const Object* o) {
  json& j = W(impl_->stack);
  // A null object, a missing idOf and an empty id all end up as null in the file.
  std::string id = o && impl_->refs.idOf ? impl_->refs.idOf(o) : std::string();
  if (id.empty())
    j = nullptr;
  else
    j = id;
}

std::string Fields::ComponentName(const std::type_info& type) { return ComponentRegistry::NameOf(type); }

// A component stands for the object that holds it, and a scene object for itself.
SceneObject* Fields::ObjectNamed(Object* o) {
  if (auto* so = dynamic_cast<SceneObject*>(o)) return so;
  if (auto* c = dynamic_cast<Component*>(o)) return &c->object();
  return nullptr;
}

// Searches a scene object's components in order and returns the first live one that isT accepts.
// Anything but a scene object gives null, even a component of the wanted type.
Component* Fields::ComponentOf(Object* o, bool (*isT)(Component*)) {
  auto* so = dynamic_cast<SceneObject*>(o);
  if (!so) return nullptr;
  for (const auto& c : so->components())
    if (isT(c.get()) && !c->destroyed()) return c.get();
  return nullptr;
}

// ---- MethodArg, EventList ----

bool MethodArg::Bool() const {
  if (auto* b = std::get_if<bool>(&value)) return *b;
  if (auto* i = std::get_if<int>(&value)) return *i != 0;
  if (auto* f = std::get_if<float>(&value)) return *f != 0.0f;
  return false;
}
int MethodArg::Int() const {
  if (auto* i = std::get_if<int>(&value)) return *i;
  // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
  if (auto* f = std::get_if<float>(&value)) return static_cast<int>(*f);
  if (auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
  return 0;
}
float MethodArg::Float() const {
  if (auto* f = std::get_if<float>(&value)) return *f;
  if (auto* i = std::get_if<int>(&value)) return static_cast<float>(*i);
  if (auto* b = std::get_if<bool>(&value)) return *b ? 1.0f : 0.0f;
  return 0.0f;
}
std::string MethodArg::String() const {
  // Numbers and booleans are not formatted: every alternative but a string gives an empty string.
  // In the same way, the other conversions turn a string into false or zero.
  if (auto* s = std::get_if<std::string>(&value)) return *s;
  return {};
}

void EventList::Invoke(const MethodArg& arg) const {
  // Copy: a call may change the list it belongs to.
  std::vector<Call> calls = calls_;
  for (const Call& c : calls) {
    Object* target = c.target.get();
    if (!target) continue;
    // A fixed argument replaces the one given to Invoke for this call only; the code listeners
    // below still get the original.
    const MethodArg& a = c.arg.empty() ? arg : c.arg;
    if (auto* comp = dynamic_cast<Component*>(target)) {
      comp->InvokeMethod(c.method, a);
    } else if (auto* obj = dynamic_cast<SceneObject*>(target)) {
      // Handled before the components are searched, so a component's own method called "SetActive"
      // is reached only when the target is that component.
      if (c.method == "SetActive") {
        obj->SetActive(a.Bool());
        continue;
      }
      for (auto& comp : obj->components())
        if (comp->InvokeMethod(c.method, a)) break;
    }
  }
  // Copied after the wired calls, so a listener they add still runs in this round. One removed by
  // another listener during the loop below is still called this time.
  auto listeners = listeners_;
  for (auto& l : listeners) l(arg);
}

}  // namespace engine
