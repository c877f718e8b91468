/*
 * DrawUIIcons discards the old buttons and builds new ones from the train's wagon list, giving
 * each its manager and wagonID. A tap comes back through DecoupleWagon, which redraws so that the
 * numbers fit the wagons left. A rebuild without a train raises drawnWithoutTrain_, and afterFrame
 * decides whether that deserves a warning.
 */
#include "game/UIWagonManager.h"

#include "game/UIWagonButton.h"
#include "game/WagonDetails.h"
#include "platform/ui/Image.h"
#include "train/TrainController_v3.h"

using namespace platform;

Ref<UIWagonManager> UIWagonManager::Instance;

namespace {
constexpr float kRowHeight = 50;  // one button per row, the last wagon's lowest

// The wagon's picture goes on the first raw image of the copy: the button's own background is
// a plain image, so the two never mix.
ui::RawImage* pictureOf(SceneObject& copy) { return copy.getComponentInChildren<ui::RawImage>(true); }
}  // namespace

void UIWagonManager::DrawUIIcons() {
  ++drawUIIconsCalls;
  Engine& engine = Engine::current();
  for (auto& b : uiButtons)
    if (SceneObject* o = b.get()) engine.destroy(o);
  uiButtons.clear();

  std::vector<SceneObject*> wagons;
  if (auto* t = train.get()) {
    wagons = t->ConnectedWagons();
  } else {
    drawnWithoutTrain_ = true;
  }
  const int n = static_cast<int>(wagons.size());
  SceneObject* parent = uiParent ? &uiParent->sceneObject() : nullptr;
  if (n > 0 && !uiTemplate) log::error(name() + ": uiTemplate is not set; no wagon buttons are shown");
  for (int i = 0; i < n && uiTemplate; ++i) {
    SceneObject* copy = engine.instantiate(uiTemplate, parent);
    if (!copy) break;
    if (auto* r = copy->getComponent<ui::RectTransform>()) r->setAnchoredPosition(Vec2(0, kRowHeight + kRowHeight * i));
    // Rows run upwards from the last wagon: with three wagons, i = 0 gives wagonID 2, label "3",
    // at y = 50, and i = 2 gives wagonID 0, label "1", at y = 150.
    const int wagonID = n - 1 - i;
    if (auto* button = copy->getComponent<UIWagonButton>()) {
      button->manager.reset(this);
      button->wagonID = wagonID;
      if (button->txtNum) button->txtNum->setText(std::to_string(wagonID + 1));
    } else {
      log::error(name() + ": uiTemplate carries no UIWagonButton");
    }
    SceneObject& wagon = *wagons[wagonID];
    if (auto* details = wagon.getComponent<WagonDetails>()) {
      if (auto* picture = pictureOf(*copy)) picture->setTexture(details->UIIcon);
    } else {
      log::warning(name() + ": wagon " + wagon.name() + " has no WagonDetails; its button shows no picture");
    }
    uiButtons.emplace_back(copy);
  }
  // Counts buttons, not wagons, so it reads 0 when uiTemplate is missing.
  if (txtWagonNymbers) txtWagonNymbers->setText(std::to_string(uiButtons.size()));
  // One row more than there are wagons: three wagons give -200.
  if (uiParent) uiParent->setSizeDelta(Vec2(uiParent->sizeDelta().x, -kRowHeight * static_cast<float>(n + 1)));
}

void UIWagonManager::afterFrame() {
  if (!drawnWithoutTrain_) return;
  // Cleared first, so a trainless rebuild is judged once; warnedNoTrain_ then limits the warning
  // to one per manager.
  drawnWithoutTrain_ = false;
  if (train || warnedNoTrain_) return;
  warnedNoTrain_ = true;
  log::warning(name() + ": the wagon panel has no train to list; it stays empty");
}

void UIWagonManager::DecoupleWagon(int _wagon) {
  auto* t = train.get();
  // The negated comparison also refuses a NaN speed, which a plain >= test would let through.
  if (!t || !(t->Speed_KPH() < 1.0f)) return;
  t->DecoupleWagon(_wagon);
  DrawUIIcons();
}

void UIWagonManager::describe(TypeBuilder<UIWagonManager>& t) {
  t.field("train", &UIWagonManager::train)
      .field("uiParent", &UIWagonManager::uiParent)
      .field("uiTemplate", &UIWagonManager::uiTemplate)
      .field("txtWagonNymbers", &UIWagonManager::txtWagonNymbers);
  t.op("DrawUIIcons", &UIWagonManager::DrawUIIcons).op("DecoupleWagon", &UIWagonManager::DecoupleWagon);
}

PLATFORM_REGISTER(UIWagonManager);
