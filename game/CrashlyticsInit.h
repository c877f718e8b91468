#pragma once
// Present in the scenes for content's sake: no fields, no behaviour (crash reports are not sent).
#include "platform/core/Core.h"

class CrashlyticsInit : public platform::Component {};
