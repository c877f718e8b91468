// The OpenAL backend against OpenAL Soft's file writer: same play state and clock rules as
// the silent backend, measured in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/audio/AudioBackend.h"

using namespace platform::audio;
using namespace std::chrono_literals;

namespace {

std::shared_ptr<AudioClip> clipOf(double seconds) {
  auto c = std::make_shared<AudioClip>();
  c->channels = 1;
  c->sampleRate = 8000;
  c->samples.assign(static_cast<std::size_t>(seconds * 8000), 1000);
  return c;
}

bool waitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 300 && !done(); ++i) std::this_thread::sleep_for(10ms);
  return done();
}

TEST(DeviceBackend, PlaysPausesEndsAndLoopsLikeTheSilentOne) {
  // OpenAL Soft reads its configuration on first use: point it at the file writer.
  setenv("ALSOFT_CONF", ALSOFT_WAVE_CONF, 1);
  std::string error;
  auto b = makeDeviceBackend(error);
  if (!b) GTEST_SKIP() << "no OpenAL output here: " << error;
  Voice v = b->createVoice();
  VoiceParams p;
  p.gain = 0.2f;
  b->setParams(v, p);

  b->start(v, clipOf(0.5), 0.1);
  EXPECT_TRUE(b->playing(v));
  EXPECT_GE(b->time(v), 0.1);
  std::this_thread::sleep_for(100ms);
  b->setPaused(v, true);
  EXPECT_TRUE(b->paused(v));
  EXPECT_FALSE(b->playing(v));
  const double at = b->time(v);
  EXPECT_GE(at, 0.1);  // a starved mixer may not have moved yet
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(b->time(v), at);
  b->setPaused(v, false);
  EXPECT_TRUE(waitFor([&] { return !b->playing(v); })) << "a clip that does not loop ends";
  EXPECT_EQ(b->time(v), 0.0);

  p.loop = true;
  b->setParams(v, p);
  b->start(v, clipOf(0.05), 0);
  std::this_thread::sleep_for(150ms);
  EXPECT_TRUE(b->playing(v));
  b->seek(v, 0.02);
  b->stop(v);
  EXPECT_FALSE(b->playing(v));
  EXPECT_EQ(b->time(v), 0.0);

  b->destroyVoice(v);
  EXPECT_EQ(b->voiceCount(), 0);
}

}  // namespace
