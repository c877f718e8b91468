/*
 * Asks SDL to open a URL and reports success as true.
 */
#include "platform/render/SystemUrl.h"

#include <SDL.h>

namespace platform::render {

bool openUrlWithSystem(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

}  // namespace platform::render
