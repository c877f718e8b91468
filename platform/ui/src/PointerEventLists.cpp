/*
 * Hands PressEvents and ShownEvents to the platform's registration macro, nothing more.
 */
#include "platform/ui/PressEvents.h"
#include "platform/ui/ShownEvents.h"

namespace platform::ui {
PLATFORM_REGISTER(PressEvents);
PLATFORM_REGISTER(ShownEvents);
}
