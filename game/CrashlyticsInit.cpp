/*
 * Registers the empty component so that scenes can hold it.
 */
#include "game/CrashlyticsInit.h"

PLATFORM_REGISTER(CrashlyticsInit);
