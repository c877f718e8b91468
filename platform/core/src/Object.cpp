#include "platform/core/Object.h"

namespace platform {
namespace {
int g_nextId = 1;
}
Object::Object() : id_(g_nextId++), alive_(std::make_shared<bool>(true)) {}
Object::~Object() { *alive_ = false; }
}  // namespace platform
