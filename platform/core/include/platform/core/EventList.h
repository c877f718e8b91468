#pragma once
// Event lists: ordered calls configured in content (target, operation, fixed argument) plus
// listeners added in code. Firing runs the content calls in order, then the listeners.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Registry.h"

namespace platform {

struct PersistentCall {
  Ref<SceneObject> target;
  // Registered type name; empty: the first component with the operation. "SceneObject" calls the
  // object's own SetActive(bool).
  std::string component;
  std::string op;
  Arg arg;
  // Event lists that carry a value (a slider's float, a toggle's bool) pass it instead of `arg`.
  bool dynamic = false;
};

// Runs one content call; warns when its target or operation cannot be found.
void invokePersistentCall(const PersistentCall& call, const Arg& dynamicValue);

template <class... V>
class EventListOf {
 public:
  using Listener = std::function<void(V...)>;

  void fire(V... values) const {
    Arg dyn = toArg(values...);
    // Copies guard against a call that edits this list while it runs.
    auto calls = calls_;
    for (const PersistentCall& c : calls) invokePersistentCall(c, dyn);
    auto listeners = listeners_;
    for (auto& l : listeners) l.second(values...);
  }
  int addListener(Listener l) {
    listeners_.emplace_back(++nextId_, std::move(l));
    return nextId_;
  }
  void removeListener(int id) {
    std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
  }
  void removeAllListeners() { listeners_.clear(); }

  std::vector<PersistentCall>& calls() { return calls_; }
  const std::vector<PersistentCall>& calls() const { return calls_; }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

 private:
  static Arg toArg() { return {}; }
  template <class A> static Arg toArg(const A& a) {
    if constexpr (std::is_same_v<A, bool>) return Arg(a);
    else if constexpr (std::is_integral_v<A>) return Arg(static_cast<int>(a));
    else if constexpr (std::is_floating_point_v<A>) return Arg(static_cast<float>(a));
    else if constexpr (std::is_convertible_v<A, std::string>) return Arg(std::string(a));
    else return Arg(Ref<Object>(a));
  }

  std::vector<PersistentCall> calls_;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 0;
};

using EventList = EventListOf<>;

namespace detail {
void readCalls(std::vector<PersistentCall>& calls, const json& j, LoadContext& c);
json writeCalls(const std::vector<PersistentCall>& calls, WriteContext& c);
void copyCalls(std::vector<PersistentCall>& d, const std::vector<PersistentCall>& s, CopyContext& c);
}  // namespace detail

// Content form: {"calls": [{"target": {"ref": 3}, "component": "X", "op": "Name", "arg": 1}]}
// or the bare array; "arg" is typed by its JSON value, {"ref": id} for an object.
template <class... V> struct Codec<EventListOf<V...>> {
  static void read(EventListOf<V...>& e, const json& j, LoadContext& c) { detail::readCalls(e.calls(), j, c); }
  static json write(const EventListOf<V...>& e, WriteContext& c) { return detail::writeCalls(e.calls(), c); }
  static void copy(EventListOf<V...>& d, const EventListOf<V...>& s, CopyContext& c) {
    detail::copyCalls(d.calls(), s.calls(), c);
  }
};

}  // namespace platform
