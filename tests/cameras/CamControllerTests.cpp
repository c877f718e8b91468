/*
 * Checks how a camera controller switches between rigs, points them at a locomotive or one of its
 * wagons, and closes or reopens their turning axes. The fixture builds a chase rig, an orbit rig
 * and a plain one, plus a two-wagon train, then assigns the train and calls SetTarget. The tests
 * step currentCam and currentWagon, where −1 means the locomotive, and read the outcome from the
 * rigs' active flags and targets. Where the resulting view matters, an engine frame must run first
 * so that the brain takes up the live rig. The last test loads the controller from JSON and calls
 * its operations by name.
 */
#include <gtest/gtest.h>

#include "cameras/CamController.h"
#include "cameras/CamView.h"
#include "platform/vcam/Vcam.h"
#include "train/TrainController_v3.h"
#include "train/Wagon_v3.h"

using namespace platform;
using Varnock::RailroadSystem::TrainController_v3;
using Varnock::RailroadSystem::Wagon_v3;

namespace {

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// A locomotive at the origin with its wagons behind it along −z, every 15 m.
TrainController_v3* makeTrain(Engine& engine, const std::string& name, Vec3 at, int wagons) {
  // The wagons are separate scene objects, not children of the locomotive, and the train knows
  // them only through its list. Index 0 is the nearest, so wagon 1 stands at z = −30 from the
  // locomotive.
  SceneObject* loco = engine.createObject(name);
  loco->transform().setPosition(at);
  auto* train = loco->addComponent<TrainController_v3>();
  for (int i = 0; i < wagons; ++i) {
    SceneObject* w = engine.createObject(name + " wagon " + std::to_string(i));
    w->transform().setPosition(at + Vec3(0, 0, -15.0f * (i + 1)));
    train->wagons.emplace_back(w->addComponent<Wagon_v3>());
  }
  return train;
}

struct Rigs : ::testing::Test {
  Engine engine;
  vcam::CameraBrain* brain = nullptr;
  CamController* cc = nullptr;
  TrainController_v3* train = nullptr;
  vcam::VirtualCamera* chase = nullptr;
  vcam::FreeLookCamera* orbit = nullptr;
  vcam::PointOfViewAim* pov = nullptr;
  SceneObject* still = nullptr;  // a rig without a virtual camera

  void SetUp() override {
    // Several tests provoke warnings and errors on purpose. The echo setting outlives the fixture,
    // so TearDown switches it back on.
    log::setEcho(false);
    Time::setTimeScale(1.0f);
    brain = engine.createObject("Main Camera")->addComponent<vcam::CameraBrain>();
    // A cut has no transition, so a single frame is enough to bring the brain to the new rig's
    // exact position.
    brain->setDefaultBlend({vcam::BlendStyle::Cut, 0, {}});
    train = makeTrain(engine, "Loco", {0, 0, 0}, 2);

    chase = engine.createObject("Chase")->addComponent<vcam::VirtualCamera>();
    chase->followOffset = {0, 3, -10};
    pov = chase->sceneObject().addComponent<vcam::PointOfViewAim>();
    pov->setEnabled(false);  // aimed by its look-at target here
    orbit = engine.createObject("Orbit")->addComponent<vcam::FreeLookCamera>();
    orbit->sceneObject().setActive(false);
    still = engine.createObject("Still");
    still->setActive(false);

    cc = engine.createObject("CamController")->addComponent<CamController>();
    // The order sets the camera numbers: 0 chase, 1 orbit, 2 still. Only the chase rig is active
    // at the start, matching camera 0.
    cc->cams = {&chase->sceneObject(), &orbit->sceneObject(), still};
    // These two lists, not cams, are what ActiveRotate works through.
    cc->freeLook = {orbit};
    cc->vcs = {chase};
    // What the driver panel does when it sets up a train.
    cc->train.reset(train);
    cc->SetTarget();
  }
  void TearDown() override { log::setEcho(true); }

  Transform* wagon(TrainController_v3* t, int i) { return &t->wagons[i]->transform(); }
  void expectTargets(Transform* target) {
    // Both rigs are checked whichever one is live, since retargeting has to reach inactive rigs
    // too.
    for (vcam::VirtualCameraBase* vc : std::initializer_list<vcam::VirtualCameraBase*>{chase, orbit}) {
      EXPECT_EQ(vc->follow.get(), target) << vc->sceneObject().name();
      EXPECT_EQ(vc->lookAt.get(), target) << vc->sceneObject().name();
    }
  }
  // Each entry is dereferenced, so this must not be called once a null rig has been added to cams.
  std::vector<bool> activeRigs() const {
    std::vector<bool> out;
    for (auto& r : cc->cams) out.push_back(r->activeSelf());
    return out;
  }
};

TEST_F(Rigs, SetTargetPointsEveryRigAtTheLocomotive) {
  expectTargets(&train->transform());
}

TEST_F(Rigs, CameraCycleWrapsBothWays) {
  // NextCam counts down and PreviousCam counts up. From camera 0 the steps run 2, 1, 0, 2 and then
  // 0, 1, 2, 0, which crosses the wrap in both directions.
  struct Case {
    bool next;
    int cam;
  } cases[] = {
      {true, 2}, {true, 1}, {true, 0}, {true, 2}, {false, 0}, {false, 1}, {false, 2}, {false, 0},
  };
  for (const Case& c : cases) {
    if (c.next) cc->NextCam();
    else cc->PreviousCam();
    EXPECT_EQ(cc->currentCam, c.cam);
    // Comparing the whole list proves that the chosen rig is active and the two others are not.
    std::vector<bool> want(3, false);
    want[c.cam] = true;
    EXPECT_EQ(activeRigs(), want) << "camera " << c.cam;
  }
  // From 0 again: PreviousCam selects 1.
  cc->currentCam = 0;
  cc->PreviousCam();
  EXPECT_EQ(cc->currentCam, 1);
}

TEST_F(Rigs, TheBrainShowsTheRigMadeLive) {
  engine.frame(0.02f);
  EXPECT_EQ(brain->liveCamera(), chase);
  cc->PreviousCam();  // the orbit rig
  engine.frame(0.02f);
  EXPECT_EQ(brain->liveCamera(), orbit);
  // Around the locomotive on the middle orbit, behind it along world z.
  expectNear(brain->transform().position(), {0, 2.5f, -7});
}

TEST_F(Rigs, WagonStepsRunAlongTheTrainBothWays) {
  // PreviousWagon moves toward the tail and NextWagon toward the front, with the locomotive as one
  // more stop in the ring: −1, 0, 1, −1 one way and −1, 1, 0, −1 the other.
  struct Case {
    bool next;
    int wagon;
  } cases[] = {{false, 0}, {false, 1}, {false, -1}, {true, 1}, {true, 0}, {true, -1}};
  for (const Case& c : cases) {
    if (c.next) cc->NextWagon();
    else cc->PreviousWagon();
    EXPECT_EQ(cc->currentWagon, c.wagon);
    expectTargets(c.wagon < 0 ? &train->transform() : wagon(train, c.wagon));
  }
}

TEST_F(Rigs, TheLiveRigMovesToTheWagon) {
  engine.frame(0.02f);
  expectNear(brain->transform().position(), {0, 3, -10});
  cc->PreviousWagon();
  cc->PreviousWagon();  // wagon 1, 30 m behind the locomotive
  engine.frame(0.02f);
  // The chase offset (0, 3, −10) is added to the wagon at z = −30. Looking from there at the wagon
  // gives the direction (0, −3, 10).
  expectNear(brain->transform().position(), {0, 3, -40});
  expectNear(brain->transform().forward(), math::normalized(Vec3{0, -3, 10}));
}

TEST_F(Rigs, WithoutWagonsBothStepsStayOnTheLocomotive) {
  // With an empty list the ring has a single stop, so a step in either direction lands on −1
  // again.
  train->wagons.clear();
  cc->PreviousWagon();
  EXPECT_EQ(cc->currentWagon, -1);
  cc->NextWagon();
  EXPECT_EQ(cc->currentWagon, -1);
  expectTargets(&train->transform());
}

TEST_F(Rigs, ANewTrainIsFollowedAtOnceOnTheSameWagonIndex) {
  cc->PreviousWagon();  // wagon 0 of the first train
  TrainController_v3* other = makeTrain(engine, "Other", {100, 0, 0}, 3);
  cc->train.reset(other);
  cc->SetTarget();
  // The index survives the change of train. Wagon 0 of the new one stands at (100, 0, −15), which
  // puts the chase camera at z = −25.
  EXPECT_EQ(cc->currentWagon, 0);
  expectTargets(wagon(other, 0));
  engine.frame(0.02f);
  expectNear(brain->transform().position(), {100, 3, -25});
}

TEST_F(Rigs, ShrunkenWagonListNeverIndexesPastItsEnd) {
  cc->currentWagon = 1;
  // One wagon is left, so index 1 now equals the list's size and SetTarget must drop it rather
  // than read past the end.
  train->wagons.pop_back();  // wagon 1 decoupled
  cc->SetTarget();
  EXPECT_EQ(cc->currentWagon, -1);  // back on the locomotive
  expectTargets(&train->transform());

  cc->currentWagon = 5;
  cc->NextWagon();  // from past the end: the last wagon
  EXPECT_EQ(cc->currentWagon, 0);
  expectTargets(wagon(train, 0));

  cc->currentWagon = 5;
  // Stepping toward the tail from past the end wraps to the locomotive, whereas NextWagon from the
  // same index stops at the last wagon.
  cc->PreviousWagon();
  EXPECT_EQ(cc->currentWagon, -1);
}

TEST_F(Rigs, RigsWithoutVirtualCameraOrTrainAreLeftAlone) {
  cc->cams.push_back(nullptr);
  cc->PreviousWagon();
  expectTargets(wagon(train, 0));
  // Without a train the step leaves the rigs' targets as they were instead of clearing them.
  cc->train.reset();
  cc->NextWagon();
  expectTargets(wagon(train, 0));  // no train: nothing to point at
}

TEST_F(Rigs, ActiveRotateClosesAndReopensEveryAxis) {
  // These speeds differ from the ones expected after reopening, which shows that
  // ActiveRotate(true) sets fixed values and does not restore earlier ones: 3 becomes 0 and then
  // 0.7.
  orbit->verticalAxis.maxSpeed = 3;
  orbit->horizontalAxis.maxSpeed = 450;
  pov->verticalAxis.maxSpeed = 17;
  cc->ActiveRotate(false);
  EXPECT_EQ(orbit->verticalAxis.maxSpeed, 0);
  EXPECT_EQ(orbit->horizontalAxis.maxSpeed, 0);
  EXPECT_EQ(pov->verticalAxis.maxSpeed, 0);
  EXPECT_EQ(pov->horizontalAxis.maxSpeed, 0);
  // Closed axes ignore the drag.
  orbit->horizontalAxis.inputName.clear();
  // The input is fed in by hand, with the axis's input name emptied. A whole second at full input
  // would turn the orbit if its top speed were not 0.
  orbit->horizontalAxis.inputValue = 1;
  orbit->updateCamera(1);
  EXPECT_EQ(orbit->horizontalAxis.value, 0);
  cc->ActiveRotate(true);
  EXPECT_EQ(orbit->verticalAxis.maxSpeed, 0.7f);
  EXPECT_EQ(orbit->horizontalAxis.maxSpeed, 100);
  EXPECT_EQ(pov->verticalAxis.maxSpeed, 200);
  EXPECT_EQ(pov->horizontalAxis.maxSpeed, 200);
}

TEST_F(Rigs, ActiveRotateSkipsBadEntriesWithAWarning) {
  log::Capture capture;
  auto* bare = engine.createObject("Bare")->addComponent<vcam::VirtualCamera>();
  cc->freeLook.push_back(nullptr);
  cc->vcs.push_back(bare);
  cc->ActiveRotate(true);
  // One warning is for the null free-look entry and one for the virtual camera that has no
  // PointOfViewAim. Neither stops the valid entries from being opened.
  EXPECT_EQ(capture.count(log::Level::Warning), 2);
  EXPECT_EQ(pov->horizontalAxis.maxSpeed, 200);
}

TEST_F(Rigs, NoRigsToSwitchLogsAnError) {
  log::Capture capture;
  cc->cams.clear();
  cc->NextCam();
  // With no cameras there is no index to wrap to, so the step reports an error instead of
  // selecting one.
  EXPECT_EQ(capture.count(log::Level::Error), 1);
}

TEST_F(Rigs, ControllerComesFromContentWithItsOperations) {
  std::string error;
  ASSERT_TRUE(engine.loadSceneDocument(json::parse(R"({"objects": [
    {"name": "A", "id": 1, "components": [{"type": "VirtualCamera"}]},
    {"name": "B", "id": 2, "active": false, "components": [{"type": "FreeLookCamera"}]},
    {"name": "Ctl", "components": [{"type": "CamController", "fields": {"cams": [{"ref": 1}, {"ref": 2}],
      "freeLook": [{"ref": 2}]}}, {"type": "CamView", "fields": {"cinOrbitView": {"ref": 2}, "cinFollowView": {"ref": 1}}}]}]})"),
                                       "test", error))
      << error;
  SceneObject* ctl = engine.find("Ctl");
  auto* loaded = ctl->getComponent<CamController>();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->currentWagon, -1);
  EXPECT_EQ(loaded->freeLook.size(), 1u);
  // The operation is looked up by its name on the component's type, so renaming the method breaks
  // content that refers to it. With two rigs, a step down from 0 wraps to 1.
  ASSERT_TRUE(loaded->type()->call(loaded, "NextCam", {}));
  EXPECT_EQ(loaded->currentCam, 1);
  EXPECT_TRUE(engine.find("B"));
  // The view switch: orbit on, follow off, and back.
  auto* view = ctl->getComponent<CamView>();
  // The flag picks one of two exclusive views: false activates the follow view and deactivates the
  // orbit view, and true does the reverse.
  ASSERT_TRUE(view->type()->call(view, "ActiveOrbitView", Arg{false}));
  EXPECT_TRUE(view->cinFollowView->activeSelf());
  EXPECT_FALSE(view->cinOrbitView->activeSelf());
  view->ActiveOrbitView(true);
  EXPECT_FALSE(view->cinFollowView->activeSelf());
  EXPECT_TRUE(view->cinOrbitView->activeSelf());
}

}  // namespace
