// Mission steps and the mission manager: the order of a step's items, steps advanced from inside
// a step, late actions, tasks copied from templates, the panels and the bad lookups.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/DescriptionUIText.h"
#include "game/Task.h"
#include "game/TaskActions.h"
#include "game/TaskManager.h"
#include "game/TaskVoiceOver.h"
#include "track/DemoUI_v3.h"
#include "train/TrainController_v3.h"

using namespace platform;
using Varnock::RailroadSystem::TrainController_v3;

// Writes what the scene looks like at each call: the label, the brain's blend, the driven
// locomotive and the subtitle line.
class StepProbe : public Component {
 public:
  // Shared by all probes and filled in call order. The lists are static, so a test reads them
  // without holding a probe, and they outlive a scene, which is why the scene's constructor clears
  // them.
  static inline std::vector<std::string> seen;
  static inline std::vector<std::string> states;
  Ref<vcam::CameraBrain> brain;
  Ref<DemoUI_v3> panel;
  Ref<ui::Text> subtitle;
  // Adds one entry to each list, so entry i of both belongs to the same call. The blend is written
  // in whole tenths of a second, cut off by the int cast: 0.7 s becomes "blend=7". A reference
  // that is not set leaves its part out, but a panel without a train still writes "loco=none".
  void Mark(const std::string& label) {
    seen.push_back(label);
    std::string s = label;
    if (brain) s += " blend=" + std::to_string(int(brain->defaultBlend.duration * 10));
    if (panel) s += std::string(" loco=") + (panel->train ? panel->train->name() : "none");
    if (subtitle) s += " sub=" + subtitle->text();
    states.push_back(s);
  }
  // The persistent calls built below find this method by the string "Mark", so the two spellings
  // must stay the same.
  static void describe(TypeBuilder<StepProbe>& t) { t.op("Mark", &StepProbe::Mark); }
};
PLATFORM_REGISTER(StepProbe);

namespace {

using Seen = std::vector<std::string>;

// Kept apart from the gtest fixture so that a test can also build scenes of its own, as the table
// of bad indices does for each case.
struct MissionScene {
  // The process id keeps test programs running side by side apart. Two scenes within one process
  // share the file.
  std::filesystem::path file = std::filesystem::temp_directory_path() /
                               ("mission_prefs_" + std::to_string(::getpid()) + ".json");
  Engine engine;
  TaskManager* manager = nullptr;
  TaskActions* actions = nullptr;
  DemoUI_v3* panel = nullptr;
  vcam::CameraBrain* brain = nullptr;
  ui::Text* subtitle = nullptr;
  StepProbe* probe = nullptr;
  SceneObject* finish = nullptr;
  SceneObject* failure = nullptr;
  SceneObject* controls = nullptr;
  SceneObject* failureButton = nullptr;
  DescriptionUIText* failureText = nullptr;

  // Wires the manager by hand and runs no frame. A test can therefore still change fields and
  // preferences before the manager's first frame acts on them.
  MissionScene() {
    log::setEcho(false);
    // Removed before the preferences are opened, so that a mode or task number stored by an
    // earlier scene is not read back.
    std::filesystem::remove(file);
    Prefs::open(file.string());
    StepProbe::seen.clear();
    StepProbe::states.clear();
    manager = engine.createObject("Task manager")->addComponent<TaskManager>();
    panel = engine.createObject("Panel")->addComponent<DemoUI_v3>();
    brain = engine.createObject("Camera")->addComponent<vcam::CameraBrain>();
    subtitle = engine.createObject("Subtitle")->addComponent<ui::Text>();
    probe = engine.createObject("Probe")->addComponent<StepProbe>();
    probe->brain.reset(brain);
    probe->panel.reset(panel);
    probe->subtitle.reset(subtitle);
    // The two panels start hidden and the controls and failure button start shown, so each change
    // a test looks for is a real change of state.
    finish = hidden("Finish panel");
    failure = hidden("Failure panel");
    controls = engine.createObject("Controls");
    failureButton = engine.createObject("Failure button");
    failureText = engine.createObject("Failure text")->addComponent<DescriptionUIText>();
    failureText->text.reset(engine.createObject("Failure label")->addComponent<ui::Text>());
    failureText->button.reset(failureButton);
    actions = engine.createObject("Service actions")->addComponent<TaskActions>();
    manager->camBrain.reset(brain);
    manager->ui_FinishPanel.reset(finish);
    manager->ui_FailurePanel.reset(failure);
    manager->ui_controll.reset(controls);
    manager->txtSubtitle.reset(subtitle);
    manager->txt_FailureMSG.reset(failureText);
    manager->taskActions.reset(actions);
  }
  ~MissionScene() {
    std::filesystem::remove(file);
    log::setEcho(true);
  }
  SceneObject* hidden(const char* name) {
    SceneObject* o = engine.createObject(name);
    o->setActive(false);
    return o;
  }
  // Leaves the target empty because a static function has no probe to point at; markCall fills it
  // in.
  static PersistentCall mark(const std::string& label) {
    return PersistentCall{Ref<SceneObject>(nullptr), "StepProbe", "Mark", Arg(label), false};
  }
  // The target is this scene's probe, even when the step holding the call belongs to another
  // engine.
  PersistentCall markCall(const std::string& label) const {
    PersistentCall c = mark(label);
    c.target.reset(&probe->sceneObject());
    return c;
  }
  static EventList calls(std::initializer_list<PersistentCall> list) {
    EventList e;
    for (const auto& c : list) e.calls().push_back(c);
    return e;
  }
  PersistentCall on(SceneObject* target, const char* component, const char* op, Arg arg = {}) const {
    return PersistentCall{Ref<SceneObject>(target), component, op, std::move(arg), false};
  }
  // Builds a step whose own list marks the label. An action id of -1 fires no indexed list, and
  // each late pair is a delay in seconds and the label it marks.
  TaskStep step(const std::string& label, int actionId = -1, std::vector<std::pair<float, std::string>> late = {}) {
    TaskStep s;
    s.actions = calls({markCall(label)});
    s.taskActionID = actionId;
    for (auto& [delay, l] : late) s.lateActions.push_back(LateAction{delay, calls({markCall(l)})});
    return s;
  }
  // The index of an action is the order of these calls: the first one added is taskActionID 0.
  void addAction(const std::string& label) { actions->actionEvents.push_back(calls({markCall(label)})); }
  // Hands the manager a ready task without going through a template or the stored mode. Nothing
  // runs until the test calls DoStep.
  Task* scenelessTask(std::vector<TaskStep> steps) {
    Task* t = engine.createObject("Task")->addComponent<Task>();
    t->steps = std::move(steps);
    manager->task.reset(t);
    return t;
  }
  // The small tolerance absorbs the rounding of the summed float. 0.5 s at 0.05 s is meant to be
  // 10 frames; a sum landing just under 0.5 would otherwise add an eleventh.
  void run(float seconds, float dt = 0.05f) {
    for (float t = 0; t < seconds - 1e-4f; t += dt) engine.frame(dt);
  }
};

struct Missions : MissionScene, ::testing::Test {};

TEST_F(Missions, AStepSetsTheBlendHandsOverTheLocoPlaysTheVoiceThenFiresItsListsInOrder) {
  addAction("indexed");
  TaskStep s = step("actions", 0, {{0.3f, "late"}});
  s.camBlend.duration = 0.7f;
  s.mainLoco.reset(engine.createObject("Shunter")->addComponent<TrainController_v3>());
  auto* voice = engine.createObject("Voice")->addComponent<TaskVoiceOver>();
  voice->subtitles = {{0.0f, "Hello"}};
  s.voiceOver.reset(voice);
  Task* t = scenelessTask({s});
  t->DoStep();
  // The first mark already sees the blend, the locomotive and the subtitle, so all three were set
  // before any list fired. The late action is absent because no frame has run yet.
  EXPECT_EQ(StepProbe::states, (Seen{"actions blend=7 loco=Shunter sub=Hello", "indexed blend=7 loco=Shunter sub=Hello"}));
  run(0.5f);
  EXPECT_EQ(StepProbe::seen, (Seen{"actions", "indexed", "late"}));
}

// The step's own lists call NextStep: the next step runs whole inside, and the rest of the outer
// step runs for the step that is current by then.
TEST_F(Missions, NextStepFromInsideAStepRunsTheRestForTheNewStep) {
  addAction("action 0");
  addAction("action 1");
  Task* t = scenelessTask({step("step 0", 0, {{0.2f, "late 0"}}), step("step 1", 1, {{0.2f, "late 1"}})});
  // Appended behind the mark of step 0, so "step 0" is written before the inner step starts.
  t->steps[0].actions.calls().push_back(on(&t->sceneObject(), "Task", "NextStep"));
  t->DoStep();
  EXPECT_EQ(t->currentStep, 1);
  // Step 0 marks itself and calls NextStep, which runs step 1 with its action 1. Back in the outer
  // call the current step is 1, so its action is looked up again: action 1 fires twice and action
  // 0 not at all.
  EXPECT_EQ(StepProbe::seen, (Seen{"step 0", "step 1", "action 1", "action 1"}));
  run(0.5f);
  // The late list is read from the current step too, so "late 1" is scheduled by both the inner
  // and the outer call.
  EXPECT_EQ(StepProbe::seen, (Seen{"step 0", "step 1", "action 1", "action 1", "late 1", "late 1"}));
}

TEST_F(Missions, ALateActionOfNoDelayFiresOnlyAfterTheStepHasStarted) {
  Task* t = scenelessTask({step("start", -1, {{0.0f, "late"}})});
  t->DoStep();
  // Even a delay of 0 is not fired inside DoStep; it needs a frame to pass.
  EXPECT_EQ(StepProbe::seen, (Seen{"start"}));
  engine.frame(0.02f);
  EXPECT_EQ(StepProbe::seen, (Seen{"start", "late"}));
}

TEST_F(Missions, LateActionsOutliveLaterStepsAndTheFinish) {
  Task* t = scenelessTask({step("a", -1, {{1.0f, "late a 1s"}, {2.0f, "late a 2s"}}), step("b"), step("c")});
  t->DoStep();
  run(0.5f);
  t->NextStep();
  t->TaskFinish();
  EXPECT_TRUE(finish->activeSelf());
  EXPECT_TRUE(controls->activeSelf());  // the finish panel leaves the controls alone
  // The clock is now at 1.1 s since step a began, past its first late action and short of the
  // second. Neither step b nor the finish has cancelled them.
  run(0.6f);
  EXPECT_EQ(StepProbe::seen, (Seen{"a", "b", "late a 1s"}));
  t->NextStep();
  // At 2.1 s the second late action of step a is due, after step c has marked itself.
  run(1.0f);
  EXPECT_EQ(StepProbe::seen, (Seen{"a", "b", "late a 1s", "c", "late a 2s"}));
}

// The manager copies the chosen service from its template: the copy starts at the step stored
// with it, its trains are placed, and its references lead into the copy.
TEST_F(Missions, AServiceCopiedFromItsTemplateStartsAtItsStoredStep) {
  // The hidden holder keeps the templates from running in the scene while they stay active
  // themselves, so a copy placed outside it can run.
  SceneObject* holder = hidden("Templates");
  SceneObject* root = engine.createObject("Service", holder);
  root->setActive(true);
  Task* tmpl = root->addComponent<Task>();
  SceneObject* loco = engine.createObject("Train", holder);
  loco->setActive(true);
  loco->transform().setPosition({5, 0, 7});
  engine.createObject("Loco", loco)->addComponent<TrainController_v3>();
  // The first entry is the main locomotive, which should reach the panel. The second is empty and
  // has to be passed over without harm.
  tmpl->spawns = {trainSpawn{Template(loco), true}, trainSpawn{}};
  auto* voice = engine.createObject("Voice", root)->addComponent<TaskVoiceOver>();
  voice->subtitles = {{0.0f, "Third step"}};
  TaskStep third = step("step 2");
  third.voiceOver.reset(voice);
  tmpl->steps = {step("step 0"), step("step 1"), third};
  tmpl->currentStep = 2;
  // Fills place 0 of the list, so that TASK-ID 1 has to pick the second entry and a wrong index
  // would be noticed.
  auto* other = engine.createObject("Other service")->addComponent<TaskActions>();
  actions->taskTemplate = Template(root);
  manager->spawnTask = true;
  manager->taskList = {Ref<TaskActions>(other), Ref<TaskActions>(actions)};
  // Emptied so that the manager has to choose the service from the list and the stored number.
  manager->taskActions.reset();
  Prefs::setString("GAME-MODE", "SERVICE");
  Prefs::setInt("TASK-ID", 1);

  engine.frame(0.02f);
  Task* copy = manager->task.get();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, tmpl);
  EXPECT_EQ(copy->sceneObject().parent(), nullptr);
  EXPECT_EQ(manager->taskActions.get(), actions);
  EXPECT_EQ(StepProbe::seen, (Seen{"step 2"}));
  EXPECT_EQ(subtitle->text(), "Third step");
  // The template's step pointed at the template's own Voice object; in the copy the same reference
  // must lead to the copied Voice.
  EXPECT_EQ(&copy->steps[2].voiceOver->sceneObject(), copy->sceneObject().findChild("Voice"));
  EXPECT_EQ(tmpl->currentStep, 2);
  ASSERT_TRUE(panel->train);
  EXPECT_NE(panel->train.get(), loco->findChild("Loco")->getComponent<TrainController_v3>());
  // The controller sits on "Loco" below "Train", so its parent is the copied train, and that
  // stands at the top of the scene instead of under the holder.
  EXPECT_EQ(panel->train->sceneObject().parent()->parent(), nullptr);
  EXPECT_EQ(panel->train->transform().position(), Vec3(5, 0, 7));
}

TEST_F(Missions, WithoutTheServiceModeNoTaskStarts) {
  // The empty string stands for no stored mode and has to come first, since a mode stored in one
  // round stays for the next. The lower-case word shows that the comparison minds the case.
  for (const char* mode : {"", "FREEBUILD", "service"}) {
    Engine e;
    auto* m = e.createObject("Task manager")->addComponent<TaskManager>();
    auto* t = e.createObject("Task")->addComponent<Task>();
    t->steps = {step("ran")};
    m->task.reset(t);
    if (*mode) Prefs::setString("GAME-MODE", mode);
    e.frame(0.02f);
    EXPECT_TRUE(StepProbe::seen.empty()) << mode;
  }
}

TEST_F(Missions, ATooFastCouplingShowsTheFailurePanelInFreeBuild) {
  Prefs::setString("GAME-MODE", "FREEBUILD");
  engine.frame(0.02f);
  manager->TaskFailure("Coupling Too Fast");
  EXPECT_TRUE(failure->activeSelf());
  EXPECT_FALSE(controls->activeSelf());
  EXPECT_FALSE(failureButton->activeSelf());
  // The button is hidden when the failure opens and is back once this time has passed, with the
  // whole message in the label by then.
  run(3.0f);
  EXPECT_EQ(failureText->text->text(), "Coupling Too Fast");
  EXPECT_TRUE(failureButton->activeSelf());
}

// Lookups out of range: the error is logged and nothing after the lookup runs.
TEST_F(Missions, BadIndicesLogAnErrorAndStopTheOperation) {
  struct Case {
    const char* what;
    std::function<void(MissionScene&)> act;
    // The marks expected to remain, which show how far the operation got before the lookup failed.
    Seen seen;
  };
  const std::vector<Case> cases = {
      {"TASK-ID past the list",
       [](MissionScene& m) {
         m.manager->spawnTask = true;
         m.manager->taskList = {Ref<TaskActions>(m.actions)};
         Prefs::setString("GAME-MODE", "SERVICE");
         Prefs::setInt("TASK-ID", 1);
         m.engine.frame(0.02f);
       },
       {}},
      {"negative TASK-ID",
       [](MissionScene& m) {
         m.manager->spawnTask = true;
         m.manager->taskList = {Ref<TaskActions>(m.actions)};
         Prefs::setString("GAME-MODE", "SERVICE");
         Prefs::setInt("TASK-ID", -1);
         m.engine.frame(0.02f);
       },
       {}},
      {"taskActionID past the actions",
       [](MissionScene& m) {
         m.addAction("action 0");
         // Only action 0 exists, so id 1 is the first bad one. The step's own list has fired by
         // then, but the late action is not scheduled; the run below would show it.
         m.scenelessTask({m.step("step", 1, {{0.0f, "late"}})})->DoStep();
         m.run(0.2f);
       },
       {"step"}},
      {"NextStep past the last step",
       [](MissionScene& m) {
         Task* t = m.scenelessTask({m.step("only")});
         t->DoStep();
         t->NextStep();
         // The step number moves on before the lookup fails and stays one past the end.
         EXPECT_EQ(t->currentStep, 1);
       },
       {"only"}},
      {"DoAction past the actions", [](MissionScene& m) { m.actions->DoAction(3); }, {}},
  };
  for (const Case& c : cases) {
    // A fresh scene for each case clears the marks and the stored preferences, so a TASK-ID from
    // the case before does not carry over.
    MissionScene m;
    log::Capture logs;
    c.act(m);
    EXPECT_EQ(StepProbe::seen, c.seen) << c.what;
    // Exactly one error: a second would mean that work went on after the failed lookup.
    EXPECT_EQ(logs.count(log::Level::Error), 1) << c.what;
    StepProbe::seen.clear();
  }
}

}  // namespace
