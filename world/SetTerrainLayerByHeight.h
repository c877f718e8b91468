#pragma once
// A named terrain marker; it does nothing.
#include "platform/core/Core.h"

class SetTerrainLayerByHeight : public platform::Component {};
