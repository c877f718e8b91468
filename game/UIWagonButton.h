#pragma once
// One button of the wagon panel: a tap decouples its wagon and every wagon behind it.
#include "platform/core/Core.h"
#include "platform/ui/Text.h"

class UIWagonManager;

class UIWagonButton : public platform::Component {
 public:
  platform::Ref<UIWagonManager> manager;
  int wagonID = 0;
  platform::Ref<platform::ui::Text> txtNum;

  void Decouple();

  static void describe(platform::TypeBuilder<UIWagonButton>& t);
};
