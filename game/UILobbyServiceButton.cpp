/*
 * Labels the button once at start and passes its taskID to the lobby on a tap. taskID and t_title
 * must be set before onStart, since later changes do not redraw the label.
 */
#include "game/UILobbyServiceButton.h"

#include <cstdio>

#include "game/LobbyScene.h"

using namespace platform;

std::string UILobbyServiceButton::titleText(int taskID, const std::string& title) {
  char number[16];
  // 7 gives "07" and 123 gives "123"; 16 characters hold any 32-bit int with its sign and
  // terminator.
  std::snprintf(number, sizeof number, "%02d", taskID);
  return std::string(number) + ". " + title;
}

void UILobbyServiceButton::onStart() {
  if (ui::Text* label = txt_btnTitle.get()) label->setText(titleText(taskID, t_title));
}

void UILobbyServiceButton::Click() {
  LobbyScene* lobby = lobbyScene.get();
  if (!lobby) {
    log::error("UILobbyServiceButton on " + name() + ": no lobbyScene to start service " + std::to_string(taskID));
    return;
  }
  lobby->Play_Service(taskID);
}

void UILobbyServiceButton::describe(TypeBuilder<UILobbyServiceButton>& t) {
  t.field("lobbyScene", &UILobbyServiceButton::lobbyScene)
      .field("taskID", &UILobbyServiceButton::taskID)
      .field("t_title", &UILobbyServiceButton::t_title)
      .field("t_description", &UILobbyServiceButton::t_description)
      .field("t_image", &UILobbyServiceButton::t_image)
      .field("txt_btnTitle", &UILobbyServiceButton::txt_btnTitle);
  t.op("Click", &UILobbyServiceButton::Click);
}

PLATFORM_REGISTER(UILobbyServiceButton);
