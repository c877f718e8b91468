/*
 * Moves objects to and from JSON through a table of fields and operations kept for each registered
 * type. TypeRegistry finds a TypeInfo by name or by C++ type, and the TypeInfo hands each value to
 * the read, write or copy function of the matching field. The helpers and codecs below convert
 * single values such as numbers, rotations, references and assets. Failures are reported through
 * the LoadContext or an error string, so a caller has to test that before using a result.
 */
#include "platform/core/Registry.h"

#include <charconv>
#include <cmath>

#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace platform {

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}
const OpInfo* TypeInfo::op(std::string_view n) const {
  for (auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

// The loop follows the keys of the JSON, not the fields of the type, so a field that j leaves out
// keeps the value it had. The first failure ends the loop, and fields read before it stay changed.
void TypeInfo::readFields(void* self, const json& j, LoadContext& ctx) const {
  if (!j.is_object()) return ctx.fail(detail::typeError("an object of fields", j));
  for (auto& [key, value] : j.items()) {
    const FieldInfo* f = field(key);
    if (!f) return ctx.fail("unknown field '" + key + "' of " + name);
    f->read(self, value, ctx);
    if (ctx.failed()) {
      // A nested struct comes back through readFields, so its error may already begin with a field
      // name. That prefix is kept as it is, and the message names the innermost field.
      if (ctx.error.rfind("field '", 0) != 0) ctx.error = "field '" + key + "': " + ctx.error;
      return;
    }
  }
}

json TypeInfo::writeFields(const void* self, WriteContext& ctx) const {
  json out = json::object();
  for (auto& f : fields) {
    json v = f.write(self, ctx);
    // A key left out here is one that readFields will not touch when the result is loaded again.
    if (f.omitWhenNull && v.is_null()) continue;
    out[f.name] = std::move(v);
  }
  return out;
}

void TypeInfo::copyFields(void* dst, const void* src, CopyContext& ctx) const {
  for (auto& f : fields) f.copy(dst, src, ctx);
}

// Returns whether the operation exists; an unknown name is logged and leaves self alone.
bool TypeInfo::call(void* self, std::string_view o, const Arg& arg) const {
  const OpInfo* info = op(o);
  if (!info) {
    log::warning("'" + name + "' has no operation '" + std::string(o) + "'");
    return false;
  }
  info->call(self, arg);
  return true;
}

TypeRegistry& TypeRegistry::get() {
  static TypeRegistry r;
  return r;
}

TypeInfo& TypeRegistry::add(std::string name, std::type_index type) {
  auto& slot = byName_[name];
  // An existing entry is reset in place instead of being replaced, so TypeInfo pointers given out
  // earlier by find() or all() still point at a live entry after a name is registered again.
  if (!slot) slot = std::make_unique<TypeInfo>();
  *slot = TypeInfo{};
  slot->name = std::move(name);
  slot->type = type;
  byType_[type] = slot.get();
  return *slot;
}
const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second.get();
}
const TypeInfo* TypeRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}
std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> v;
  for (auto& [n, t] : byName_) v.push_back(t.get());
  return v;
}

namespace detail {

std::string typeError(const char* expected, const json& j) {
  std::string got = j.dump();
  // 57 characters and three dots make 60, so the quoted value has the same limit whether it is cut
  // or not.
  if (got.size() > 60) got = got.substr(0, 57) + "...";
  return std::string("expected ") + expected + ", got " + got;
}

bool readFloat(const json& j, float& out, std::string& error) {
  if (!j.is_number()) return error = typeError("a number", j), false;
  const double d = j.get<double>();
  // Tested as a double before narrowing: 1e39 is a valid double but lies above the float maximum
  // of about 3.4e38.
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    return error = "the number " + j.dump() + " is out of range for a float", false;
  out = static_cast<float>(d);
  return true;
}

// Accepts integers from lo to hi, both included. The last range test runs after out is assigned,
// so out is meaningful only when the result is true.
bool readInteger(const json& j, long long lo, long long hi, long long& out, std::string& error) {
  auto range = [&] {
    error = "expected an integer " + std::to_string(lo) + " … " + std::to_string(hi) + ", got " + j.dump();
    return false;
  };
  // is_number_integer() is also true for unsigned values, so this branch has to come first. A
  // value above the long long maximum is refused before the cast could turn it negative.
  if (j.is_number_unsigned()) {
    const auto u = j.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return range();
    out = static_cast<long long>(u);
  } else if (j.is_number_integer()) {
    out = j.get<long long>();
  } else if (j.is_number_float()) {
    // A whole number written with a fraction part or an exponent (3.0, 1e2) is accepted.
    const double d = j.get<double>();
    // With lo 1 and hi 10, 3.0 gives 3, 3.5 is a type error and 1e2 is out of range.
    if (!std::isfinite(d) || d != std::trunc(d)) return error = typeError("an integer", j), false;
    // 2^63 rounds to the largest long long as a double; it and beyond are out of range.
    if (d < static_cast<double>(lo) || d > static_cast<double>(hi) || d >= 9223372036854775808.0) return range();
    out = static_cast<long long>(d);
    return true;
  } else {
    return error = typeError("an integer", j), false;
  }
  if (out < lo || out > hi) return range();
  return true;
}

json floatJson(float f) {
  if (!std::isfinite(f)) return nullptr;
  char buf[32];
  // to_chars gives the shortest digits that read back as the same float. 0.1f is therefore written
  // as 0.1, where a direct cast to double would give 0.10000000149011612.
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}

// A null result comes with a failure in ctx. JSON null is refused here as well, so a caller that
// allows it must test for it first, as Codec<Template>::read does.
Object* resolveRef(const json& j, LoadContext& ctx) {
  if (!j.is_object() || !j.contains("ref") || !j["ref"].is_number_integer()) {
    ctx.fail(typeError("a reference {\"ref\": id} or null", j));
    return nullptr;
  }
  long long wide = 0;
  std::string error;
  if (!readInteger(j["ref"], 1, std::numeric_limits<int>::max(), wide, error)) {
    ctx.fail("reference id: " + error);
    return nullptr;
  }
  const int id = static_cast<int>(wide);
  Object* o = ctx.resolve(id);
  if (!o) ctx.fail("dangling reference: no object or component with id " + std::to_string(id));
  return o;
}

json refJson(const Object* o, WriteContext& ctx) {
  if (!o) return nullptr;
  // A transform is written under the id of its scene object.
  if (auto* t = dynamic_cast<const Transform*>(o)) o = &t->sceneObject();
  int id = ctx.idOf(o);
  if (!id) return nullptr;  // outside what is written: nothing to point at
  return json{{"ref", id}};
}

}  // namespace detail

void Codec<Quat>::read(Quat& q, const json& j, LoadContext& c) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4))
    return c.fail(detail::typeError("a rotation [x, y, z, w] or Euler angles [x, y, z]", j));
  float f[4];
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return c.fail(detail::typeError("numbers", j));
    std::string error;
    if (!detail::readFloat(j[i], f[i], error)) return c.fail(error);
  }
  if (j.size() == 3) {
    q = math::euler(Vec3(f[0], f[1], f[2]));
    return;
  }
  // The constructor takes w first, while the JSON has it last. [0, 0, 0, 2] has length 2 and
  // becomes the identity rotation.
  Quat r(f[3], f[0], f[1], f[2]);
  float len = glm::length(r);
  // Very large components can overflow the length to infinity, and the negated comparison is also
  // true for NaN. Either would spoil the division below.
  if (!(len > 1e-6f) || !std::isfinite(len)) return c.fail("a rotation of zero length or not a number");
  q = r / len;
}
json Codec<Quat>::write(const Quat& q, WriteContext&) {
  return {detail::floatJson(q.x), detail::floatJson(q.y), detail::floatJson(q.z), detail::floatJson(q.w)};
}

// JSON null means no asset and is not a failure, so a null result alone does not tell the two
// apart; c does.
std::shared_ptr<Asset> loadAssetField(std::type_index type, const json& j, LoadContext& c) {
  if (j.is_null()) return nullptr;
  if (!j.is_string()) {
    c.fail(detail::typeError("an asset path", j));
    return nullptr;
  }
  std::string error;
  auto a = AssetDatabase::get().loadAs(type, j.get<std::string>(), error);
  if (!a) c.fail(error);
  return a;
}

// Takes null for an empty template, a string for an asset path, or a reference to an object in the
// same content. On failure v keeps its old value.
void Codec<Template>::read(Template& v, const json& j, LoadContext& c) {
  if (j.is_null()) {
    v = Template();
  } else if (j.is_string()) {
    std::string error;
    auto a = AssetDatabase::get().load<TemplateAsset>(j.get<std::string>(), error);
    if (!a) return c.fail(error);
    v = Template(a);
  } else {
    Object* o = detail::resolveRef(j, c);
    if (c.failed()) return;
    auto* so = detail::castRef<SceneObject>(o);
    if (!so) return c.fail("a template reference must name an object");
    v = Template(so);
  }
}
json Codec<Template>::write(const Template& v, WriteContext& c) {
  if (v.asset()) return v.asset()->path;
  if (SceneObject* o = v.liveObject()) return detail::refJson(o, c);
  return nullptr;
}
// An asset is shared by both copies, while a live object goes through remap() so that the copy can
// refer to the counterpart of the original.
void Codec<Template>::copy(Template& d, const Template& s, CopyContext& c) {
  if (s.asset()) d = Template(s.asset());
  else if (SceneObject* o = s.liveObject()) d = Template(detail::castRef<SceneObject>(c.remap(o)));
  else d = Template();
}

void readStruct(const TypeInfo& info, void* self, const json& j, LoadContext& c) {
  info.readFields(self, j, c);
}

}  // namespace platform
