#pragma once
// The system's default handler for addresses, through SDL (one argument to the handler, no shell).
// The desktop program hands it to platform::setUrlOpener when it runs in a window.
#include <string>

namespace platform::render {

bool openUrlWithSystem(const std::string& url);

}  // namespace platform::render
