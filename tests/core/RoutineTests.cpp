/*
 * Checks when routines and delayed calls resume, counted in frames of fixed length. Waiter's
 * routines append a word to its log after a wait, so the log shows what has resumed and in which
 * order. startRoutine runs a routine up to its first wait, and the engine frames driven by run
 * take it further.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"

using namespace platform;

namespace {

class Waiter : public Component {
 public:
  std::vector<std::string> log;
  Routine waitGame(float s) {
    log.push_back("begin");
    co_await waitSeconds(s);
    log.push_back("game");
  }
  Routine waitReal(float s) {
    co_await waitRealSeconds(s);
    log.push_back("real");
  }
  Routine endOfFrame() {
    co_await waitEndOfFrame();
    log.push_back("eof");
  }
  Routine child() {
    co_await waitSeconds(0.05f);
    log.push_back("child");
  }
  Routine parent() {
    co_await child();
    log.push_back("parent");
  }
  Routine forever() {
    for (;;) {
      co_await nextFrame();
      log.push_back("tick");
    }
  }
};

struct Routines : ::testing::Test {
  Engine engine;
  // Members are initialised in declaration order: the object needs the engine above it, and the
  // component needs the object.
  SceneObject* o = engine.createObject("W");
  Waiter* w = o->addComponent<Waiter>();
  void run(int frames, float dt = 0.01f) {
    for (int i = 0; i < frames; ++i) engine.frame(dt);
  }
};

TEST_F(Routines, GameTimeWaitsRunToTheFirstWaitAtOnce) {
  w->startRoutine(w->waitGame(0.1f));
  EXPECT_EQ(w->log, (std::vector<std::string>{"begin"}));
  // Nine frames of 0.01 reach 0.09, short of the wait of 0.1. Two more reach 0.11, which leaves
  // room for rounding at the exact end.
  run(9);
  EXPECT_EQ(w->log.size(), 1u);
  run(2);
  EXPECT_EQ(w->log.back(), "game");
}

TEST_F(Routines, RealTimeWaitsIgnoreTimeScaleZero) {
  Time::setTimeScale(0);
  w->startRoutine(w->waitGame(0.05f));
  w->startRoutine(w->waitReal(0.05f));
  run(10);
  // The scale is static state, so it is set back to 1 for the tests that follow.
  Time::setTimeScale(1);
  EXPECT_EQ(w->log, (std::vector<std::string>{"begin", "real"}));
}

TEST_F(Routines, EndOfFrameResumesAfterRenderingTheSameFrame) {
  w->startRoutine(w->endOfFrame());
  EXPECT_TRUE(w->log.empty());
  run(1);
  EXPECT_EQ(w->log, (std::vector<std::string>{"eof"}));
}

TEST_F(Routines, AwaitingAnotherRoutineWaitsForItsEnd) {
  w->startRoutine(w->parent());
  // Three frames reach 0.03 of the child's 0.05. After seven the child has ended and the parent
  // has gone on.
  run(3);
  EXPECT_TRUE(w->log.empty());
  run(4);
  EXPECT_EQ(w->log, (std::vector<std::string>{"child", "parent"}));
}

TEST_F(Routines, DeactivationAndDestructionEndRoutines) {
  w->startRoutine(w->forever());
  run(3);
  EXPECT_EQ(w->log.size(), 3u);
  o->setActive(false);
  run(3);
  o->setActive(true);
  run(3);
  EXPECT_EQ(w->log.size(), 3u);  // not resumed by reactivation
  w->startRoutine(w->forever());
  run(2);
  EXPECT_EQ(w->log.size(), 5u);
  engine.destroy(o);
  run(1);
  EXPECT_EQ(engine.liveRoutineCount(), 0);
}

TEST_F(Routines, StopOneOrAll) {
  RoutineId a = w->startRoutine(w->forever());
  w->startRoutine(w->forever());
  run(1);
  // Both routines add one tick in each frame, so a single further tick after the stop shows that
  // the other still runs.
  EXPECT_EQ(w->log.size(), 2u);
  w->stopRoutine(a);
  run(1);
  EXPECT_EQ(w->log.size(), 3u);
  w->stopAllRoutines();
  run(1);
  EXPECT_EQ(w->log.size(), 3u);
}

TEST_F(Routines, CannotStartOnAnInactiveObject) {
  o->setActive(false);
  log::Capture cap;
  EXPECT_FALSE(w->startRoutine(w->forever()));
  EXPECT_TRUE(cap.contains(log::Level::Warning, "inactive"));
}

TEST(DelayedCalls, RunNamedOperationsLaterAndCancel) {
  Engine engine;
  SceneObject* o = engine.createObject("H");
  auto* h = o->addComponent<Holder>();
  h->invoke("Ping", 0.05f);
  // Four frames reach 0.04 of the 0.05 delay, and the next two pass it.
  for (int i = 0; i < 4; ++i) engine.frame(0.01f);
  EXPECT_EQ(h->calls, 0);
  EXPECT_TRUE(h->isInvoking("Ping"));
  for (int i = 0; i < 2; ++i) engine.frame(0.01f);
  EXPECT_EQ(h->calls, 1);
  EXPECT_FALSE(h->isInvoking("Ping"));
  h->invoke("Ping", 0.01f);
  h->cancelInvoke("Ping");
  engine.frame(0.05f);
  EXPECT_EQ(h->calls, 1);
  log::Capture cap;
  h->invoke("Nope", 0);
  EXPECT_TRUE(cap.contains(log::Level::Warning, "Nope"));
}

}  // namespace
