#pragma once
// Sits on the rendering camera: after every frame it moves that camera to the live virtual
// camera, blending with the default blend whenever another camera becomes live.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/vcam/CameraBlend.h"
#include "platform/vcam/CameraState.h"
#include "platform/vcam/VirtualCameraBase.h"

namespace platform::vcam {

class CameraBrain : public Component {
 public:
  CameraBlend defaultBlend;

  void setDefaultBlend(const CameraBlend& blend) { defaultBlend = blend; }
  VirtualCameraBase* liveCamera() const { return live_.get(); }
  bool isBlending() const { return blending_; }
  // Weight of the live camera in what is shown: 1 when no blend runs.
  float blendWeight() const { return blending_ ? weight_ : 1.0f; }
  // Pose and lens given to the rendering camera by the last update.
  const CameraState& output() const { return output_; }
  bool hasOutput() const { return hasOutput_; }

  // One update of `dt` seconds: cameras move, the live one is chosen, the output is written.
  void updateBrain(float dt);
  void afterFrame() override;

  static void describe(TypeBuilder<CameraBrain>& b);

 private:
  void startBlend(VirtualCameraBase* previous);
  void write();

  Ref<VirtualCameraBase> live_;
  Ref<VirtualCameraBase> from_;  // camera blended from; null: blend from `fromState_`
  CameraState fromState_;
  CameraBlend blend_;            // the blend running, copied when it started
  float elapsed_ = 0.0f;
  float weight_ = 1.0f;
  bool blending_ = false;
  CameraState output_;
  bool hasOutput_ = false;
};

}  // namespace platform::vcam
