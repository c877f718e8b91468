#pragma once
// One service of the lobby's list: shows the service number and title, and starts the service.
#include <memory>
#include <string>

#include "platform/core/Core.h"
#include "platform/render/Texture.h"
#include "platform/ui/Text.h"

class LobbyScene;

class UILobbyServiceButton : public platform::Component {
 public:
  platform::Ref<LobbyScene> lobbyScene;  // set in the button template
  int taskID = 0;
  std::string t_title, t_description;
  std::shared_ptr<platform::render::Texture> t_image;
  platform::Ref<platform::ui::Text> txt_btnTitle;

  // "07. Title": the number with at least two digits.
  static std::string titleText(int taskID, const std::string& title);

  void onStart() override;
  void Click();

  static void describe(platform::TypeBuilder<UILobbyServiceButton>& t);
};
