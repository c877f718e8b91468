// Lets content fields name sound files: the asset database reads them as audio clips.
#include "platform/audio/AudioClip.h"
#include "platform/core/Asset.h"

namespace platform::audio {
namespace {

const bool registered = [] {
  AssetDatabase::get().registerLoader<AudioClip>([](const std::string& path, std::string&) {
    // A bad sound is not a content error: the clip is silent and says so once.
    return readAudioClip(AssetDatabase::get().resolve(path), path);
  });
  return true;
}();

}  // namespace
}  // namespace platform::audio
