/*
 * Exercises the Prefs store against a real folder: defaults, saving, recovery from a broken file
 * and failed writes. Prefs is reached through static calls, so its state outlives a single test,
 * and each test opens its path before it reads or sets a value. Opening the same path again after
 * a save is how the tests prove that a value reached the disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/core/Core.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct PrefsTest : ::testing::Test {
  // The process id keeps test processes that run at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("prefs-test-" + std::to_string(::getpid()));
  fs::path file = dir / "prefs.json";
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // A test may have taken write permission from the folder, and without it the files inside
    // could not be removed.
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
  }
};

TEST_F(PrefsTest, MissingFileGivesDefaultsAndValuesPersist) {
  Prefs::open(file.string());
  EXPECT_EQ(Prefs::getInt("SELECTED-LOCOMOTIVE", 0), 0);
  EXPECT_EQ(Prefs::getString("GAME-MODE", "none"), "none");
  Prefs::setInt("SELECTED-LOCOMOTIVE", 2);
  Prefs::setString("GAME-MODE", "FREEBUILD");
  Prefs::setFloat("RenderDistance", 1.0f);
  EXPECT_TRUE(Prefs::save());
  Prefs::open(file.string());
  EXPECT_EQ(Prefs::getInt("SELECTED-LOCOMOTIVE", 0), 2);
  EXPECT_EQ(Prefs::getString("GAME-MODE"), "FREEBUILD");
  EXPECT_FLOAT_EQ(Prefs::getFloat("RenderDistance", 5), 1.0f);
  EXPECT_EQ(Prefs::getInt("RenderDistance", 7), 7);  // a float key read as an int answers the default
}

// Writes killed before their rename leave "prefs.json.XXXXXX" behind; the next start removes the
// stale ones and nothing else.
TEST_F(PrefsTest, TemporariesOfKilledWritesAreRemovedAtStart) {
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const char* name : {"prefs.json.a1B2c3", "prefs.json.zzzzzz", "prefs.json.fresh1", "prefs.json.corrupt",
                           "prefs.json.ab", "other.json.a1B2c3"}) {
    std::ofstream(dir / name) << "{}";
    // The stream above is a temporary that closes at its semicolon, so no later write can undo the
    // old time set here. Only fresh1 keeps its present time, to show that age counts as well as
    // the name.
    if (std::string(name) != "prefs.json.fresh1") fs::last_write_time(dir / name, old);
  }
  Prefs::open(file.string());
  EXPECT_FALSE(fs::exists(dir / "prefs.json.a1B2c3"));
  EXPECT_FALSE(fs::exists(dir / "prefs.json.zzzzzz"));
  // The suffixes corrupt and ab have seven and two characters instead of six, and the last name
  // belongs to another file.
  for (const char* kept : {"prefs.json.fresh1", "prefs.json.corrupt", "prefs.json.ab", "other.json.a1B2c3"})
    EXPECT_TRUE(fs::exists(dir / kept)) << kept;
}

TEST_F(PrefsTest, CorruptFileIsKeptAsideOnceAndDefaultsUsed) {
  std::ofstream(file) << "{ not json";
  log::Capture cap;
  Prefs::open(file.string());
  EXPECT_EQ(cap.count(log::Level::Warning), 1);
  EXPECT_TRUE(fs::exists(file.string() + ".corrupt"));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(Prefs::getInt("TASK-ID", -1), -1);
  Prefs::setInt("TASK-ID", 3);
  EXPECT_TRUE(Prefs::save());
  Prefs::open(file.string());
  EXPECT_EQ(Prefs::getInt("TASK-ID"), 3);
}

TEST_F(PrefsTest, EngineSavesAtTheEndOfAFrameThatChangedSomething) {
  Prefs::open(file.string());
  Engine engine;
  engine.frame(0.01f);
  EXPECT_FALSE(fs::exists(file));
  Prefs::setInt("QualityLevel", 1);
  engine.frame(0.01f);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(Prefs::dirty());
}

TEST_F(PrefsTest, ReadOnlyFolderKeepsTheOldFileAndWarnsOnce) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  Prefs::open(file.string());
  Prefs::setInt("A", 1);
  ASSERT_TRUE(Prefs::save());
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  log::Capture cap;
  Prefs::setInt("A", 2);
  EXPECT_FALSE(Prefs::save());
  Prefs::setInt("A", 3);
  EXPECT_FALSE(Prefs::save());
  // Two saves failed, but only the first one warned.
  EXPECT_EQ(cap.count(log::Level::Warning), 1);
  // Reading the file again drops the unsaved 3 and finds the 1 from the last save that succeeded.
  Prefs::open(file.string());
  EXPECT_EQ(Prefs::getInt("A"), 1);
}

TEST_F(PrefsTest, WriteFailsCleanlyWhenTheFolderCannotBeWritten) {
  // As root permissions do not stop us, so point the store at a folder that cannot exist.
  Prefs::open("/proc/no-such-place/prefs.json");
  log::Capture cap;
  Prefs::setInt("A", 1);
  EXPECT_FALSE(Prefs::save());
  EXPECT_EQ(cap.count(log::Level::Warning), 1);
}

}  // namespace
