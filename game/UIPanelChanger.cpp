/*
 * Switches panels by hiding the whole list before it checks the index, so a bad index cannot leave
 * the old panel up.
 */
#include "game/UIPanelChanger.h"

using namespace platform;

void UIPanelChanger::SetActive(int index) {
  for (auto& o : gameObjects)
    if (SceneObject* p = o.get()) p->setActive(false);
  if (index < 0 || index >= static_cast<int>(gameObjects.size())) {
    log::error("UIPanelChanger on " + name() + ": no panel at index " + std::to_string(index));
    return;
  }
  // An empty entry shows nothing and logs nothing.
  if (SceneObject* p = gameObjects[index].get()) p->setActive(true);
}

void UIPanelChanger::describe(TypeBuilder<UIPanelChanger>& t) {
  t.field("gameObjects", &UIPanelChanger::gameObjects);
  t.op("SetActive", &UIPanelChanger::SetActive);
}

PLATFORM_REGISTER(UIPanelChanger);
