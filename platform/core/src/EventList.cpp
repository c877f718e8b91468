/*
 * Runs the calls that content stores in event lists and converts those lists to and from JSON.
 * Loading checks an operation against the type registry only when the call names a component;
 * without one, a wrong name shows up as a warning when the call runs. Writing produces the bare
 * array that loading accepts, and copying repoints a list's references through the copy context.
 */
#include "platform/core/EventList.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace platform {

void invokePersistentCall(const PersistentCall& call, const Arg& dynamicValue) {
  SceneObject* target = call.target.get();
  if (!target) {
    log::warning("an event list calls '" + call.op + "' on an object that does not exist");
    return;
  }
  // A dynamic call passes on the value the event was raised with; its stored argument is then
  // ignored.
  const Arg& arg = call.dynamic ? dynamicValue : call.arg;
  // The object's own operation: content shows and hides objects (markers, panels) this way.
  if (call.component == "SceneObject") {
    if (call.op == "SetActive") {
      // A bool is used as it stands and an int counts as on when nonzero, so 2 activates. Other
      // kinds, including a float 1.0 or no argument, deactivate the target.
      const bool* on = std::get_if<bool>(&arg);
      const int* n = std::get_if<int>(&arg);
      target->setActive(on ? *on : n && *n != 0);
      return;
    }
    log::warning("an event list calls '" + call.op + "' on '" + target->path() + "'; an object itself has only SetActive");
    return;
  }
  for (auto& c : target->components()) {
    const TypeInfo* t = c->type();
    if (!t) continue;
    // With no component name, the first component that has the operation gets the call, so
    // component order decides. The return below keeps later matches from being called too.
    if (!call.component.empty() && t->name != call.component) continue;
    if (const OpInfo* op = t->op(call.op)) {
      op->call(t->self(c.get()), arg);
      return;
    }
  }
  log::warning("an event list calls '" + call.op + "' on '" + target->path() + "', which has no " +
               (call.component.empty() ? std::string("component with that operation")
                                       : "'" + call.component + "' with that operation"));
}

namespace detail {

// Takes either a bare array or an object holding it under "calls". A wrong outer shape leaves the
// old list untouched, but a bad entry further on leaves the entries read before it.
void readCalls(std::vector<PersistentCall>& calls, const json& j, LoadContext& c) {
  const json* list = &j;
  if (j.is_object()) {
    if (!j.contains("calls")) return c.fail("an event list is {\"calls\": [...]}");
    list = &j["calls"];
  }
  if (!list->is_array()) return c.fail(typeError("an event list (array of calls)", j));
  calls.clear();
  for (const json& cj : *list) {
    if (!cj.is_object() || !cj.contains("op") || !cj["op"].is_string())
      return c.fail("an event call needs \"target\" and \"op\", got " + cj.dump().substr(0, 80));
    PersistentCall pc;
    pc.op = cj["op"].get<std::string>();
    // Unknown keys are refused so that a misspelt optional key is reported instead of silently
    // ignored.
    for (auto& [k, v] : cj.items())
      if (k != "target" && k != "component" && k != "op" && k != "arg" && k != "dynamic")
        return c.fail("an event call has an unknown key '" + k + "'");
    // A missing or null target is accepted here; invoking such a call only logs a warning.
    if (cj.contains("target") && !cj["target"].is_null()) {
      Object* o = resolveRef(cj["target"], c);
      if (c.failed()) return;
      pc.target.reset(castRef<SceneObject>(o));
    }
    if (cj.contains("component")) {
      if (!cj["component"].is_string()) return c.fail("an event call's \"component\" must be a type name");
      pc.component = cj["component"].get<std::string>();
      const TypeInfo* t = TypeRegistry::get().find(pc.component);
      // This name is tested before the registry result because the object's own operation is
      // dispatched by hand in invokePersistentCall, not through a TypeInfo.
      if (pc.component == "SceneObject") {
        if (pc.op != "SetActive") return c.fail("an object itself has only the operation SetActive, not '" + pc.op + "'");
      } else if (!t) return c.fail("an event call names the unknown component type '" + pc.component + "'");
      else if (!t->op(pc.op)) return c.fail("'" + pc.component + "' has no operation '" + pc.op + "'");
    }
    if (cj.contains("dynamic")) pc.dynamic = cj["dynamic"].is_boolean() && cj["dynamic"].get<bool>();
    if (cj.contains("arg")) {
      const json& a = cj["arg"];
      // The JSON spelling picks the stored type: 1 becomes an int and 1.0 a float. An object is
      // read as a reference.
      if (a.is_boolean()) pc.arg = a.get<bool>();
      else if (a.is_number_integer()) pc.arg = a.get<int>();
      else if (a.is_number_float()) pc.arg = a.get<float>();
      else if (a.is_string()) pc.arg = a.get<std::string>();
      else if (a.is_object()) {
        Object* o = resolveRef(a, c);
        if (c.failed()) return;
        pc.arg = Ref<Object>(o);
      } else if (!a.is_null())
        return c.fail("an event call's argument must be an int, float, bool, string or object");
    }
    calls.push_back(std::move(pc));
  }
}

json writeCalls(const std::vector<PersistentCall>& calls, WriteContext& c) {
  json a = json::array();
  for (auto& pc : calls) {
    json j = json::object();
    j["target"] = refJson(pc.target.get(), c);
    if (!pc.component.empty()) j["component"] = pc.component;
    j["op"] = pc.op;
    if (pc.dynamic) j["dynamic"] = true;
    // An empty argument writes no "arg" key. Floats and references need their own converters; the
    // other types go into JSON directly.
    std::visit(
        [&](auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::monostate>) {
          } else if constexpr (std::is_same_v<V, float>) j["arg"] = floatJson(v);
          else if constexpr (std::is_same_v<V, Ref<Object>>) j["arg"] = refJson(v.get(), c);
          else j["arg"] = v;
        },
        pc.arg);
    a.push_back(std::move(j));
  }
  return a;
}

void copyCalls(std::vector<PersistentCall>& d, const std::vector<PersistentCall>& s, CopyContext& c) {
  // After this assignment the copies still refer to the source's objects; the loop then replaces
  // each non-null target and object argument with what the context maps it to.
  d = s;
  for (auto& pc : d) {
    if (SceneObject* t = pc.target.get()) pc.target.reset(castRef<SceneObject>(c.remap(t)));
    if (auto* r = std::get_if<Ref<Object>>(&pc.arg))
      if (Object* o = r->get()) *r = Ref<Object>(c.remap(o));
  }
}

}  // namespace detail
}  // namespace platform
