#pragma once
// Ids in scene documents that generators stitch together from several sources.
#include "platform/core/Registry.h"

namespace tools {

// Adds `offset` to every "id" and every {"ref": id} in a document, so objects taken from one file
// keep clear of the ids of the scene they join.
void renumberIds(platform::json& document, int offset);

}  // namespace tools
