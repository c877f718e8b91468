/*
 * Folds the cab rig's active state and the toggle into one answer per frame and switches the
 * read-outs to match. ShowReadouts only stores the choice; the toggle's own state decides what
 * shows.
 */
#include "track/CabReadouts.h"

using namespace platform;

PLATFORM_REGISTER(CabReadouts);

namespace {
constexpr const char* kPref = "CAB-READOUTS";
}

bool CabReadouts::shown() const {
  const SceneObject* rig = cabRig.get();
  const bool inCab = rig && rig->activeInHierarchy();
  const ui::Toggle* t = toggle.get();
  return !inCab || !t || t->isOn();
}

void CabReadouts::ShowReadouts(bool show) {
  // An unset preference reads as 1, so asking to show on a fresh profile writes nothing.
  if (Prefs::getInt(kPref, 1) != (show ? 1 : 0)) Prefs::setInt(kPref, show ? 1 : 0);
}

void CabReadouts::onStart() {
  // Set without notifying, so loading the choice does not raise the toggle's change event.
  if (ui::Toggle* t = toggle.get()) t->setIsOnWithoutNotify(Prefs::getInt(kPref, 1) != 0);
}

void CabReadouts::afterFrame() {
  const SceneObject* rig = cabRig.get();
  const bool inCab = rig && rig->activeInHierarchy();
  if (ui::Toggle* t = toggle.get())
    if (t->sceneObject().activeSelf() != inCab) t->sceneObject().setActive(inCab);
  const bool show = shown();
  for (const auto& r : readouts)
    if (SceneObject* o = r.get(); o && o->activeSelf() != show) o->setActive(show);
}

void CabReadouts::describe(TypeBuilder<CabReadouts>& b) {
  b.field("cabRig", &CabReadouts::cabRig)
      .field("readouts", &CabReadouts::readouts)
      .field("toggle", &CabReadouts::toggle)
      .op("ShowReadouts", &CabReadouts::ShowReadouts);
}
