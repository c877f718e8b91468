#pragma once
// A named scenery marker; it does nothing at creation or per frame.
#include "platform/core/Core.h"

class AlwayzZZero : public platform::Component {};
