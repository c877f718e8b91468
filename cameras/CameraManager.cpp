/*
 * Registers the marker component, which describes no fields, with the platform.
 */
#include "cameras/CameraManager.h"

PLATFORM_REGISTER(CameraManager);
