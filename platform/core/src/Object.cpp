#include "platform/core/Object.h"

namespace platform {
namespace {
int g_nextId = 1;
}
Object::Object() : alive_(std::make_shared<bool>(true)), id_(g_nextId++) {}
Object::~Object() { *alive_ = false; }
}  // namespace platform
