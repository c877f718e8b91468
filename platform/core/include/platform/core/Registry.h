#pragma once
// Field registry: each component, data asset and content struct describes its fields and
// operations once, by name; content loading, writing, template copies and event lists use it.
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace platform {

using json = nlohmann::json;

// The fixed argument of an event-list call or a delayed call.
using Arg = std::variant<std::monostate, int, float, bool, std::string, Ref<Object>>;
enum class ArgKind { None, Int, Float, Bool, String, Object };

// Resolves the ids of one content file while its fields are read.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  virtual Object* resolve(int id) = 0;
  std::string file;
  std::string error;  // first error; loading stops when set
  bool failed() const { return !error.empty(); }
  void fail(const std::string& message) {
    if (error.empty()) error = message;
  }
};

class WriteContext {
 public:
  virtual ~WriteContext() = default;
  virtual int idOf(const Object* o) = 0;  // 0 when the object is not in the file
};

// Maps objects of a copied tree to their copies; anything outside maps to itself.
class CopyContext {
 public:
  virtual ~CopyContext() = default;
  virtual Object* remap(Object* o) = 0;
};

struct FieldInfo {
  std::string name;
  std::function<void(void* self, const json&, LoadContext&)> read;
  std::function<json(const void* self, WriteContext&)> write;
  std::function<void(void* dst, const void* src, CopyContext&)> copy;
  bool omitWhenNull = false;  // written only when set, so adding it leaves stored files as they were
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(void* self, const Arg&)> call;
};

class TypeInfo {
 public:
  std::string name;
  std::type_index type = std::type_index(typeid(void));
  bool isComponent = false;
  std::function<std::unique_ptr<Component>()> createComponent;
  std::function<std::shared_ptr<Asset>()> createAsset;  // data assets
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  // Run once content has set the fields: the text of an error when they disagree with each other.
  std::function<std::string(const void* self)> check;
  // Turn a base pointer into the pointer the field and operation functions expect.
  void* (*fromComponent)(Component*) = nullptr;
  void* (*fromAsset)(Asset*) = nullptr;
  void* self(Component* c) const { return fromComponent ? fromComponent(c) : c; }
  const void* self(const Component* c) const { return self(const_cast<Component*>(c)); }
  void* self(Asset* a) const { return fromAsset ? fromAsset(a) : a; }

  const FieldInfo* field(std::string_view n) const;
  const OpInfo* op(std::string_view n) const;
  // Reads every field present in `fields` (an object); unknown names are errors.
  void readFields(void* self, const json& fields, LoadContext& ctx) const;
  json writeFields(const void* self, WriteContext& ctx) const;
  void copyFields(void* dst, const void* src, CopyContext& ctx) const;
  // Calls a registered operation; false (with a warning) when it is unknown.
  bool call(void* self, std::string_view op, const Arg& arg) const;
};

class TypeRegistry {
 public:
  static TypeRegistry& get();
  TypeInfo& add(std::string name, std::type_index type);
  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  template <class T> const TypeInfo* find() const { return find(std::type_index(typeid(T))); }
  std::vector<const TypeInfo*> all() const;

 private:
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
};

// ---- codecs: how one field type is read, written and copied ---------------------------------

template <class T, class = void> struct Codec;  // specialised below and by other headers
template <class Self> class TypeBuilder;

namespace detail {
template <class T, class = void> struct HasDescribe : std::false_type {};
template <class T>
struct HasDescribe<T, std::void_t<decltype(T::describe(std::declval<TypeBuilder<T>&>()))>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type {};
template <class T> struct IsSharedAsset : std::false_type {};
template <class T> struct IsSharedAsset<std::shared_ptr<T>> : std::is_base_of<Asset, T> {};
std::string typeError(const char* expected, const json& j);
// Writes a float so that it reads back exactly and stays short ("0.1", not "0.100000001").
json floatJson(float f);
Object* resolveRef(const json& j, LoadContext& ctx);
json refJson(const Object* o, WriteContext& ctx);
// Narrows a resolved object to T: a scene object answers with its transform or first T component.
template <class T> T* castRef(Object* o);
// Reads a JSON number that must fit a float (finite, no larger than the largest float); false
// with a message naming the number when it does not or is not a number.
bool readFloat(const json& j, float& out, std::string& error);
// Reads a JSON integer that must fit [lo, hi]; a fraction or a number outside is refused.
bool readInteger(const json& j, long long lo, long long hi, long long& out, std::string& error);
}  // namespace detail

template <> struct Codec<bool> {
  static void read(bool& v, const json& j, LoadContext& c) {
    if (j.is_boolean()) v = j.get<bool>();
    else if (j.is_number_integer()) v = j.get<double>() != 0.0;
    else c.fail(detail::typeError("a boolean", j));
  }
  static json write(const bool& v, WriteContext&) { return v; }
  static void copy(bool& d, const bool& s, CopyContext&) { d = s; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void read(T& v, const json& j, LoadContext& c) {
    // Wider than long long is not used in content; an unsigned 64-bit field keeps the signed range.
    constexpr long long lo = std::is_signed_v<T> ? static_cast<long long>(std::numeric_limits<T>::min()) : 0;
    constexpr long long hi = sizeof(T) >= sizeof(long long) ? std::numeric_limits<long long>::max()
                                                            : static_cast<long long>(std::numeric_limits<T>::max());
    long long x = 0;
    std::string error;
    if (!detail::readInteger(j, lo, hi, x, error)) return c.fail(error);
    v = static_cast<T>(x);
  }
  static json write(const T& v, WriteContext&) { return v; }
  static void copy(T& d, const T& s, CopyContext&) { d = s; }
};

template <class T> struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static void read(T& v, const json& j, LoadContext& c) {
    long long x = 0;
    std::string error;
    if (!j.is_number_integer()) return c.fail(detail::typeError("an enumeration value (integer)", j));
    if (!detail::readInteger(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), x, error))
      return c.fail(error);
    v = static_cast<T>(static_cast<int>(x));
  }
  static json write(const T& v, WriteContext&) { return static_cast<int>(v); }
  static void copy(T& d, const T& s, CopyContext&) { d = s; }
};

template <> struct Codec<float> {
  static void read(float& v, const json& j, LoadContext& c) {
    std::string error;
    if (!detail::readFloat(j, v, error)) c.fail(error);
  }
  static json write(const float& v, WriteContext&) { return detail::floatJson(v); }
  static void copy(float& d, const float& s, CopyContext&) { d = s; }
};

template <> struct Codec<double> {
  static void read(double& v, const json& j, LoadContext& c) {
    if (!j.is_number()) return c.fail(detail::typeError("a number", j));
    if (!std::isfinite(j.get<double>())) return c.fail("the number " + j.dump() + " is not finite");
    v = j.get<double>();
  }
  static json write(const double& v, WriteContext&) { return v; }
  static void copy(double& d, const double& s, CopyContext&) { d = s; }
};

template <> struct Codec<std::string> {
  static void read(std::string& v, const json& j, LoadContext& c) {
    if (j.is_string()) v = j.get<std::string>();
    else c.fail(detail::typeError("a string", j));
  }
  static json write(const std::string& v, WriteContext&) { return v; }
  static void copy(std::string& d, const std::string& s, CopyContext&) { d = s; }
};

template <int N> struct VecCodec {
  template <class V> static void read(V& v, const json& j, LoadContext& c) {
    if (!j.is_array() || j.size() != N) return c.fail(detail::typeError("an array of numbers", j));
    for (int i = 0; i < N; ++i) {
      if (!j[i].is_number()) return c.fail(detail::typeError("an array of numbers", j));
      std::string error;
      if (!detail::readFloat(j[i], v[i], error)) return c.fail(error);
    }
  }
  template <class V> static json write(const V& v, WriteContext&) {
    json a = json::array();
    for (int i = 0; i < N; ++i) a.push_back(detail::floatJson(v[i]));
    return a;
  }
};
template <> struct Codec<Vec2> : VecCodec<2> {
  static void copy(Vec2& d, const Vec2& s, CopyContext&) { d = s; }
};
template <> struct Codec<Vec3> : VecCodec<3> {
  static void copy(Vec3& d, const Vec3& s, CopyContext&) { d = s; }
};
template <> struct Codec<Vec4> : VecCodec<4> {
  static void copy(Vec4& d, const Vec4& s, CopyContext&) { d = s; }
};
// Rotations are stored as [x, y, z, w]; three numbers are read as Euler angles in degrees.
template <> struct Codec<Quat> {
  static void read(Quat& q, const json& j, LoadContext& c);
  static json write(const Quat& q, WriteContext&);
  static void copy(Quat& d, const Quat& s, CopyContext&) { d = s; }
};

template <class T> struct Codec<Ref<T>> {
  static void read(Ref<T>& v, const json& j, LoadContext& c) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    Object* o = detail::resolveRef(j, c);
    if (c.failed()) return;
    T* t = detail::castRef<T>(o);
    if (!t) return c.fail("the reference " + j.dump() + " is not of the expected kind");
    v.reset(t);
  }
  static json write(const Ref<T>& v, WriteContext& c) {
    T* t = v.get();
    if (!t) return nullptr;
    const Object* o;
    if constexpr (std::is_base_of_v<Object, T>) o = t;
    else o = dynamic_cast<const Object*>(t);
    return detail::refJson(o, c);
  }
  static void copy(Ref<T>& d, const Ref<T>& s, CopyContext& c) {
    T* t = s.get();
    if (!t) {
      d.reset();
      return;
    }
    Object* o;
    if constexpr (std::is_base_of_v<Object, T>) o = const_cast<std::remove_const_t<T>*>(t);
    else o = dynamic_cast<Object*>(t);
    d.reset(detail::castRef<T>(c.remap(o)));
  }
};

template <class T> struct Codec<std::vector<T>> {
  static void read(std::vector<T>& v, const json& j, LoadContext& c) {
    if (!j.is_array()) return c.fail(detail::typeError("an array", j));
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size() && !c.failed(); ++i) Codec<T>::read(v[i], j[i], c);
  }
  static json write(const std::vector<T>& v, WriteContext& c) {
    json a = json::array();
    for (auto& e : v) a.push_back(Codec<T>::write(e, c));
    return a;
  }
  static void copy(std::vector<T>& d, const std::vector<T>& s, CopyContext& c) {
    d.clear();
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) Codec<T>::copy(d[i], s[i], c);
  }
};

// Assets are named by their path in the content folder.
std::shared_ptr<Asset> loadAssetField(std::type_index type, const json& j, LoadContext& c);
template <class T> struct Codec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
  static void read(std::shared_ptr<T>& v, const json& j, LoadContext& c) {
    v = std::dynamic_pointer_cast<T>(loadAssetField(std::type_index(typeid(T)), j, c));
  }
  static json write(const std::shared_ptr<T>& v, WriteContext&) {
    if (!v) return nullptr;
    return v->path;
  }
  static void copy(std::shared_ptr<T>& d, const std::shared_ptr<T>& s, CopyContext&) { d = s; }
};

template <> struct Codec<Template> {
  static void read(Template& v, const json& j, LoadContext& c);
  static json write(const Template& v, WriteContext& c);
  static void copy(Template& d, const Template& s, CopyContext& c);
};

// ---- describing a type ----------------------------------------------------------------------

template <class Self> class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // A base class's members are accepted too: a base describes itself with a template
  // `describe(B&)` and the derived class calls it first.
  template <class F, class C> TypeBuilder& field(std::string name, F C::*baseMember) {
    static_assert(std::is_base_of_v<C, Self>);
    F Self::*member = baseMember;
    info_.fields.push_back(FieldInfo{
        std::move(name),
        [member](void* s, const json& j, LoadContext& c) {
          Codec<F>::read(static_cast<Self*>(s)->*member, j, c);
        },
        [member](const void* s, WriteContext& c) {
          return Codec<F>::write(static_cast<const Self*>(s)->*member, c);
        },
        [member](void* d, const void* s, CopyContext& c) {
          Codec<F>::copy(static_cast<Self*>(d)->*member, static_cast<const Self*>(s)->*member, c);
        }});
    return *this;
  }

  // A field that is written only when it holds something (an asset or reference left null is
  // not written), so stored files stay as they were before the field existed.
  template <class F, class C> TypeBuilder& optionalField(std::string name, F C::*member) {
    field(std::move(name), member);
    info_.fields.back().omitWhenNull = true;
    return *this;
  }

  // A consistency check run after content has read the fields (see TypeInfo::check).
  template <class C> TypeBuilder& check(std::string (C::*fn)() const) {
    info_.check = [fn](const void* s) { return (static_cast<const Self*>(s)->*fn)(); };
    return *this;
  }

  // Operations callable from event lists and delayed calls: no argument or one int, float,
  // bool, string or object argument. A routine returned by the operation is started.
  template <class R, class C> TypeBuilder& op(std::string name, R (C::*fn)()) {
    info_.ops.push_back(OpInfo{std::move(name), ArgKind::None, [fn](void* s, const Arg&) {
                                 Self* self = static_cast<Self*>(s);
                                 if constexpr (std::is_void_v<R>) (self->*fn)();
                                 else finish(self, (self->*fn)());
                               }});
    return *this;
  }
  template <class R, class C, class A> TypeBuilder& op(std::string name, R (C::*fn)(A)) {
    using P = std::remove_cvref_t<A>;
    info_.ops.push_back(OpInfo{std::move(name), kindOf<P>(), [fn](void* s, const Arg& a) {
                                 Self* self = static_cast<Self*>(s);
                                 if constexpr (std::is_void_v<R>) (self->*fn)(argAs<P>(a));
                                 else finish(self, (self->*fn)(argAs<P>(a)));
                               }});
    return *this;
  }
  template <class R, class C> TypeBuilder& op(std::string name, R (C::*fn)() const) {
    info_.ops.push_back(OpInfo{std::move(name), ArgKind::None, [fn](void* s, const Arg&) {
                                 (static_cast<Self*>(s)->*fn)();
                               }});
    return *this;
  }

  TypeInfo& info() { return info_; }

 private:
  template <class R> static void finish(Self* s, R&& r) {
    if constexpr (std::is_same_v<std::remove_cvref_t<R>, Routine> && std::is_base_of_v<Component, Self>)
      s->startRoutine(std::move(r));
  }
  template <class P> static constexpr ArgKind kindOf() {
    if constexpr (std::is_same_v<P, bool>) return ArgKind::Bool;
    else if constexpr (std::is_integral_v<P> || std::is_enum_v<P>) return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<P>) return ArgKind::Float;
    else if constexpr (std::is_same_v<P, std::string> || std::is_same_v<P, std::string_view>) return ArgKind::String;
    else return ArgKind::Object;
  }
  template <class P> static P argAs(const Arg& a);

  TypeInfo& info_;
};

// Reads an event or delayed-call argument as the parameter type, converting numbers and
// narrowing objects (a scene object passed where a component is expected answers with it).
template <class Self> template <class P> P TypeBuilder<Self>::argAs(const Arg& a) {
  if constexpr (std::is_same_v<P, bool>) {
    if (auto* b = std::get_if<bool>(&a)) return *b;
    if (auto* i = std::get_if<int>(&a)) return *i != 0;
    return false;
  } else if constexpr (std::is_integral_v<P> || std::is_enum_v<P>) {
    if (auto* i = std::get_if<int>(&a)) return static_cast<P>(*i);
    if (auto* f = std::get_if<float>(&a)) return static_cast<P>(static_cast<int>(*f));
    return P{};
  } else if constexpr (std::is_floating_point_v<P>) {
    if (auto* f = std::get_if<float>(&a)) return static_cast<P>(*f);
    if (auto* i = std::get_if<int>(&a)) return static_cast<P>(*i);
    return P{};
  } else if constexpr (std::is_same_v<P, std::string> || std::is_same_v<P, std::string_view>) {
    if (auto* s = std::get_if<std::string>(&a)) return P(*s);
    return P{};
  } else if constexpr (std::is_pointer_v<P>) {
    using T = std::remove_pointer_t<P>;
    if (auto* r = std::get_if<Ref<Object>>(&a)) return detail::castRef<T>(r->get());
    return nullptr;
  } else {
    static_assert(std::is_pointer_v<P>, "unsupported operation argument type");
  }
}

// Content structs (no component, no asset) with a static describe() are read as JSON objects.
void readStruct(const TypeInfo& info, void* self, const json& j, LoadContext& c);
template <class T> struct Codec<T, std::enable_if_t<detail::HasDescribe<T>::value && !std::is_base_of_v<Object, T> &&
                                                    !std::is_base_of_v<Asset, T>>> {
  static const TypeInfo& info();
  static void read(T& v, const json& j, LoadContext& c) { readStruct(info(), &v, j, c); }
  static json write(const T& v, WriteContext& c) { return info().writeFields(&v, c); }
  static void copy(T& d, const T& s, CopyContext& c) { info().copyFields(&d, &s, c); }
};
template <class T>
const TypeInfo& Codec<T, std::enable_if_t<detail::HasDescribe<T>::value && !std::is_base_of_v<Object, T> &&
                                          !std::is_base_of_v<Asset, T>>>::info() {
  static TypeInfo* ti = [] {
    auto* t = new TypeInfo();
    t->type = std::type_index(typeid(T));
    TypeBuilder<T> b(*t);
    T::describe(b);
    return t;
  }();
  return *ti;
}

namespace detail {
template <class T> T* castRef(Object* o) {
  if (!o) return nullptr;
  if (auto* t = dynamic_cast<T*>(o)) return t;
  if constexpr (std::is_base_of_v<Component, T> || !std::is_base_of_v<Object, T>) {
    if (auto* so = dynamic_cast<SceneObject*>(o)) return so->getComponent<T>();
  }
  if constexpr (std::is_same_v<T, SceneObject>) {
    if (auto* c = dynamic_cast<Component*>(o)) return &c->sceneObject();
  }
  return nullptr;
}
}  // namespace detail

// ---- registration ---------------------------------------------------------------------------

template <class T> struct Registrar {
  explicit Registrar(const char* name) {
    TypeInfo& info = TypeRegistry::get().add(name, std::type_index(typeid(T)));
    if constexpr (std::is_base_of_v<Component, T>) {
      info.isComponent = true;
      info.createComponent = []() -> std::unique_ptr<Component> { return makeComponent<T>(); };
      info.fromComponent = [](Component* c) -> void* { return static_cast<T*>(c); };
    } else if constexpr (std::is_base_of_v<Asset, T>) {
      info.createAsset = [] { return std::shared_ptr<Asset>(new T()); };
      info.fromAsset = [](Asset* a) -> void* { return static_cast<T*>(a); };
    }
    TypeBuilder<T> b(info);
    if constexpr (detail::HasDescribe<T>::value) T::describe(b);
  }
};

}  // namespace platform

// Registers a component or data asset class under its name. Put it in the class's .cpp file.
// Libraries that hold registered types are linked whole (see train_link in cmake/Helpers.cmake).
#define PLATFORM_REGISTER(Type) \
  static const ::platform::Registrar<Type> platformRegistrar_##Type(#Type)
#define PLATFORM_REGISTER_AS(Type, Name, Tag) \
  static const ::platform::Registrar<Type> platformRegistrar_##Tag(Name)
