// Loads in steps (the browser's way, so the page keeps drawing) against loads at once: the same
// document, the same messages, the same call points in the same order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "TestComponents.h"
#include "platform/core/JsonText.h"

using namespace platform;
using json = nlohmann::json;

namespace {

// Wraps the given number of empty arrays in five levels: the document, the objects list, an
// object, its children list and a child. nested(2) puts [[]] in v.
std::string nested(int arrays) {
  return R"({"objects": [{"children": [{"v": )" + std::string(arrays, '[') + std::string(arrays, ']') + "}]}]}";
}

// Objects each the only child of the one above, `levels` deep.
std::string chain(int levels) {
  // Both strings grow together, so every opened object gets its closing bracket and brace.
  // chain(2) holds L0, in it L1, and in that an empty object.
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    open += R"({"name": "L)" + std::to_string(i) + R"(", "children": [)";
    close += "]}";
  }
  return R"({"objects": [)" + open + "{}" + close + "]}";
}

struct Text {
  const char* name;
  std::string text;
  bool splits;  // the document must come in several pieces
};

TEST(JsonPieces, GiveWhatAWholeParseGives) {
  // Objects, the document, "objects" (5 levels down to a child's members), then the arrays.
  const int inside = kMaxJsonDepth - 5;
  const Text cases[] = {
      {"nested scene", R"({"objects": [{"name": "A", "children": [{"name": "B", "children": [{"name": "C"}]},
        {"name": "D"}]}, {"name": "E"}], "after": 1})", true},
      {"brackets and quotes in strings", R"({"objects": [{"name": "a]}\"{[\\", "children": [{"name": "\"]"}]}]})", true},
      {"escaped duplicate key after", R"({"objects": [{"children": [{"n": 1}], "childr\u0065n": [2]}]})", true},
      {"escaped duplicate key before", R"({"objects": [{"childr\u0065n": [2], "children": [{"n": 1}]}]})", true},
      {"duplicate key", R"({"objects": [{"children": [1], "children": [{"n": 2}]}]})", true},
      {"children not an array", R"({"objects": [{"children": {"a": [1]}}]})", true},
      {"elements of every kind", R"({"objects": [1, "x]", null, true, -2.5e3, [{"children": []}], {}]})", true},
      {"empty arrays", R"({"objects": [{"children": [ ]}, {"children": []}]})", true},
      {"white space", "\n { \"objects\" :\t[ {\"children\" : [ { } , { } ] } ] } \r\n", true},
      {"nothing to split", R"({"things": [{"children": [1]}]})", false},
      {"top level not an object", R"([{"objects": []}])", false},
      {"byte order mark", "\xEF\xBB\xBF{\"objects\": [{}]}", false},
      {"deepest allowed", nested(inside), true},
      {"a chain deeper than the levels split", chain(20), true},
      {"too deep", nested(inside + 1), true},
      {"text after the document", R"({"objects": []} x)", false},
      {"missing comma between pieces", R"({"objects": [{"a": 1} {"b": 2}]})", false},
      {"unterminated string", R"({"objects": [{"name": "abc}]})", false},
      {"number out of range", R"({"objects": [{"children": [{"v": 1e999}]}]})", true},
      {"bad escape", R"({"objects": [{"name": "\x"}]})", true},
      {"control character", "{\"objects\": [{\"name\": \"a\x01\"}]}", true},
      {"empty", "", false},
  };
  for (const Text& c : cases) {
    SCOPED_TRACE(c.name);
    json whole;
    std::string wholeError;
    const bool wholeOk = detail::parseJsonText(c.text, whole, wholeError);
    detail::JsonPieces pieces(c.text, 0);
    // A false here leaves the number of pieces open; only rows marked true are checked.
    if (c.splits) {
      EXPECT_GT(pieces.pieceCount(), 1u);
    }
    // The limit turns a parse that does not finish into a failed test instead of a hang.
    int steps = 0;
    while (!pieces.step()) ASSERT_LT(++steps, 1000);
    EXPECT_EQ(pieces.ok(), wholeOk);
    EXPECT_EQ(pieces.error(), wholeError);
    EXPECT_FLOAT_EQ(pieces.progress(), 1.0f);
    if (wholeOk) {
      EXPECT_EQ(pieces.take(), whole);
    }
  }
}

TEST(JsonPieces, NameWhereAWholeParseFails) {
  json doc;
  std::string error;
  // 1e999 is beyond the range of a double. The message must lead to the member through the indexes
  // of the arrays around it.
  ASSERT_FALSE(detail::parseJsonText(R"({"objects": [{"children": [{"v": 1e999}]}]})", doc, error));
  EXPECT_NE(error.find("in 'objects[0].children[0].v'"), std::string::npos) << error;
  // The five levels around the arrays make this one level more than allowed.
  ASSERT_FALSE(detail::parseJsonText(nested(kMaxJsonDepth - 4), doc, error));
  EXPECT_NE(error.find("content nests deeper than 512 levels"), std::string::npos) << error;
}

// A content folder of its own with two scenes: a good one and one cut short.
struct SceneLoads : ::testing::Test {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("train-scene-load-" + std::to_string(::getpid()));
  Engine engine;
  std::string error;

  void SetUp() override {
    std::filesystem::create_directories(dir / "scenes");
    // The order in this index gives the scene numbers: good.json is 0 and broken.json is 1.
    std::ofstream(dir / "scenes/index.json") << R"(["good.json", "broken.json"])";
    // Labels tell which component made an entry. b2 is disabled and Off is inactive with a child
    // below it, so the order of call points is compared for these cases too.
    std::ofstream(dir / "scenes/good.json") << R"({"objects": [
      {"name": "A", "components": [{"type": "Recorder", "fields": {"label": "a"}}], "children": [
        {"name": "B", "components": [{"type": "Recorder", "fields": {"label": "b1"}},
                                     {"type": "Recorder", "enabled": false, "fields": {"label": "b2"}}]},
        {"name": "Off", "active": false, "components": [{"type": "Recorder", "fields": {"label": "off"}}],
         "children": [{"name": "Below", "components": [{"type": "Recorder", "fields": {"label": "below"}}]}]}]},
      {"name": "C", "components": [{"type": "Recorder", "fields": {"label": "c"}}]}]})";
    std::ofstream(dir / "scenes/broken.json") << R"({"objects": [{"name": "X", "components": [{"type": "Recorder"})";
    AssetDatabase::get().setContentDir(dir.string());
    // The journal is shared by the whole process, so entries from earlier tests are dropped.
    journal().clear();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Continues the load begun in the smallest steps there are; the number of steps.
  int stepThrough() {
    // The last call, which returns true, is not counted. A failed load ends the loop too, with the
    // reason in error.
    int steps = 0;
    while (!engine.continueSceneLoad(0, error)) ++steps;
    return steps;
  }
};

TEST_F(SceneLoads, InStepsCallTheSameCallPointsInTheSameOrder) {
  ASSERT_TRUE(engine.loadSceneNow(0, error)) << error;
  // A copy, because the journal is cleared before the second load.
  const std::vector<std::string> atOnce = journal();
  // An empty scene takes the first one away, so the second load starts without old objects. The
  // call points of that removal are cleared with the journal.
  engine.loadSceneDocument(json{{"objects", json::array()}}, "empty", error);
  journal().clear();

  ASSERT_TRUE(engine.beginSceneLoad(0, error)) << error;
  EXPECT_TRUE(engine.sceneLoading());
  // More than five steps shows that the work was really divided.
  EXPECT_GT(stepThrough(), 5);
  EXPECT_TRUE(error.empty()) << error;
  EXPECT_FALSE(engine.sceneLoading());
  EXPECT_EQ(journal(), atOnce);
  EXPECT_EQ(engine.activeSceneIndex(), 0);
  ASSERT_TRUE(engine.find("A/B"));
}

TEST_F(SceneLoads, AFailedLoadInStepsKeepsTheOldSceneAndSaysWhatALoadAtOnceSays) {
  std::string atOnce;
  ASSERT_TRUE(engine.loadSceneNow(0, error)) << error;
  EXPECT_FALSE(engine.loadSceneNow(1, atOnce));
  journal().clear();
  // Beginning succeeds although the document is broken, because the failure only comes up in the
  // later steps.
  ASSERT_TRUE(engine.beginSceneLoad(1, error)) << error;
  stepThrough();
  EXPECT_FALSE(engine.sceneLoading());
  EXPECT_EQ(error, atOnce);
  EXPECT_NE(error.find("scenes/broken.json"), std::string::npos) << error;
  EXPECT_TRUE(engine.find("A"));
  EXPECT_EQ(engine.activeSceneIndex(), 0);
  EXPECT_TRUE(journal().empty());  // nothing of the old scene was disabled or destroyed

  EXPECT_FALSE(engine.beginSceneLoad(7, error));
  EXPECT_NE(error.find("there is no scene 7"), std::string::npos) << error;
}

TEST_F(SceneLoads, AFrameFinishesALoadInStepsBeforeItRuns) {
  engine.setSceneLoadsInSteps(true);
  ASSERT_TRUE(engine.beginSceneLoad(0, error)) << error;
  // One small step leaves the load unfinished, so the frame has the rest to do.
  engine.continueSceneLoad(0, error);
  engine.frame(1.0f / 60.0f);
  EXPECT_FALSE(engine.sceneLoading());
  ASSERT_GE(journal().size(), 2u);
  EXPECT_EQ(journal().front(), "a.create");
  // c.frame shows that the new scene took part in the same frame that finished its load.
  EXPECT_NE(std::find(journal().begin(), journal().end(), "c.frame"), journal().end());

  // With steps on, loadScene's change begins at the end of the frame and waits for the loop.
  engine.loadScene(0);
  engine.frame(1.0f / 60.0f);
  EXPECT_TRUE(engine.sceneLoading());
  stepThrough();
  EXPECT_TRUE(error.empty()) << error;
  EXPECT_TRUE(engine.find("C"));
}

}  // namespace
