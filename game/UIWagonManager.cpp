#include "game/UIWagonManager.h"

#include "train/TrainController_v3.h"  // brings the engine parts in use

platform::Ref<UIWagonManager> UIWagonManager::Instance;

void UIWagonManager::describe(platform::TypeBuilder<UIWagonManager>& t) {
  t.field("train", &UIWagonManager::train);
  t.op("DrawUIIcons", &UIWagonManager::DrawUIIcons);
}

PLATFORM_REGISTER(UIWagonManager);
