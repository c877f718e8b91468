// Free build on a touch screen: the free-look rig moved by its joystick and turned by a drag, then
// a photo taken and saved into the test's own pictures folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "GameRun.h"
#include "cameras/FreeLookCam.h"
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

}  // namespace
