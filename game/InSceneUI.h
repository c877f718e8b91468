#pragma once
// A screen icon over a point of the world (the next goal of a service), in the main view and on
// the overhead map; the switch overlay manager makes its icon.
#include <memory>

#include "platform/core/Core.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"

class InSceneUI : public platform::Component {
 public:
  std::shared_ptr<platform::render::Texture> texture;
  platform::Ref<platform::ui::RectTransform> icon;
  platform::Ref<platform::render::Camera> camMain;
  platform::Ref<platform::render::Camera> camMap;

  void onStart() override;
  void afterFrame() override;
  // The icon follows its marker's activity, so a marker hidden by a step hides its icon.
  void onEnable() override;
  void onDisable() override;

  static void describe(platform::TypeBuilder<InSceneUI>& t);
};
