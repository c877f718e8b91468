// A key trigger fires its event list once per press of its own key, on the frame it goes down.
#include <gtest/gtest.h>

#include "QueueBackend.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/input/KeyTrigger.h"

namespace {

using namespace platform;
using namespace platform::input;

TEST(KeyTrigger, FiresOncePerPressOfItsKey) {
  test::QueueBackend backend;
  Engine engine;
  InputSystem input(&backend);
  engine.addSystem(&input);
  auto* horn = engine.createObject("horn")->addComponent<KeyTrigger>();
  horn->key = Key::H;
  auto* none = engine.createObject("unset")->addComponent<KeyTrigger>();
  int fired = 0, noneFired = 0;
  horn->onPressed.addListener([&] { ++fired; });
  none->onPressed.addListener([&] { ++noneFired; });

  engine.frame(0.1f);
  backend.key(Key::G, true);  // another key
  engine.frame(0.1f);
  EXPECT_EQ(fired, 0);
  backend.key(Key::H, true);
  engine.frame(0.1f);
  EXPECT_EQ(fired, 1);
  engine.frame(0.1f);  // held: no second fire
  EXPECT_EQ(fired, 1);
  backend.key(Key::H, false);
  engine.frame(0.1f);
  backend.key(Key::H, true).key(Key::H, false);  // a tap between two frames still counts
  engine.frame(0.1f);
  EXPECT_EQ(fired, 2);
  horn->setEnabled(false);
  backend.key(Key::H, true);
  engine.frame(0.1f);
  EXPECT_EQ(fired, 2);  // disabled: silent
  EXPECT_EQ(noneFired, 0);
  engine.removeSystem(&input);
}

}  // namespace
