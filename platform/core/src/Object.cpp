/*
 * Hands out increasing object ids and clears the alive flag on destruction.
 */
#include "platform/core/Object.h"

namespace platform {
namespace {
int g_nextId = 1;
}
Object::Object() : id_(g_nextId++), alive_(AliveFlag::make()) {}
Object::~Object() { alive_.clear(); }
}  // namespace platform
