#pragma once
// The panel's read-outs in the cab view: while the cab rig is live a toggle offers to hide them,
// since the cab's own gauges show the same; outside the cab they always show. The choice is kept
// in the preference "CAB-READOUTS" (1 shown, 0 hidden).
#include <vector>

#include "platform/core/Core.h"
#include "platform/ui/Toggle.h"

class CabReadouts : public platform::Component {
 public:
  platform::Ref<platform::SceneObject> cabRig;
  std::vector<platform::Ref<platform::SceneObject>> readouts;
  platform::Ref<platform::ui::Toggle> toggle;  // on: the read-outs show in the cab too

  // Whether the read-outs show now.
  bool shown() const;
  void ShowReadouts(bool show);

  void onStart() override;
  void afterFrame() override;

  static void describe(platform::TypeBuilder<CabReadouts>& b);
};
