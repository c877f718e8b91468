// Switches thrown directly, by trigger volumes in every mode, and by route for spline trains.
#include <gtest/gtest.h>

#include "FakeLocomotive.h"
#include "track/RailroadSwitch_v3.h"
#include "track/RouteManager.h"
#include "track/SwitchTrigger.h"

using namespace platform;
using namespace Varnock::RailroadSystem;
using nettest::contactWith;
using nettest::FakeLocomotive;
using json = nlohmann::json;

namespace {

// One list for the whole test program: the static lives on after a test's engine is gone, so notes
// stay until someone clears them. It is handed out by reference so that tests can clear and count
// it in place.
std::vector<std::string>& notes() {
  static std::vector<std::string> n;
  return n;
}

// Event lists in content call it to show the order they fired in.
class Note : public Component {
 public:
  // Scene content reaches this by the op name "Write"; the event entry's "arg" arrives as the
  // string.
  void Write(const std::string& s) { notes().push_back(s); }
  static void describe(TypeBuilder<Note>& b) { b.op("Write", &Note::Write); }
};
// Makes the type known by name, which the scene JSON needs when it lists a component of type
// "Note".
PLATFORM_REGISTER(Note);

struct Switches : ::testing::Test {
  Engine engine;
  // The list is static, so without this a test would start with the notes of the one before.
  void SetUp() override { notes().clear(); }

  // A switch with `colliders` rail objects, alternately active and inactive; listeners note
  // every event list it fires.
  RailroadSwitch_v3* makeSwitch(const std::string& name, bool activated, int colliders = 2) {
    SceneObject* o = engine.createObject(name);
    auto* s = o->addComponent<RailroadSwitch_v3>();
    // Set by plain assignment rather than by a throw, so the rails keep the pattern given below
    // whatever position is asked for.
    s->Activated = activated;
    for (int i = 0; i < colliders; ++i) {
      SceneObject* c = engine.createObject(name + "Rail" + std::to_string(i));
      // Even indexes on, odd ones off: four rails start as on, off, on, off, and the default two
      // as on, off.
      c->setActive(i % 2 == 0);
      s->_railsColliders.emplace_back(c);
    }
    // The listeners copy the name, because the parameter is a reference that may be gone by the
    // time a throw calls them.
    s->_onActivate.addListener([name] { notes().push_back(name + ".activate"); });
    s->_onDeactivate.addListener([name] { notes().push_back(name + ".deactivate"); });
    s->_onSwitch.addListener([name] { notes().push_back(name + ".switch"); });
    return s;
  }
  // Reads each rail's own flag in list order, so a parent that is switched off does not show here.
  std::vector<bool> railStates(RailroadSwitch_v3* s) {
    std::vector<bool> v;
    for (auto& c : s->_railsColliders) v.push_back(c->activeSelf());
    return v;
  }
  // The defaults give a physics train with an accepted tag; tests override the tag to be ignored,
  // or the kind to be routed along splines.
  FakeLocomotive* loco(const std::string& tag = "Train", TrainType kind = TrainType::PhysicsBased) {
    SceneObject* o = engine.createObject("Loco");
    o->setTag(tag);
    auto* l = o->addComponent<FakeLocomotive>();
    l->kind = kind;
    return l;
  }
  // The trigger gets no collider. Tests call onTriggerEnter themselves, so neither a physics step
  // nor a frame is needed for a throw.
  SwitchTrigger* trigger(SwitchMode mode, std::vector<RailroadSwitch_v3*> switches) {
    auto* t = engine.createObject("Trigger")->addComponent<SwitchTrigger>();
    t->_switchMode = mode;
    for (auto* s : switches) t->_railroadSwitches.emplace_back(s);
    return t;
  }
};

using Notes = std::vector<std::string>;

// Loads the switch from scene data so that its event lists are wired to Note by reference, as
// content does it, and not by listeners added in code.
TEST_F(Switches, StartsActivatedFiresActivateOnceThenAThrowInvertsTheRails) {
  std::string error;
  ASSERT_TRUE(engine.loadSceneDocument(json::parse(R"({"objects": [
    {"name": "Log", "id": 9, "components": [{"type": "Note"}]},
    {"name": "RailA", "id": 2},
    {"name": "RailB", "id": 3, "active": false},
    {"name": "Switch", "components": [{"type": "RailroadSwitch_v3", "fields": {
      "Activated": true, "_railsColliders": [{"ref": 2}, {"ref": 3}],
      "_onActivate": [{"target": {"ref": 9}, "op": "Write", "arg": "activate"}],
      "_onDeactivate": [{"target": {"ref": 9}, "op": "Write", "arg": "deactivate"}],
      "_onSwitch": [{"target": {"ref": 9}, "op": "Write", "arg": "switch"}]}}]}]})"),
                                       "switch", error))
      << error;
  // No frame has run yet, so this note can only come from loading the scene.
  EXPECT_EQ(notes(), Notes{"activate"});
  engine.frame(0.05f);
  EXPECT_EQ(notes(), Notes{"activate"});  // nothing more at start or in frames

  auto* s = engine.find("Switch")->getComponent<RailroadSwitch_v3>();
  // RailA goes from on to off and RailB from off to on. The list for the new position fires before
  // the general switch list.
  s->SwitchRails();
  EXPECT_FALSE(s->Activated);
  EXPECT_FALSE(s->_railsColliders[0]->activeSelf());
  EXPECT_TRUE(s->_railsColliders[1]->activeSelf());
  EXPECT_EQ(notes(), (Notes{"activate", "deactivate", "switch"}));
}

// The position and the events do not depend on there being a rail to flip.
TEST_F(Switches, ThrowFlipsEvenWithoutColliders) {
  auto* s = makeSwitch("S", false, 0);
  s->SwitchRails();
  EXPECT_TRUE(s->Activated);
  EXPECT_EQ(notes(), (Notes{"S.activate", "S.switch"}));
}

TEST_F(Switches, InactiveParentCountsAsInactiveRail) {
  // A rail object whose parent is off is off in the scene, so a throw switches it on.
  auto* s = makeSwitch("S", false, 0);
  SceneObject* parent = engine.createObject("Parent");
  SceneObject* rail = engine.createObject("Rail", parent);
  // The rail's own flag is still on, but in the scene it is now off, and that is the state the
  // throw has to invert.
  parent->setActive(false);
  s->_railsColliders.emplace_back(rail);
  // Inverting the scene state (off) sets the rail's own flag on. Had the throw inverted the own
  // flag (on), the rail would end up off and the last check would fail.
  s->SwitchRails();
  parent->setActive(true);
  EXPECT_TRUE(rail->activeSelf());
}

// Covers all four pairs of start and target. The count of "S.switch" tells a real throw from a
// call that merely ends in the right position.
TEST_F(Switches, SwitchRailsToThrowsOnlyWhenThePositionDiffers) {
  struct Case { bool start, target; int throws; };
  for (Case c : {Case{true, true, 0}, Case{true, false, 1}, Case{false, true, 1}, Case{false, false, 0}}) {
    auto* s = makeSwitch("S", c.start);
    // Switches from earlier rounds share the name "S", so the count must start from nothing in
    // each round.
    notes().clear();
    s->SwitchRailsTo(c.target);
    EXPECT_EQ(s->Activated, c.target);
    EXPECT_EQ(std::count(notes().begin(), notes().end(), "S.switch"), c.throws) << c.start << "->" << c.target;
  }
}

// Listed indexes take the given state and the others its opposite. With rails starting on, off,
// on, off, {0, 2} with true keeps that pattern and with false inverts it. Activated stays true
// both times, which is why neither the activate nor the deactivate list fires.
TEST_F(Switches, SwitchRailsByIndexSetsThePatternAndFiresOnlyTheSwitchList) {
  for (bool activation : {true, false}) {
    auto* s = makeSwitch("S", true, 4);
    notes().clear();
    s->SwitchRailsByIndex({0, 2}, activation);
    const bool a = activation;
    EXPECT_EQ(railStates(s), (std::vector<bool>{a, !a, a, !a}));
    EXPECT_TRUE(s->Activated);
    EXPECT_EQ(notes(), Notes{"S.switch"});
  }
}

// A refused throw must leave position, rails and events all untouched, and must not be remembered:
// the switch moves only when asked again after canSwitch is back.
TEST_F(Switches, OccupiedSwitchIgnoresSwitchRailsIfCan) {
  auto* s = makeSwitch("S", false);
  notes().clear();
  s->canSwitch = false;
  s->SwitchRailsIfCan();
  EXPECT_FALSE(s->Activated);
  EXPECT_EQ(railStates(s), (std::vector<bool>{true, false}));
  EXPECT_TRUE(notes().empty());
  s->canSwitch = true;
  s->SwitchRailsIfCan();
  EXPECT_TRUE(s->Activated);
  EXPECT_EQ(railStates(s), (std::vector<bool>{false, true}));
}

// Traced from on, off, on: Always and Once invert all three; IfActivated throws A and D, leaving
// all off; IfDeactivated throws only B, leaving all on; Custom brings each switch to customSwitch,
// whatever its start.
TEST_F(Switches, TriggerModesThrowTheRightSwitches) {
  struct Case {
    SwitchMode mode;
    bool custom;
    std::vector<bool> after;  // positions of switches that started (on, off, on)
  };
  const Case cases[] = {
      {SwitchMode::Always, false, {false, true, false}},
      {SwitchMode::Once, false, {false, true, false}},
      {SwitchMode::IfActivated, false, {false, false, false}},
      {SwitchMode::IfDeactivated, false, {true, true, true}},
      {SwitchMode::Custom, true, {true, true, true}},
      {SwitchMode::Custom, false, {false, false, false}},
  };
  // Each round builds its own switches and trigger, so no case inherits positions or a used-up
  // Once from the one before.
  for (const Case& c : cases) {
    auto* a = makeSwitch("A", true);
    auto* b = makeSwitch("B", false);
    auto* d = makeSwitch("D", true);
    auto* t = trigger(c.mode, {a, b, d});
    t->customSwitch = c.custom;
    notes().clear();
    t->onTriggerEnter(contactWith(&loco()->sceneObject()));
    EXPECT_EQ((std::vector<bool>{a->Activated, b->Activated, d->Activated}), c.after)
        << "mode " << int(c.mode) << " custom " << c.custom;
  }
}

// Custom names a target position instead of a throw: A is on already and stays silent, while B
// changes and fires its two lists.
TEST_F(Switches, CustomFiresActivateOnlyOnSwitchesThatChanged) {
  auto* a = makeSwitch("A", true);
  auto* b = makeSwitch("B", false);
  auto* t = trigger(SwitchMode::Custom, {a, b});
  t->customSwitch = true;
  notes().clear();
  // A tagged object without a locomotive is enough in this mode.
  SceneObject* car = engine.createObject("Car");
  car->setTag("Train");
  t->onTriggerEnter(contactWith(car));
  EXPECT_EQ(notes(), (Notes{"B.activate", "B.switch"}));
  // Both switches are on by now, so a second entry adds nothing and the count stays at two.
  t->onTriggerEnter(contactWith(car));
  EXPECT_EQ(notes().size(), 2u);
}

// In Always mode an object needs both an accepted tag and a locomotive. The first contact lacks
// the tag, the second the locomotive; the third has both, with "Locomotive" accepted as well as
// "Train".
TEST_F(Switches, TriggerIgnoresUntaggedObjectsAndObjectsWithoutLocomotive) {
  auto* s = makeSwitch("S", false);
  auto* t = trigger(SwitchMode::Always, {s});
  t->onTriggerEnter(contactWith(&loco("Untagged")->sceneObject()));
  SceneObject* car = engine.createObject("Car");
  car->setTag("Train");
  t->onTriggerEnter(contactWith(car));
  EXPECT_FALSE(s->Activated);
  t->onTriggerEnter(contactWith(&loco("Locomotive")->sceneObject()));
  EXPECT_TRUE(s->Activated);
}

// Three entries are an odd number, so a trigger that threw every time would also end activated.
// The count of one is what tells them apart.
TEST_F(Switches, OnceThrowsOnTheFirstLocomotiveContactOnly) {
  auto* s = makeSwitch("S", false);
  auto* t = trigger(SwitchMode::Once, {s});
  FakeLocomotive* l = loco();
  for (int i = 0; i < 3; ++i) t->onTriggerEnter(contactWith(&l->sceneObject()));
  EXPECT_TRUE(s->Activated);
  EXPECT_EQ(std::count(notes().begin(), notes().end(), "S.switch"), 1);
}

// The probability is a percentage: 0 must never throw and 100 must throw on every entry, so those
// two are checked exactly.
TEST_F(Switches, RandomModeFollowsItsProbabilityUnderASeed) {
  auto* s = makeSwitch("S", false, 0);
  auto* t = trigger(SwitchMode::Random, {s});
  FakeLocomotive* l = loco();
  auto throwsOutOf = [&](int probability, int entries) {
    t->_randomSwitchProbability = probability;
    notes().clear();
    for (int i = 0; i < entries; ++i) t->onTriggerEnter(contactWith(&l->sceneObject()));
    return static_cast<int>(std::count(notes().begin(), notes().end(), "S.switch"));
  };
  // A fixed seed gives the same draws in every run, so the range check below cannot fail by chance
  // now and then.
  Random::seed(1234);
  EXPECT_EQ(throwsOutOf(0, 500), 0);
  EXPECT_EQ(throwsOutOf(100, 500), 500);
  // 30 percent of 2000 entries is 600 expected throws, with a standard deviation of about 20; the
  // limits of 520 and 680 lie almost four deviations away.
  const int third = throwsOutOf(30, 2000);
  EXPECT_GT(third, 520);
  EXPECT_LT(third, 680);
  // The same seed replays the same throws.
  Random::seed(99);
  const int first = throwsOutOf(50, 200);
  Random::seed(99);
  EXPECT_EQ(throwsOutOf(50, 200), first);
}

// Adds a manager with routes 0 to 2. The switches are never handed it; they find it on their own.
struct SplineSwitches : Switches {
  RouteManager* manager = nullptr;
  void SetUp() override {
    // The override replaces the base SetUp, so the notes are only cleared if it is called here.
    Switches::SetUp();
    manager = engine.createObject("Routes")->addComponent<RouteManager>();
    for (int i = 0; i < 3; ++i) manager->CreateRoute();
  }
};

TEST_F(SplineSwitches, SplineTrainIsReRoutedByPositionAndRailsStayPut) {
  auto* s = makeSwitch("S", true);
  s->_affectedRoutes = {2, 0};
  auto* t = trigger(SwitchMode::Always, {s});
  FakeLocomotive* l = loco("Locomotive", TrainType::SplineBased);
  notes().clear();
  t->onTriggerEnter(contactWith(&l->sceneObject()));
  // Activated: the left index (0) picks route 2, placed at the middle of its first spline.
  EXPECT_EQ(l->route, &(*manager->Routes())[2]);
  EXPECT_FLOAT_EQ(l->routeT, 0.5f);
  EXPECT_FALSE(s->Activated);
  // Unlike a throw by a physics train, this flips the position and fires the events but leaves the
  // rail objects alone.
  EXPECT_EQ(railStates(s), (std::vector<bool>{true, false}));
  EXPECT_EQ(notes(), (Notes{"S.deactivate", "S.switch"}));
  // The switch is now deactivated, so the right index (1) picks route 0 and the position flips
  // back.
  t->onTriggerEnter(contactWith(&l->sceneObject()));
  EXPECT_EQ(l->route, &(*manager->Routes())[0]);
  EXPECT_TRUE(s->Activated);
}

// Indexes point into _affectedRoutes, not into the manager's routes: 2 is refused because the list
// has two entries, although a route 2 exists.
TEST_F(SplineSwitches, SplineSwitchingIgnoresPhysicsTrainsAndBadIndexes) {
  auto* s = makeSwitch("S", true);
  s->_affectedRoutes = {2, 0};
  FakeLocomotive* physical = loco();
  s->SplineBasedSwitchRails(physical, 0, 1);
  FakeLocomotive* l = loco("Locomotive", TrainType::SplineBased);
  s->SplineBasedSwitchRails(l, 0, 2);
  s->SplineBasedSwitchRails(l, -1, 0);
  s->SplineBasedSwitchRails(nullptr, 0, 1);
  // The sum is zero only if neither locomotive was routed.
  EXPECT_EQ(physical->routeCalls + l->routeCalls, 0);
  EXPECT_TRUE(s->Activated);
}

TEST_F(SplineSwitches, AffectedRoutesArePrunedAgainstTheManager) {
  auto* s = makeSwitch("S", true);
  s->_affectedRoutes = {0, 5, 2, -1};
  // With three routes, 5 is out of range and goes, while -1 is kept. Reading the list through this
  // getter is enough to prune it.
  EXPECT_EQ(s->AffectedRoutes(), (std::vector<int>{0, 2, -1}));
  // An empty route list keeps only negative entries; no list at all empties the switch's list.
  manager->Routes()->clear();
  // The list is refilled before each check because validation edits it in place.
  s->_affectedRoutes = {0, 5, 2, -1};
  EXPECT_TRUE(s->ValidateAffectedRoutes());
  EXPECT_EQ(s->_affectedRoutes, (std::vector<int>{-1}));
  // Here the manager still exists but holds no route list, which differs from holding an empty
  // one: now even -1 is removed.
  manager->Routes().reset();
  s->_affectedRoutes = {0, 5, 2, -1};
  EXPECT_TRUE(s->ValidateAffectedRoutes());
  EXPECT_TRUE(s->_affectedRoutes.empty());
  EXPECT_FALSE(s->ValidateAffectedRoutes());  // nothing left to validate
}

// Without a manager there is nothing to check against, so validation reports false and leaves both
// entries in place instead of emptying the list.
TEST_F(Switches, AffectedRoutesNeedAManager) {
  auto* s = makeSwitch("S", true);
  s->_affectedRoutes = {0, 1};
  // Another test's manager is gone with its engine.
  EXPECT_EQ(RouteManager::Instance(), nullptr);
  EXPECT_FALSE(s->ValidateAffectedRoutes());
  EXPECT_EQ(s->_affectedRoutes.size(), 2u);
}

}  // namespace
