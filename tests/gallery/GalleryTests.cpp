// The gallery saver: safe names, files only inside the album folder, no overwriting, no half
// files, permission states, callbacks on the main thread at the end of a frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Engine.h"
#include "platform/gallery/Gallery.h"
#include "platform/render/Image.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

// Saves small textures with SaveImageToGallery into a temporary pictures folder and reads the
// files back from disk. The registered GallerySystem delivers each result through a callback,
// either as frames run or from flush(); save() wraps the frame loop for most tests. The pictures
// folder and the permission are process-wide settings, so SetUp sets them and TearDown puts them
// back. The last test works without the fixture and steers the folder lookup through the
// environment and a config file.
class GalleryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs side by side out of each other's folder.
    root = fs::temp_directory_path() / ("gallery_test_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    gallery::setPicturesFolder(root.string());
    gallery::setPermission(gallery::Permission::Granted);
    engine.addSystem(&system);
    image.pixels.assign(4 * 4 * 4, 200);
  }
  void TearDown() override {
    // Pending saves are finished first, while the system is still registered and the folder still
    // exists.
    system.flush();
    engine.removeSystem(&system);
    gallery::setPermission(gallery::Permission::Granted);
    gallery::setPicturesFolder("");
    fs::remove_all(root);
  }
  struct Result {
    bool called = false, ok = false;
    std::string path;
  };
  // Saves and runs frames until the callback came (it must not come before a frame ends).
  Result save(const std::string& album, const std::string& file, gallery::Permission* state = nullptr) {
    Result r;
    auto p = gallery::SaveImageToGallery(image, album, file, [&r](bool ok, const std::string& path) {
      r.called = true, r.ok = ok, r.path = path;
    });
    if (state) *state = p;
    EXPECT_FALSE(r.called) << "the callback ran inside the call";
    // The short sleep gives the save time to finish between frames. Up to 500 rounds make at least
    // half a second before the test gives up.
    for (int i = 0; i < 500 && !r.called; ++i) {
      engine.frame(1.0f / 60);
      if (!r.called) ::usleep(1000);
    }
    EXPECT_TRUE(r.called);
    return r;
  }
  int filesIn(const fs::path& dir) {
    int n = 0;
    if (fs::exists(dir))
      for (auto& e : fs::recursive_directory_iterator(dir)) n += e.is_regular_file();
    return n;
  }

  Engine engine{EngineConfig{}};
  // Declared after the engine, so it is destroyed first; TearDown has to unregister it before
  // that.
  gallery::GallerySystem system;
  render::Texture image{4, 4};
  fs::path root;
};

// Separators and line breaks turn into underscores, .png is added where missing, and long names
// are cut to 200 characters before it. Names that are empty or just dots are refused. The album
// "a/../.." is accepted, since without its separators it is one plain folder name.
TEST_F(GalleryTest, NamesAreWrittenInsideTheAlbumOrRefused) {
  struct Case {
    std::string album, file, expectFile;  // empty expectation: refused
  } cases[] = {
      {"GalleryTest", "GameScreenshots\\Pellinor_18_12_2026 08_29_05.PNG", "GameScreenshots_Pellinor_18_12_2026 08_29_05.PNG"},
      {"GalleryTest", "..", ""},
      {"GalleryTest", ".", ""},
      {"GalleryTest", "", ""},
      {"..", "photo", ""},
      {"", "photo", ""},
      {"GalleryTest", "a/b", "a_b.png"},
      {"a/../..", "escape", "escape.png"},
      {"GalleryTest", "line\nbreak", "line_break.png"},
      {"GalleryTest", "../../etc/passwd", ".._.._etc_passwd.png"},
      {"GalleryTest", std::string(300, 'x'), std::string(200, 'x') + ".png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("album '" + c.album + "' file '" + c.file + "'");
    Result r = save(c.album, c.file);
    if (c.expectFile.empty()) {
      EXPECT_FALSE(r.ok);
      EXPECT_TRUE(r.path.empty());
      continue;
    }
    ASSERT_TRUE(r.ok);
    const fs::path p(r.path);
    EXPECT_EQ(p.filename().string(), c.expectFile);
    // Two levels up from the file must be the pictures folder, so the album is exactly one folder
    // deep. Both sides are resolved, in case the temporary path holds a symbolic link.
    EXPECT_EQ(fs::weakly_canonical(p.parent_path().parent_path()), fs::weakly_canonical(root));
    std::string error;
    auto back = render::readPng(r.path, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, 4);
  }
  // Nothing outside the pictures folder, and no temporary file left anywhere inside it.
  for (auto& e : fs::recursive_directory_iterator(root))
    EXPECT_EQ(e.path().filename().string().rfind(".photo-", 0), std::string::npos) << e.path();
}

TEST_F(GalleryTest, ATakenNameGetsANumberAndNeverOverwrites) {
  Result a = save("Album", "shot.png");
  Result b = save("Album", "shot.png");
  // "shot" becomes "shot.png" before the check for taken names, so it meets both earlier files and
  // gets the number 2.
  Result c = save("Album", "shot");
  ASSERT_TRUE(a.ok && b.ok && c.ok);
  EXPECT_EQ(fs::path(a.path).filename(), "shot.png");
  EXPECT_EQ(fs::path(b.path).filename(), "shot (1).png");
  EXPECT_EQ(fs::path(c.path).filename(), "shot (2).png");
  EXPECT_EQ(filesIn(root / "Album"), 3);
}

TEST_F(GalleryTest, AFolderThatCannotBeWrittenCallsBackFalse) {
  // A plain file where the pictures folder should be: no album can be made under it, even as root.
  fs::path blocker = root / "not_a_folder";
  { std::ofstream(blocker) << "x"; }
  gallery::setPicturesFolder(blocker.string());
  Result r = save("Album", "shot");
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.path.empty());
}

TEST_F(GalleryTest, PermissionStatesAreAnsweredAtOnce) {
  gallery::Permission p;
  gallery::setPermission(gallery::Permission::Denied);
  EXPECT_FALSE(save("Album", "denied", &p).ok);
  EXPECT_EQ(p, gallery::Permission::Denied);
  // The second argument is the user's answer to the question. The returned state is still
  // ShouldAsk whichever way it goes; only the callback tells whether the save went through.
  gallery::setPermission(gallery::Permission::ShouldAsk, false);
  EXPECT_FALSE(save("Album", "refused", &p).ok);
  EXPECT_EQ(p, gallery::Permission::ShouldAsk);
  gallery::setPermission(gallery::Permission::ShouldAsk, true);
  EXPECT_TRUE(save("Album", "asked", &p).ok);
  EXPECT_EQ(p, gallery::Permission::ShouldAsk);
  gallery::setPermission(gallery::Permission::Granted);
  EXPECT_TRUE(save("Album", "granted", &p).ok);
  EXPECT_EQ(p, gallery::Permission::Granted);
  // Just "asked" and "granted" left a file.
  EXPECT_EQ(filesIn(root / "Album"), 2);
  EXPECT_STREQ(gallery::permissionName(gallery::Permission::ShouldAsk), "ShouldAsk");
}

TEST_F(GalleryTest, TheImageIsCopiedSoTheCallerMayReleaseIt) {
  Result r;
  {
    render::Texture temp(8, 2);
    temp.pixels.assign(8 * 2 * 4, 77);
    gallery::SaveImageToGallery(temp, "Album", "copy", [&r](bool ok, const std::string& path) {
      r.called = true, r.ok = ok, r.path = path;
    });
  }
  // The texture is already gone here, and flush() delivers the callback without a frame. The 77
  // read back below can only come from a copy taken during the call.
  system.flush();
  ASSERT_TRUE(r.ok);
  std::string error;
  auto back = render::readPng(r.path, error);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 8);
  EXPECT_EQ(back->pixels[0], 77);
}

TEST(GalleryFolder, FollowsTheXdgPicturesFolderElseHomePictures) {
  gallery::setPicturesFolder("");
  fs::path cfg = fs::temp_directory_path() / ("gallery_xdg_" + std::to_string(::getpid()));
  fs::create_directories(cfg);
  const char* oldCfg = std::getenv("XDG_CONFIG_HOME");
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  std::string saved = oldCfg ? oldCfg : "";
  ::setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  EXPECT_EQ(gallery::picturesFolder(), (fs::path(home) / "Pictures").string());
  { std::ofstream(cfg / "user-dirs.dirs") << "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n"; }
  // The folder is looked up anew on each call, so the file written just now counts at once, and
  // $HOME in it is expanded.
  EXPECT_EQ(gallery::picturesFolder(), home + "/Bilder");
  // A variable that was unset before is removed again rather than left empty.
  if (oldCfg) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
  fs::remove_all(cfg);
}

}  // namespace
