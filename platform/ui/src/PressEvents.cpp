/*
 * Hands the PressEvents component to the platform's registration macro.
 */
#include "platform/ui/PressEvents.h"

namespace platform::ui {
PLATFORM_REGISTER(PressEvents);
}
