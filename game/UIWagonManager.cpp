#include "game/UIWagonManager.h"

#include "train/TrainController_v3.h"  // brings the engine parts in use

platform::Ref<UIWagonManager> UIWagonManager::Instance;

void UIWagonManager::describe(platform::TypeBuilder<UIWagonManager>& t) {
#if TRAIN_HAS_PHYSICS
  t.field("train", &UIWagonManager::train);
#endif
  t.op("DrawUIIcons", &UIWagonManager::DrawUIIcons);
}

PLATFORM_REGISTER(UIWagonManager);
