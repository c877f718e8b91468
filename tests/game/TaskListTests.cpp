// The service list and a service's stored settings, read from content as the lobby and the
// mission manager find them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/Task.h"
#include "game/TaskList.h"
#include "game/TaskVoiceOver.h"
#include "train/TrainController_v3.h"

using namespace platform;

namespace {

// Gives each test a folder for written content and an asset cache without entries from other
// tests.
struct TaskContent : ::testing::Test {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("task_list_" + std::to_string(::getpid()));
  Engine engine;
  TaskContent() {
    log::setEcho(false);
    std::filesystem::create_directories(dir);
    // Both tests that write a list use the name list.json in the same folder. Without the
    // clearing, the second could be given the list cached by the first.
    AssetDatabase::get().clearCache();
  }
  ~TaskContent() override {
    std::filesystem::remove_all(dir);
    AssetDatabase::get().clearCache();
    log::setEcho(true);
  }
  // The stream is a temporary that closes at the end of its statement, so the file is complete
  // before its path is returned.
  std::string write(const std::string& name, const json& doc) {
    std::ofstream((dir / name).string()) << doc.dump();
    return (dir / name).string();
  }
};

TEST_F(TaskContent, AServiceTemplateKeepsItsStepsAndReferencesIntoItself) {
  // The numbers in "ref" are the ids of objects in this same document. The steps and spawns name 3
  // and 5 before those children appear, so references have to be resolved after all objects are
  // made.
  const json service = {
      {"objects",
       {{{"name", "Service"},
         {"id", 1},
         {"components",
          {{{"type", "Task"},
            {"fields",
             {{"t_title", "Shunting"},
              {"t_description", "Two wagons"},
              {"currentStep", 1},
              {"spawns", {{{"obj", {{"ref", 3}}}, {"isMainLoco", true}}, {{"obj", nullptr}}}},
              {"steps",
               {{{"taskActionID", 2},
                 {"voiceOver", {{"ref", 5}}},
                 {"mainLoco", {{"ref", 3}}},
                 {"camBlend", {{"style", 2}, {"duration", 0.5}}},
                 {"actions", {{"calls", {{{"target", {{"ref", 1}}}, {"op", "NextStep"}}}}}},
                 {"lateActions", {{{"delay", 0}}, {{"delay", 4.5}}}}},
                json::object()}}}}}}},
         {"children",
          {{{"name", "Loco"}, {"id", 3}, {"components", {{{"type", "TrainController_v3"}}}}},
           {{"name", "Voice"},
            {"id", 5},
            {"components",
             {{{"type", "TaskVoiceOver"}, {"fields", {{"subtitles", {{{"time", 1.5}, {"text", "Grüß dich"}}}}}}}}}}}}}}}};
  const std::string file = write("service.json", service);
  // The same service is listed twice and has to count as two entries, not be merged into one.
  const std::string listFile = write("list.json", {{"type", "TaskList"}, {"fields", {{"tasks", {file, file}}}}});

  std::string error;
  auto list = AssetDatabase::get().load<TaskList>(listFile, error);
  ASSERT_TRUE(list) << error;
  ASSERT_EQ(list->count(), 2);
  Task* task = list->task(0);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->t_title, "Shunting");
  EXPECT_EQ(task->t_description, "Two wagons");
  EXPECT_EQ(task->currentStep, 1);
  ASSERT_EQ(task->spawns.size(), 2u);
  EXPECT_TRUE(task->spawns[0].isMainLoco);
  // The reference leads to the Loco inside the loaded service itself; the entry written as null
  // below stays empty.
  EXPECT_EQ(task->spawns[0].obj.get(), task->sceneObject().findChild("Loco"));
  EXPECT_FALSE(task->spawns[1].obj);
  ASSERT_EQ(task->steps.size(), 2u);
  const TaskStep& s = task->steps[0];
  EXPECT_EQ(s.taskActionID, 2);
  ASSERT_TRUE(s.voiceOver);
  EXPECT_EQ(&s.voiceOver->sceneObject(), task->sceneObject().findChild("Voice"));
  ASSERT_EQ(s.voiceOver->subtitles.size(), 1u);
  EXPECT_EQ(s.voiceOver->subtitles[0].text, "Grüß dich");
  EXPECT_FLOAT_EQ(s.voiceOver->subtitles[0].time, 1.5f);
  EXPECT_EQ(&s.mainLoco->sceneObject(), task->sceneObject().findChild("Loco"));
  // The document stores the style as the number 2, which must arrive as Linear.
  EXPECT_EQ(s.camBlend.style, vcam::BlendStyle::Linear);
  EXPECT_FLOAT_EQ(s.camBlend.duration, 0.5f);
  EXPECT_EQ(s.actions.calls().size(), 1u);
  ASSERT_EQ(s.lateActions.size(), 2u);
  EXPECT_FLOAT_EQ(s.lateActions[0].delay, 0.0f);
  EXPECT_FLOAT_EQ(s.lateActions[1].delay, 4.5f);
  // A step left empty has the constructed defaults.
  const TaskStep& d = task->steps[1];
  EXPECT_EQ(d.taskActionID, -1);
  EXPECT_FALSE(d.voiceOver);
  EXPECT_FALSE(d.mainLoco);
  EXPECT_TRUE(d.lateActions.empty());
  // With two entries, 2 is the first index past the end. Both it and -1 give null, so a caller has
  // to check the result.
  EXPECT_EQ(list->task(2), nullptr);
  EXPECT_EQ(list->task(-1), nullptr);
}

TEST_F(TaskContent, ABadFieldInAServiceNamesItsFile) {
  const std::string file =
      write("bad.json", {{"objects", {{{"name", "S"}, {"components", {{{"type", "Task"}, {"fields", {{"currentStep", "two"}}}}}}}}}});
  // The fault sits in the service, while the test loads only the list. The whole load must fail,
  // and the error has to carry the inner file's name and the field up through the list.
  const std::string listFile = write("list.json", {{"type", "TaskList"}, {"fields", {{"tasks", {file}}}}});
  std::string error;
  EXPECT_FALSE(AssetDatabase::get().load<TaskList>(listFile, error));
  EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
  EXPECT_NE(error.find("currentStep"), std::string::npos) << error;
}

// The game's own list: every service has a title, a description and at least one step.
TEST_F(TaskContent, TheGamesServicesAreListedWithTitlesAndSteps) {
  std::string error;
  // A relative path: the test has to be started from the folder that holds data.
  auto list = AssetDatabase::get().load<TaskList>("data/task_list.json", error);
  ASSERT_TRUE(list) << error;
  ASSERT_GE(list->count(), 3);
  for (int i = 0; i < list->count(); ++i) {
    Task* task = list->task(i);
    // An ASSERT, because the lines below read through the pointer; the index in the message tells
    // which service failed.
    ASSERT_NE(task, nullptr) << "service " << i;
    EXPECT_FALSE(task->t_title.empty()) << "service " << i;
    EXPECT_FALSE(task->t_description.empty()) << "service " << i;
    EXPECT_FALSE(task->steps.empty()) << "service " << i;
  }
}

}  // namespace
