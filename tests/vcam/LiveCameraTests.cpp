/*
 * Pins which virtual camera the brain picks: the highest priority among the active ones, and on a
 * tie the one activated last. The tests change activity, priority or lifetime and then run a
 * frame, since the choice is made during an update. Cameras added without a priority get 10 and
 * therefore tie.
 */
#include "VcamFixture.h"

using namespace vcamtest;

namespace {

struct LiveCamera : VcamScene {};

TEST_F(LiveCamera, HighestPriorityAmongActiveOnesLatestActivatedOnATie) {
  struct Case {
    const char* what;
    std::vector<int> priorities;  // activated in this order
    // Index into priorities, and so into the cameras in the order they were added.
    int live;
  } cases[] = {
      {"higher priority wins though activated first", {20, 10}, 0},
      {"tie: the later one wins", {10, 10}, 1},
      {"tie among the highest only", {10, 30, 30, 20}, 2},
      {"negative priorities still count", {-5, -2}, 1},
  };
  for (const Case& c : cases) {
    std::vector<VirtualCamera*> cams;
    for (size_t i = 0; i < c.priorities.size(); ++i)
      cams.push_back(addCamera(std::string(c.what) + std::to_string(i), {float(i), 0, 0}, c.priorities[i]));
    engine.frame(0.02f);
    EXPECT_EQ(brain->liveCamera(), cams[c.live]) << c.what;
    // Removed at once, or the 20 of the first case would beat the two tens of the second.
    for (auto* cam : cams) engine.destroyImmediate(&cam->sceneObject());
  }
}

TEST_F(LiveCamera, ReactivatingMakesACameraTheLatest) {
  auto* a = addCamera("A", {1, 0, 0});
  auto* b = addCamera("B", {2, 0, 0});
  engine.frame(0.02f);
  EXPECT_EQ(brain->liveCamera(), b);
  // Off and on again between two frames is enough to count as a new activation.
  a->sceneObject().setActive(false);
  a->sceneObject().setActive(true);
  engine.frame(0.02f);
  EXPECT_EQ(brain->liveCamera(), a);
  // Disabling the component counts like deactivating its object.
  a->setEnabled(false);
  engine.frame(0.02f);
  EXPECT_EQ(brain->liveCamera(), b);
}

TEST_F(LiveCamera, InactiveCamerasAreNeverLiveWhateverTheirPriority) {
  auto* a = addCamera("A", {1, 0, 0}, 10);
  addCamera("B", {2, 0, 0}, 100, false);
  engine.frame(0.02f);
  EXPECT_EQ(brain->liveCamera(), a);
}

TEST_F(LiveCamera, PriorityChangedByCodeTakesEffectNextUpdate) {
  auto* a = addCamera("A", {1, 0, 0});
  auto* b = addCamera("B", {2, 0, 0});
  // With a cut the position shows the new camera in the same frame; a timed blend would still show
  // the old view.
  brain->setDefaultBlend({BlendStyle::Cut, 0, {}});
  engine.frame(0.02f);
  a->priority = 11;
  engine.frame(0.02f);
  EXPECT_EQ(brain->liveCamera(), a);
  expectNear(shown(), {1, 0, 0});
  (void)b;
}

TEST_F(LiveCamera, DestroyedLiveCameraHandsOver) {
  auto* a = addCamera("A", {1, 0, 0});
  auto* b = addCamera("B", {2, 0, 0});
  brain->setDefaultBlend({BlendStyle::Cut, 0, {}});
  engine.frame(0.02f);
  ASSERT_EQ(brain->liveCamera(), b);
  engine.destroy(&b->sceneObject());
  engine.frame(0.02f);  // gone at the end of this frame
  // The first update without B, in which the brain falls back to A.
  engine.frame(0.02f);
  EXPECT_EQ(brain->liveCamera(), a);
  expectNear(shown(), {1, 0, 0});
}

}  // namespace
