/*
 * Passes one flag to the orbit view object and its opposite to the follow view object, skipping
 * whichever reference is unset.
 */
#include "cameras/CamView.h"

using namespace platform;

PLATFORM_REGISTER(CamView);

void CamView::ActiveOrbitView(bool active) {
  if (SceneObject* follow = cinFollowView.get()) follow->setActive(!active);
  if (SceneObject* orbit = cinOrbitView.get()) orbit->setActive(active);
}

void CamView::describe(TypeBuilder<CamView>& b) {
  b.field("cinOrbitView", &CamView::cinOrbitView)
      .field("cinFollowView", &CamView::cinFollowView)
      .op("ActiveOrbitView", &CamView::ActiveOrbitView);
}
