// Registration of the behaviourless scenery markers, so scenes that carry them load.
#include "world/AlwayzZZero.h"
#include "world/SetTerrainLayerByHeight.h"

PLATFORM_REGISTER(AlwayzZZero);
PLATFORM_REGISTER(SetTerrainLayerByHeight);
