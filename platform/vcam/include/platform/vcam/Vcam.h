#pragma once
// Everything of the virtual-camera package.
#include "platform/vcam/CameraBlend.h"
#include "platform/vcam/CameraBrain.h"
#include "platform/vcam/CameraState.h"
#include "platform/vcam/FreeLookCamera.h"
#include "platform/vcam/InputAxis.h"
#include "platform/vcam/VirtualCamera.h"
#include "platform/vcam/VirtualCameraBase.h"
