/*
 * Defines the shared panel pointer, null until a panel's onCreate sets it.
 */
#include "track/DemoUI_v3.h"

DemoUI_v3* DemoUI_v3::instance = nullptr;
