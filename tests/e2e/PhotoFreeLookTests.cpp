// Free build on a touch screen: the free-look rig moved by its joystick and turned by a drag, then
// a photo taken and saved into the test's own pictures folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "GameRun.h"
#include "cameras/CamController.h"
#include "cameras/FreeLookCam.h"
#include "platform/joystick/Joystick.h"
#include "platform/ui/Ui.h"
#include "platform/gallery/Gallery.h"
#include "platform/physics/PhysicsSystem.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

TEST(FreeLookAndPhoto, JoystickDragPhotoAndSave) {
  const fs::path pictures = fs::temp_directory_path() / ("e2e_pictures_" + std::to_string(::getpid()));
  fs::remove_all(pictures);
  gallery::setPicturesFolder(pictures.string());
  physics::PhysicsSystem physics;
  e2e::GameRun run(std::string(E2E_SCRIPTS) + "/free_look_photo.txt", 1, &physics);
  ASSERT_TRUE(run.ok()) << run.error;
  gallery::GallerySystem gallerySystem;
  run.engine.addSystem(&gallerySystem);
  log::Capture log;

  run.frames(60 * 2);
  auto* rig = run.engine.findObjectOfType<FreeLookCam>();
  ASSERT_TRUE(rig) << "the free-look rig is not live after the CAM button";
  ASSERT_TRUE(rig->virtualCam);
  const Vec3 before = rig->virtualCam->transform().position();
  const float yawBefore = rig->virtualCam->transform().localEulerAngles().y;
  run.frames(60 * 4);
  const Vec3 moved = rig->virtualCam->transform().position();
  // Pushed up and to the right for about 2.3 s at 8 m/s: well over ten metres, level.
  EXPECT_GT(glm::length(moved - before), 10.0f);
  EXPECT_NEAR(moved.y, before.y, 0.01f);
  run.frames(60 * 3);
  const float yawAfter = rig->virtualCam->transform().localEulerAngles().y;
  // A drag of 260 pixels at 0.0025 × 55°: about 36 degrees.
  EXPECT_NEAR(std::fmod(yawAfter - yawBefore + 360.0f, 360.0f), 35.75f, 4.0f);
  run.frames(60 * 4);
  gallerySystem.flush();
  run.engine.removeSystem(&gallerySystem);

  EXPECT_TRUE(log.contains("Permission result: Granted"));
  EXPECT_TRUE(log.contains("Media save result: True"));
  int pngs = 0;
  if (fs::exists(pictures / "GalleryTest"))
    for (auto& e : fs::directory_iterator(pictures / "GalleryTest")) pngs += e.path().extension() == ".PNG";
  EXPECT_EQ(pngs, 1);
  EXPECT_EQ(log.count(log::Level::Error), 0);
  gallery::setPicturesFolder("");
  fs::remove_all(pictures);
}

// The driving screen with the free-look rig live, at both phone sizes: its joystick and buttons
// clear of the panel's own controls and of each other, and on the screen.
TEST(FreeLookAndPhoto, TheFreeLookControlsKeepClearOfThePanel) {
  for (Vec2 size : {Vec2{1280, 720}, Vec2{2400, 1080}}) {
    physics::PhysicsSystem physics;
    e2e::GameRun run(std::string(E2E_SCRIPTS) + "/idle.txt", 1, &physics);
    ASSERT_TRUE(run.ok()) << run.error;
    run.setScreenSize(size);
    run.frames(2);
    auto* cams = run.engine.findObjectOfType<CamController>();
    ASSERT_TRUE(cams && !cams->cams.empty());
    cams->currentCam = static_cast<int>(cams->cams.size()) - 1;
    cams->SetCam();
    run.frames(2);
    ASSERT_TRUE(run.engine.findObjectOfType<FreeLookCam>()) << "the last rig is the free-look one";

    // What a finger presses: buttons, toggles, sliders, hold buttons, the joystick; not the
    // switch buttons, which follow the switches in the view, nor the area behind everything.
    std::vector<std::pair<std::string, ui::Rect>> controls;
    auto add = [&](Component* c) {
      for (SceneObject* o = &c->sceneObject(); o; o = o->parent())
        if (o->name() == "Switch Buttons") return;
      Vec2 k[4];
      c->getComponent<ui::RectTransform>()->worldCorners(k);
      const ui::Rect r{k[0], k[2] - k[0]};
      if (r.size.x >= size.x && r.size.y >= size.y) return;
      controls.push_back({c->sceneObject().name(), r});
    };
    for (auto* c : run.engine.findObjectsOfType<ui::Selectable>()) add(c);
    for (auto* c : run.engine.findObjectsOfType<ui::PressEvents>()) add(c);
    for (auto* c : run.engine.findObjectsOfType<joystick::Joystick>()) add(c);
    EXPECT_GT(controls.size(), 20u);
    for (size_t i = 0; i < controls.size(); ++i) {
      const auto& [name, r] = controls[i];
      EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max().x <= size.x && r.max().y <= size.y) << name << " at " << size.x;
      for (size_t j = i + 1; j < controls.size(); ++j) {
        const ui::Rect& o = controls[j].second;
        const bool apart = r.max().x <= o.min.x || o.max().x <= r.min.x || r.max().y <= o.min.y || o.max().y <= r.min.y;
        EXPECT_TRUE(apart) << name << " overlaps " << controls[j].first << " at " << size.x << " x " << size.y;
      }
    }
  }
}

}  // namespace
