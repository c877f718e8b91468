#pragma once
// The lobby's locomotive models: what is seen of a vehicle template (its nearest level of detail,
// without physics, sounds, lights or map marks), so the lobby shows the very models the game drives.
#include <string>

#include "platform/core/Registry.h"

namespace lobbygen {

// The visible part of a template's root object: the same tree with only its mesh holders,
// renderers and rod linkages, ids moved up by `idOffset`. False with `error` when the file cannot
// be read.
bool visualCopy(const std::string& contentDir, const std::string& templateFile, int idOffset, platform::json& out,
                std::string& error);

// The template root's LocomotiveDetails fields, with its renderer references moved by `idOffset`
// and only those the visual copy kept; false when it has none.
bool detailsOf(const std::string& contentDir, const std::string& templateFile, int idOffset, const platform::json& copy,
               platform::json& fields, std::string& error);

}  // namespace lobbygen
