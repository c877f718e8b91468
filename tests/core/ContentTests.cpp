/*
 * Checks how scene documents become objects and go back to text. Most tests hand JSON to the
 * engine and then look at Holder, a test component with a field of each kind and operations that
 * record how they were called. The tests cover references, refusals, copying, stored event calls
 * and writing. The curve and random number tests at the end need no engine.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestComponents.h"

using namespace platform;
using json = nlohmann::json;

namespace {

struct Content : ::testing::Test {
  Engine engine;
  void SetUp() override { journal().clear(); }
  // A failed ASSERT_TRUE leaves only this helper, not the test that called it, so later errors in
  // the same test may just follow from a failed load.
  void load(const std::string& text) {
    std::string error;
    ASSERT_TRUE(engine.loadSceneDocument(json::parse(text), "test.json", error)) << error;
  }
};

TEST_F(Content, FieldsOfEveryKindLoad) {
  load(R"({"objects": [
    {"name": "H", "id": 1, "components": [{"type": "Holder", "id": 2, "fields": {
      "target": {"ref": 3}, "recorder": {"ref": 3}, "anchor": {"ref": 3}, "list": [{"ref": 1}, null],
      "speed": 2.5, "count": 7, "flag": true, "text": "hi", "offset": [1, 2, 3],
      "curve": [[0, 0, 1, 1], [1, 1, 1, 1]]}}]},
    {"name": "R", "id": 3, "position": [5, 0, 0], "rotation": [0, 90, 0],
     "components": [{"type": "Recorder", "id": 4}]}]})");
  // H comes before R in the document yet refers to it, so references must be resolved after all
  // the objects exist.
  auto* h = engine.find("H")->getComponent<Holder>();
  SceneObject* r = engine.find("R");
  EXPECT_EQ(h->target.get(), r);
  // Target, recorder and anchor all hold id 3, the object R. The type of the field decides what is
  // stored: the object itself, its Recorder or its transform.
  EXPECT_EQ(h->recorder.get(), r->getComponent<Recorder>());
  EXPECT_EQ(h->anchor.get(), &r->transform());
  ASSERT_EQ(h->list.size(), 2u);
  EXPECT_EQ(h->list[0].get(), engine.find("H"));
  EXPECT_FALSE(h->list[1]);
  EXPECT_FLOAT_EQ(h->speed, 2.5f);
  EXPECT_EQ(h->count, 7);
  EXPECT_TRUE(h->flag);
  EXPECT_EQ(h->text, "hi");
  EXPECT_EQ(h->offset, Vec3(1, 2, 3));
  // Both keys have slope 1 and join (0, 0) to (1, 1), so the curve is a straight line and gives
  // 0.5 at 0.5.
  EXPECT_FLOAT_EQ(h->curve.evaluate(0.5f), 0.5f);
  // A rotation of 90 degrees about y turns the forward direction to +x; the tolerance allows for
  // rounding in the conversion.
  EXPECT_NEAR(r->transform().forward().x, 1.0f, 1e-6f);
}

struct Malformed {
  const char* name;
  const char* document;
  const char* expected;  // part of the message
};

TEST_F(Content, MalformedDocumentsGiveClearErrors) {
  const Malformed cases[] = {
      {"not an object list", R"({"things": []})", "\"objects\" array"},
      {"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "object 'A': unknown component type 'Nope'"},
      {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"sped": 1}}]}]})",
       "field 'sped'"},
      {"wrong type", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Holder", "fields": {"speed": "fast"}}]}]}]})",
       "object 'A/B', component 'Holder': field 'speed': expected a number"},
      {"dangling reference", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"target": {"ref": 42}}}]}]})",
       "dangling reference"},
      {"reference of the wrong kind", R"({"objects": [{"name": "A", "id": 1, "components": [{"type": "Holder", "fields": {"recorder": {"ref": 1}}}]}]})",
       "not of the expected kind"},
      {"duplicate id", R"({"objects": [{"name": "A", "id": 1}, {"name": "B", "id": 1}]})", "used twice"},
      {"unknown operation", R"({"objects": [{"name": "A", "id": 1, "components": [{"type": "Holder", "fields": {"onFire": [{"target": {"ref": 1}, "component": "Holder", "op": "Nope"}]}}]}]})",
       "no operation 'Nope'"},
      {"bad layer", R"({"objects": [{"name": "A", "layer": 40}]})", "layer"},
      {"missing template", R"({"objects": [{"name": "A", "template": "templates/none.json"}]})", "none.json"},
      {"path out of content", R"({"objects": [{"name": "A", "template": "../../etc/passwd"}]})", "leaves the content folder"},
      {"bad position", R"({"objects": [{"name": "A", "position": [1, 2]}]})", "position"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(engine.loadSceneDocument(json::parse(c.document), "bad.json", error)) << c.name;
    // Every message must name the document as well as the fault, and the name is simply the one
    // passed to the load call.
    EXPECT_NE(error.find("bad.json"), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
  }
}

TEST_F(Content, MalformedJsonFileNamesTheFile) {
  auto dir = std::filesystem::temp_directory_path() / "train-content-test";
  std::filesystem::create_directories(dir / "scenes");
  // The text stops in the middle of an object, so it fails in the JSON parser, before any rule
  // about scenes can apply.
  std::ofstream(dir / "scenes/broken.json") << "{ \"objects\": [ {\"name\": ";
  AssetDatabase::get().setContentDir(dir.string());
  std::string error;
  EXPECT_FALSE(engine.loadSceneFile("scenes/broken.json", error));
  EXPECT_NE(error.find("scenes/broken.json"), std::string::npos) << error;
  EXPECT_NE(error.find("malformed JSON"), std::string::npos) << error;
}

TEST_F(Content, CopiesRemapReferencesInsideTheTreeOnly) {
  load(R"({"objects": [
    {"name": "Outside", "id": 9},
    {"name": "T", "id": 1, "components": [{"type": "Holder", "fields": {
       "target": {"ref": 2}, "recorder": {"ref": 3}, "list": [{"ref": 9}, {"ref": 1}],
       "onFire": [{"target": {"ref": 2}, "op": "Ping"}]}}],
     "children": [{"name": "Kid", "id": 2, "components": [{"type": "Recorder", "id": 3}, {"type": "Holder"}]}]}]})");
  SceneObject* original = engine.find("T");
  // The pose places the copy at x = 10, which also shows that it does not just take over the
  // original's position.
  SceneObject* copy = engine.instantiate(*original, Pose{{10, 0, 0}, math::kIdentity});
  auto* h = copy->getComponent<Holder>();
  SceneObject* kid = copy->findChild("Kid");
  EXPECT_EQ(h->target.get(), kid);
  EXPECT_EQ(h->recorder.get(), kid->getComponent<Recorder>());
  // Id 9 is not part of the copied tree, so the copy goes on pointing at the same outside object,
  // while references to ids 1, 2 and 3 now lead to the copy's own parts.
  EXPECT_EQ(h->list[0].get(), engine.find("Outside"));
  EXPECT_EQ(h->list[1].get(), copy);
  EXPECT_EQ(copy->transform().position(), Vec3(10, 0, 0));
  EXPECT_NE(copy->instanceId(), original->instanceId());
  // Targets of stored calls must be remapped too: firing the copy's event reaches the copied Kid
  // and leaves the original's count at 0.
  h->onFire.fire();
  EXPECT_EQ(kid->getComponent<Holder>()->calls, 1);
  EXPECT_EQ(original->findChild("Kid")->getComponent<Holder>()->calls, 0);
}

TEST_F(Content, EventListsPassEachArgumentKind) {
  load(R"({"objects": [{"name": "A", "id": 1, "components": [{"type": "Holder", "fields": {"onFire": [
     {"target": {"ref": 1}, "op": "Ping"},
     {"target": {"ref": 1}, "op": "TakeInt", "arg": 4},
     {"target": {"ref": 1}, "op": "TakeFloat", "arg": 0.25},
     {"target": {"ref": 1}, "op": "TakeBool", "arg": true},
     {"target": {"ref": 1}, "op": "TakeString", "arg": "go"},
     {"target": {"ref": 1}, "op": "TakeObject", "arg": {"ref": 1}}]}}]}]})");
  auto* h = engine.find("A")->getComponent<Holder>();
  int listened = 0;
  // Listeners added in code run beside the calls stored in the document, not in place of them.
  h->onFire.addListener([&] { ++listened; });
  h->onFire.fire();
  // Six operations run, but only Ping raises this count; the others each leave their argument in a
  // field of their own.
  EXPECT_EQ(h->calls, 1);
  EXPECT_EQ(h->lastInt, 4);
  EXPECT_FLOAT_EQ(h->lastFloat, 0.25f);
  EXPECT_TRUE(h->lastBool);
  EXPECT_EQ(h->lastString, "go");
  EXPECT_EQ(h->lastObject, engine.find("A"));
  EXPECT_EQ(listened, 1);
}

TEST_F(Content, EventListWithValuePassesItToDynamicCalls) {
  SceneObject* o = engine.createObject("A");
  auto* h = o->addComponent<Holder>();
  EventListOf<float> changed;
  // The final true makes the call dynamic: the stored argument 1.0 is ignored and the fired value
  // 0.75 is passed on.
  changed.calls().push_back({Ref<SceneObject>(o), "", "TakeFloat", Arg(1.0f), true});
  float heard = 0;
  changed.addListener([&](float v) { heard = v; });
  changed.fire(0.75f);
  EXPECT_FLOAT_EQ(h->lastFloat, 0.75f);
  EXPECT_FLOAT_EQ(heard, 0.75f);
}

TEST_F(Content, EventListsShowAndHideObjects) {
  load(R"({"objects": [{"name": "Marker", "id": 1, "active": false},
     {"name": "A", "components": [{"type": "Holder", "fields": {"onFire": [
       {"target": {"ref": 1}, "component": "SceneObject", "op": "SetActive", "arg": true}]}}]}]})");
  SceneObject* marker = nullptr;
  // The marker starts inactive and find() skips inactive objects, so it is looked up among the
  // scene's roots.
  for (auto& r : engine.scene().roots())
    if (r->name() == "Marker") marker = r.get();
  ASSERT_NE(marker, nullptr);
  engine.find("A")->getComponent<Holder>()->onFire.fire();
  EXPECT_TRUE(marker->activeSelf());
  // An object has no other operation of its own.
  auto bad = loadObjects(json::parse(R"({"objects": [{"name": "A", "id": 1, "components": [{"type": "Holder", "fields":
     {"onFire": [{"target": {"ref": 1}, "component": "SceneObject", "op": "Destroy"}]}}]}]})"), "bad.json");
  EXPECT_NE(bad.error.find("SetActive"), std::string::npos) << bad.error;
}

TEST_F(Content, CallsToMissingTargetsWarnAndGoOn) {
  SceneObject* o = engine.createObject("A");
  auto* h = o->addComponent<Holder>();
  EventList e;
  // The first call has no target and the second names an operation that does not exist. Each costs
  // one warning, and the third must still run.
  e.calls().push_back({Ref<SceneObject>(), "", "Ping", {}, false});
  e.calls().push_back({Ref<SceneObject>(o), "", "Missing", {}, false});
  e.calls().push_back({Ref<SceneObject>(o), "", "Ping", {}, false});
  log::Capture cap;
  e.fire();
  EXPECT_EQ(cap.count(log::Level::Warning), 2);
  EXPECT_EQ(h->calls, 1);
}

TEST_F(Content, WriterIsStableAndRoundTrips) {
  const char* doc = R"({"objects": [
    {"name": "H", "id": 5, "tag": "Train", "layer": 3, "position": [1, 2, 3],
     "components": [{"type": "Holder", "id": 6, "fields": {"target": {"ref": 7}, "speed": 0.1}}],
     "children": [{"name": "K", "id": 7, "active": false}]}]})";
  load(doc);
  std::vector<const SceneObject*> roots;
  for (auto& r : engine.scene().roots()) roots.push_back(r.get());
  // The text is compared as a whole below, so the order of keys and the form of numbers must be
  // the same on each write.
  std::string first = writeDocument(roots);
  // As a float, 0.1 is slightly off the decimal value; it must still be written in its short form,
  // with no padding zeros or rounding digits.
  EXPECT_NE(first.find("0.1"), std::string::npos);
  EXPECT_EQ(first.find("0.100000"), std::string::npos);
  std::string error;
  ASSERT_TRUE(engine.loadSceneDocument(json::parse(first), "again.json", error)) << error;
  // Loading replaced the scene, so the collected pointers refer to objects of the old one and must
  // be gathered again.
  roots.clear();
  for (auto& r : engine.scene().roots()) roots.push_back(r.get());
  EXPECT_EQ(writeDocument(roots), first);
  SceneObject* h = engine.scene().roots()[0].get();
  EXPECT_EQ(h->tag(), "Train");
  EXPECT_EQ(h->layer(), 3);
  EXPECT_EQ(h->getComponent<Holder>()->target.get(), h->findChild("K"));
}

TEST(FloatCurveTest, EvaluatesHermiteAndClamps) {
  // A curve without keys gives 0 at any time asked.
  EXPECT_EQ(FloatCurve().evaluate(3), 0.0f);
  // Each key is a time, a value and two slopes: value 1 at time 0, value 3 at time 2, both flat.
  // Outside the keys the nearest end value holds.
  FloatCurve c({{0, 1, 0, 0}, {2, 3, 0, 0}});
  EXPECT_FLOAT_EQ(c.evaluate(-1), 1);
  EXPECT_FLOAT_EQ(c.evaluate(5), 3);
  EXPECT_FLOAT_EQ(c.evaluate(1), 2);  // flat tangents: symmetric ease
  // Time 0.5 is a quarter of the way from 0 to 2. The ease 3t² - 2t³ gives 0.1875 - 0.03125 =
  // 0.15625 there, and 1 + 2 * 0.15625 = 1.3125.
  EXPECT_NEAR(c.evaluate(0.5f), 1 + 2 * (3 * 0.0625f - 2 * 0.015625f), 1e-5f);
  FloatCurve l = FloatCurve::linear(0, 0, 10, 5);
  // The line from (0, 0) to (10, 5) rises by 0.5 per unit, so it gives 2 at 4.
  EXPECT_NEAR(l.evaluate(4), 2, 1e-5f);
}

TEST(RandomTest, IntegerRangeExcludesTheTopAndAnswersAWhenEmpty) {
  Random::seed(7);
  for (int i = 0; i < 1000; ++i) {
    int v = Random::range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
  }
  // With an empty or reversed range there is nothing to choose from, so the first argument comes
  // back.
  EXPECT_EQ(Random::range(5, 5), 5);
  EXPECT_EQ(Random::range(5, 2), 5);
  // Seeding with the same number again must repeat the sequence, so both first draws are equal.
  Random::seed(7);
  int a = Random::range(0, 1000);
  Random::seed(7);
  EXPECT_EQ(Random::range(0, 1000), a);
  for (int i = 0; i < 1000; ++i) {
    float f = Random::range(1.0f, 2.0f);
    ASSERT_GE(f, 1.0f);
    // Unlike the integer range, the float range may return its upper end, hence LE here and LT
    // above.
    ASSERT_LE(f, 2.0f);
  }
}

}  // namespace
