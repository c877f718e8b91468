#pragma once
// Shows one panel of a list at a time.
#include <vector>

#include "platform/core/Core.h"

class UIPanelChanger : public platform::Component {
 public:
  std::vector<platform::Ref<platform::SceneObject>> gameObjects;

  // Hides every panel, then shows gameObjects[index]; outside the list none is shown (an error).
  void SetActive(int index);

  static void describe(platform::TypeBuilder<UIPanelChanger>& t);
};
