/*
 * Keeps the lobby in step with one index, selectedLoco. onStart loads it from the preferences,
 * applies it and then builds the service buttons; NextLoco and PrevLoco change it and go through
 * ApplyLoco, which stores it, switches the models and fills the labels. Paint steps are handed to
 * the shown model's LocomotiveDetails, which stores its own choice. The play methods write the
 * mode to the preferences before they load the game scene, since the choice travels there and not
 * through this object.
 */
#include "game/LobbyScene.h"

#include "game/LocomotiveDetails.h"
#include "game/Stepping.h"
#include "game/Task.h"
#include "game/TaskList.h"
#include "game/UILobbyServiceButton.h"

using namespace platform;

namespace {
constexpr int kGameScene = 1;

// An unassigned label is skipped, so a lobby may leave out parts of the data sheet.
void show(const Ref<ui::Text>& label, const std::string& text) {
  if (ui::Text* t = label.get()) t->setText(text);
}
}  // namespace

void LobbyScene::onStart() {
  selectedLoco = Prefs::getInt("SELECTED-LOCOMOTIVE", 0);
  // A stored locomotive that no longer fits falls back to the first, so the lobby still works.
  if (!locos.empty() && (selectedLoco < 0 || selectedLoco >= static_cast<int>(locos.size()))) {
    log::error("LobbyScene: the stored locomotive " + std::to_string(selectedLoco) + " is not one of the " +
               std::to_string(locos.size()) + " locomotives; showing locomotive 0");
    // With 3 locomotives a stored 5 or -1 becomes 0, and ApplyLoco then writes that 0 back. An
    // empty list skips this test and is reported by ApplyLoco instead.
    selectedLoco = 0;
  }
  ApplyLoco();
  listServices();
}

// Makes one button per task, in list order. It appends without clearing earlier buttons, so a
// second call would double the rows.
void LobbyScene::listServices() {
  if (!taskList) {
    log::error("LobbyScene: no taskList to list the services of");
    return;
  }
  ui::RectTransform* parent = serBtnParent.get();
  if (!parent || !serBtnTemplate) {
    log::error("LobbyScene: serBtnParent or serBtnTemplate is missing; no service buttons");
    return;
  }
  Engine& engine = Engine::current();
  const int n = taskList->count();
  for (int i = 0; i < n; ++i) {
    SceneObject* copy = engine.instantiate(serBtnTemplate, &parent->sceneObject());
    auto* button = copy ? copy->getComponentInChildren<UILobbyServiceButton>(true) : nullptr;
    if (!button) {
      log::error("LobbyScene: serBtnTemplate has no UILobbyServiceButton");
      // Each further copy would come from the same template and fail alike, so the loop ends here.
      return;
    }
    if (const Task* task = taskList->task(i)) {
      button->t_title = task->t_title;
      button->t_image = task->t_image;
      button->t_description = task->t_description;
    } else {
      log::error("LobbyScene: service " + std::to_string(i) + " of the taskList has no Task");
    }
    // Set even when the Task is null, so a gap in the list does not shift the numbers of the
    // services after it.
    button->taskID = i;
    // Rows run downwards from minus one row height: service 0 sits at y = -50, service 1 at -100,
    // service 2 at -150.
    if (auto* rect = copy->getComponent<ui::RectTransform>())
      rect->setAnchoredPosition({0.0f, -kServiceRowHeight - kServiceRowHeight * float(i)});
    // The template may be a hidden object of the lobby (so it can refer to the lobby): its copies show.
    copy->setActive(true);
  }
  // The width stays; three services give a height of 150, none give 0.
  parent->setSizeDelta({parent->sizeDelta().x, kServiceRowHeight * float(n)});
}

LocomotiveDetails* LobbyScene::shownDetails() const {
  // The range is tested before the entry is read, so an empty list (0 >= 0) ends here too.
  if (selectedLoco < 0 || selectedLoco >= static_cast<int>(locos.size()) || !locos[selectedLoco]) {
    log::error("LobbyScene: no locomotive at index " + std::to_string(selectedLoco) + " of " + std::to_string(locos.size()));
    return nullptr;
  }
  auto* d = locos[selectedLoco]->getComponent<LocomotiveDetails>();
  if (!d) log::error("LobbyScene: locomotive " + locos[selectedLoco]->name() + " has no LocomotiveDetails");
  return d;
}

void LobbyScene::ApplyLoco() {
  Prefs::setInt("SELECTED-LOCOMOTIVE", selectedLoco);
  // All models go off before one comes on, so the caller need not know which was shown before.
  for (auto& l : locos)
    if (SceneObject* o = l.get()) o->setActive(false);
  // The entry is used directly below, so the test has to come before it and not only inside
  // shownDetails.
  if (selectedLoco < 0 || selectedLoco >= static_cast<int>(locos.size()) || !locos[selectedLoco]) {
    shownDetails();  // logs the error
    return;
  }
  // Activation is also what makes LocomotiveDetails put on its stored paint the first time.
  locos[selectedLoco]->setActive(true);
  const LocomotiveDetails* d = shownDetails();
  if (!d) return;
  show(l_model, d->l_model);
  show(l_outputHP, d->l_outputHP);
  show(l_outputKW, d->l_outputKW);
  show(l_weight, d->l_weight);
  show(l_fuelTankCapacity, d->l_fuelTankCapacity);
  show(l_buildYear, d->l_buildYear);
  show(l_topSpeed, d->l_topSpeed);
}

void LobbyScene::NextLoco() {
  selectedLoco = lobby::nextIndex(selectedLoco, static_cast<int>(locos.size()));
  ApplyLoco();
}

void LobbyScene::PrevLoco() {
  selectedLoco = lobby::previousIndex(selectedLoco, static_cast<int>(locos.size()));
  ApplyLoco();
}

void LobbyScene::NextPaint() {
  LocomotiveDetails* d = shownDetails();
  if (!d) return;
  d->NextPaint();
  // Read after the step, because NextPaint has just moved the index that SelectedPaint uses.
  if (const LocoPaint* p = d->SelectedPaint()) show(l_paint, p->name);
}

void LobbyScene::PrevPaint() {
  LocomotiveDetails* d = shownDetails();
  if (!d) return;
  d->PrevPaint();
  if (const LocoPaint* p = d->SelectedPaint()) show(l_paint, p->name);
}

// TASK-ID keeps its last value here, so it means something only while GAME-MODE is SERVICE.
// LocomotiveDetails compares the same FREEBUILD string.
void LobbyScene::PlayTrainBuild() {
  Prefs::setString("GAME-MODE", "FREEBUILD");
  Engine::current().loadScene(kGameScene);
}

void LobbyScene::Play_Service(int _serviceID) {
  Prefs::setString("GAME-MODE", "SERVICE");
  Prefs::setInt("TASK-ID", _serviceID);
  Engine::current().loadScene(kGameScene);
}

void LobbyScene::OperURL(const std::string& _url) { openURL(_url); }

void LobbyScene::describe(TypeBuilder<LobbyScene>& t) {
  t.field("taskList", &LobbyScene::taskList)
      .field("serBtnParent", &LobbyScene::serBtnParent)
      .field("serBtnTemplate", &LobbyScene::serBtnTemplate)
      .field("selectedLoco", &LobbyScene::selectedLoco)
      .field("locos", &LobbyScene::locos)
      .field("l_model", &LobbyScene::l_model)
      .field("l_outputHP", &LobbyScene::l_outputHP)
      .field("l_outputKW", &LobbyScene::l_outputKW)
      .field("l_weight", &LobbyScene::l_weight)
      .field("l_fuelTankCapacity", &LobbyScene::l_fuelTankCapacity)
      .field("l_buildYear", &LobbyScene::l_buildYear)
      .field("l_paint", &LobbyScene::l_paint)
      .field("l_topSpeed", &LobbyScene::l_topSpeed);
  t.op("NextLoco", &LobbyScene::NextLoco)
      .op("PrevLoco", &LobbyScene::PrevLoco)
      .op("ApplyLoco", &LobbyScene::ApplyLoco)
      .op("NextPaint", &LobbyScene::NextPaint)
      .op("PrevPaint", &LobbyScene::PrevPaint)
      .op("PlayTrainBuild", &LobbyScene::PlayTrainBuild)
      .op("Play_Service", &LobbyScene::Play_Service)
      .op("OperURL", &LobbyScene::OperURL);
}

PLATFORM_REGISTER(LobbyScene);
