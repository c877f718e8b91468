// Particle emitters: counts for a rate and seed, bursts, stop against clear, shapes, spaces.
#include <gtest/gtest.h>

#include "platform/core/Core.h"
#include "platform/fx/FxSystem.h"
#include "platform/fx/ParticleEmitter.h"
#include "platform/fx/ParticleSimulation.h"

using namespace platform;
using namespace platform::fx;

namespace {

// Checks particle emission at two levels, with seeds fixed where particles are compared one by
// one. The first tests step a bare ParticleSimulation from simWith, which gives it a constant rate
// and lifetime and an identity frame before the first step. The Emitters fixture then runs
// ParticleEmitter components through Engine::frame, where the registered FxSystem steps them and,
// with drawParticles on, puts batches in the shared FrameDrawLists. The last tests let an FxSystem
// die before its engine, and write a loaded emitter back to JSON.
ParticleSimulation simWith(float rate, float lifetime, std::uint64_t seed = 7) {
  ParticleSimulation s(seed);
  s.settings.rateOverTime = rate;
  s.settings.startLifetime = RandomRange(lifetime);
  s.setEmitterFrame(Mat4(1.0f));
  return s;
}

// The expected count is rate × dt × steps, and a lifetime of 100 s lets nothing die meanwhile.
// Fractions must carry from step to step: 25 × 0.02 is half a particle, so 50 steps give 25, where
// rounding each step down would give none.
TEST(ParticleSimulation, CountFollowsTheRateOverTime) {
  struct Case {
    float rate, dt;
    int steps, expected;
  };
  for (const Case& c : {Case{10, 0.1f, 20, 20}, Case{25, 0.02f, 50, 25}, Case{3, 0.1f, 10, 3}, Case{0, 0.1f, 10, 0},
                        Case{1000, 0.016f, 10, 160}}) {
    ParticleSimulation s = simWith(c.rate, 100);
    for (int i = 0; i < c.steps; ++i) s.step(c.dt);
    EXPECT_EQ(s.count(), c.expected) << "rate " << c.rate << " dt " << c.dt;
  }
}

TEST(ParticleSimulation, LifetimeSetsTheSteadyCount) {
  // A lifetime of 1.05 falls between the steps at 1.0 and 1.1, so rounding in the summed ages
  // cannot change the count.
  ParticleSimulation s = simWith(10, 1.05f);
  for (int i = 0; i < 100; ++i) s.step(0.1f);
  EXPECT_EQ(s.count(), 11);  // ages 0, 0.1 … 1.0 are alive after each step
  for (const Particle& p : s.particles()) EXPECT_LT(p.age, 1.05f);
}

// Ten particles a step reach the limit of 30 after three steps. The other seven steps, and the
// burst after them, must add nothing.
TEST(ParticleSimulation, MaximumCapsEmissionAndBursts) {
  ParticleSimulation s = simWith(100, 100);
  s.settings.maxParticles = 30;
  for (int i = 0; i < 10; ++i) s.step(0.1f);
  EXPECT_EQ(s.count(), 30);
  s.emit(10);
  EXPECT_EQ(s.count(), 30);
}

TEST(ParticleSimulation, TheSameSeedGivesTheSameParticles) {
  auto run = [](std::uint64_t seed) {
    ParticleSimulation s = simWith(50, 2);
    // Reseeding comes before the first step, so it replaces simWith's seed 7 before a random value
    // is drawn.
    s.reseed(seed);
    s.settings.startSpeed = RandomRange(1, 5);
    s.settings.startSize = RandomRange(0.5f, 2);
    s.settings.shape = EmitterShape::Sphere;
    for (int i = 0; i < 30; ++i) s.step(0.05f);
    return s.particles();
  };
  auto a = run(42), b = run(42), c = run(43);
  // Thirty steps of 0.05 s cover 1.5 s, less than the 2 s lifetime, so the seed has no say in the
  // count. These asserts also keep the indexing of b and c in range below.
  ASSERT_EQ(a.size(), b.size());
  ASSERT_EQ(a.size(), c.size());
  bool differs = false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].position, b[i].position);
    EXPECT_EQ(a[i].size, b[i].size);
    differs |= a[i].position != c[i].position;
  }
  EXPECT_TRUE(differs);
}

// With no rate over time, only movement emits: ten moves of one unit at 2 per unit make 20. The
// first move is measured from the identity frame that simWith set.
TEST(ParticleSimulation, RateOverDistanceCountsTheWayTheEmitterMoved) {
  ParticleSimulation s = simWith(0, 100);
  s.settings.rateOverDistance = 2;
  s.settings.space = SimulationSpace::World;
  for (int i = 1; i <= 10; ++i) {
    s.setEmitterFrame(glm::translate(Mat4(1.0f), Vec3(i, 0, 0)));
    s.step(0.1f);
  }
  EXPECT_EQ(s.count(), 20);
  // Spread along the way, not heaped at the stops.
  float minX = 1e9f, maxX = -1e9f;
  for (auto& p : s.particles()) minX = std::min(minX, p.position.x), maxX = std::max(maxX, p.position.x);
  EXPECT_LT(minX, 1.0f);
  EXPECT_GT(maxX, 9.0f);
}

// A particle at rest at the origin falls for ten steps. Velocity changes before position, so the
// drop is 9.81 × 0.01 × (1 + … + 10) = 5.3955, against 4.905 for the exact curve. In local space
// gravity has to be turned into the emitter's axes first; otherwise, with the emitter turned by 90
// degrees, the fall would show in z rather than y.
TEST(ParticleSimulation, GravityPullsDownInWorldAxes) {
  for (SimulationSpace space : {SimulationSpace::World, SimulationSpace::Local}) {
    ParticleSimulation s = simWith(0, 100);
    s.settings.space = space;
    s.settings.startSpeed = RandomRange(0.0f);
    s.settings.gravityModifier = 1;
    s.settings.radius = 0;
    s.setEmitterFrame(glm::mat4_cast(math::euler(90, 0, 0)));  // emitter turned on its side
    s.emit(1);
    for (int i = 0; i < 10; ++i) s.step(0.1f);
    const Vec3 w = s.worldPosition(s.particles()[0]);
    EXPECT_NEAR(w.y, -0.5f * 9.81f * 1.1f, 0.1f) << int(space);  // explicit Euler: Σ 9.81·0.1·k·0.1
    EXPECT_NEAR(w.x, 0.0f, 1e-4f);
    EXPECT_NEAR(w.z, 0.0f, 1e-4f);
  }
}

TEST(ParticleSimulation, LocalParticlesMoveWithTheEmitterAndWorldOnesStay) {
  for (SimulationSpace space : {SimulationSpace::World, SimulationSpace::Local}) {
    ParticleSimulation s = simWith(0, 100);
    s.settings.space = space;
    s.settings.startSpeed = RandomRange(0.0f);
    s.settings.radius = 0;
    // The particle is born before the emitter moves. Its world x is then 5 if it is stored
    // relative to the emitter, and 0 if it is stored in world axes.
    s.emit(1);
    s.setEmitterFrame(glm::translate(Mat4(1.0f), Vec3(5, 0, 0)));
    s.step(0.1f);
    EXPECT_NEAR(s.worldPosition(s.particles()[0]).x, space == SimulationSpace::Local ? 5.0f : 0.0f, 1e-5f);
  }
}

TEST(ParticleSimulation, ShapesPlaceAndAimTheParticles) {
  // No shape is set here, so this and the next block test the default cone. Angle 0 and radius 0
  // shrink it to a single ray, and the turn of 90 degrees about y takes the emitter's forward z
  // axis to world x.
  ParticleSimulation cone = simWith(0, 100);
  cone.settings.angle = 0;
  cone.settings.radius = 0;
  cone.settings.startSpeed = RandomRange(2.0f);
  cone.settings.space = SimulationSpace::World;
  cone.setEmitterFrame(glm::mat4_cast(math::euler(0, 90, 0)));  // facing +x
  cone.emit(20);
  for (auto& p : cone.particles()) {
    EXPECT_NEAR(p.velocity.x, 2.0f, 1e-4f);
    EXPECT_NEAR(glm::length(p.position), 0.0f, 1e-5f);
  }

  ParticleSimulation wide = simWith(0, 100);
  wide.settings.angle = 30;
  wide.emit(200);
  for (auto& p : wide.particles()) {
    EXPECT_LE(glm::length(Vec2(p.position)), 1.0f + 1e-5f);
    // The angle is measured from the axis to the side of the cone, so at 30 degrees the z part of
    // a unit direction is at least cos 30°, about 0.866.
    EXPECT_GE(glm::normalize(p.velocity).z, std::cos(30 * math::kDeg2Rad) - 1e-4f);
  }

  ParticleSimulation sphere = simWith(0, 100);
  sphere.settings.shape = EmitterShape::Sphere;
  sphere.settings.radius = 3;
  sphere.emit(200);
  int below = 0;
  for (auto& p : sphere.particles()) {
    EXPECT_LE(glm::length(p.position), 3.0f + 1e-4f);
    EXPECT_GT(glm::dot(p.position, p.velocity), -1e-4f);  // outwards
    below += p.velocity.z < 0;
  }
  // An even spread sends about 100 of the 200 particles towards negative z. The bound of 50 leaves
  // room for chance, yet a half sphere facing forwards would fail it.
  EXPECT_GT(below, 50);

  ParticleSimulation box = simWith(0, 100);
  box.settings.shape = EmitterShape::Box;
  // boxSize holds full edge lengths, so positions reach half of each to either side: 1, 2 and 3.
  box.settings.boxSize = Vec3(2, 4, 6);
  box.emit(200);
  for (auto& p : box.particles()) {
    EXPECT_LE(std::abs(p.position.x), 1.0f);
    EXPECT_LE(std::abs(p.position.y), 2.0f);
    EXPECT_LE(std::abs(p.position.z), 3.0f);
  }
}

TEST(ParticleSimulation, RandomStartValuesStayBetweenTheTwo) {
  ParticleSimulation s = simWith(0, 100);
  s.settings.startLifetime = RandomRange(2, 4);
  s.settings.startColour = RandomColour(Vec4(1, 0, 0, 1), Vec4(0, 0, 1, 1));
  s.emit(300);
  float lo = 10, hi = 0;
  for (auto& p : s.particles()) {
    lo = std::min(lo, p.lifetime), hi = std::max(hi, p.lifetime);
    // Red and blue add up to 1 only if one random factor blends the whole colour, as in 0.75 red
    // with 0.25 blue. A separate draw for each channel would break the sum.
    EXPECT_NEAR(p.colour.r + p.colour.b, 1.0f, 1e-5f);
  }
  EXPECT_GE(lo, 2.0f);
  EXPECT_LE(hi, 4.0f);
  // The two tighter bounds show that the draws fill the range: among 300 of them, some must land
  // in the lowest and some in the highest tenth of 2 to 4.
  EXPECT_LT(lo, 2.2f);
  EXPECT_GT(hi, 3.8f);
}

// ---- the component ----------------------------------------------------------------------------

struct Emitters : ::testing::Test {
  // Declared before the engine, so it is destroyed after it; the destructor still takes it out of
  // the engine while both are alive.
  FxSystem fx;
  Engine engine;
  Emitters() {
    fx.drawParticles = false;
    engine.addSystem(&fx);
  }
  ~Emitters() override { engine.removeSystem(&fx); }
  // The engine owns the object, so the pointer is good only until that object is destroyed. The
  // emitter starts emitting without a call to play().
  ParticleEmitter* emitter(float rate, float lifetime, int seed = 5) {
    auto* e = engine.createObject("Smoke")->addComponent<ParticleEmitter>();
    e->setSeed(seed);
    e->setRateOverTime(rate);
    e->setStartLifetime(RandomRange(lifetime));
    return e;
  }
  void frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
};

// One particle is born each frame. After stop() the ages run from 0 to 1.0; five frames later they
// run from 0.5 to 1.5, and the five above 1.05 are gone. Six more frames take the youngest to 1.1.
// clear() empties the emitter but leaves it emitting, so two frames bring two new particles.
TEST_F(Emitters, StopLetsParticlesDieAndClearRemovesThemAtOnce) {
  ParticleEmitter* e = emitter(10, 1.05f);
  frames(20);
  EXPECT_EQ(e->particleCount(), 11);
  e->stop();
  EXPECT_FALSE(e->isEmitting());
  frames(5);
  EXPECT_EQ(e->particleCount(), 6);  // the five oldest have died
  frames(6);
  EXPECT_EQ(e->particleCount(), 0);

  e->play();
  frames(5);
  EXPECT_EQ(e->particleCount(), 5);
  e->clear();
  EXPECT_EQ(e->particleCount(), 0);
  EXPECT_TRUE(e->isEmitting());
  frames(2);
  EXPECT_EQ(e->particleCount(), 2);
}

TEST_F(Emitters, EmitBurstsWhetherEmittingOrNot) {
  ParticleEmitter* e = emitter(0, 0.5f);
  e->stop();
  e->emit(40);
  EXPECT_EQ(e->particleCount(), 40);
  frames(6);
  EXPECT_EQ(e->particleCount(), 0);
  // A negative count emits nothing.
  e->emit(-3);
  EXPECT_EQ(e->particleCount(), 0);
}

TEST_F(Emitters, SizeAndColourFollowTheLifetimeCurves) {
  ParticleEmitter* e = emitter(0, 1.0f);
  e->setStartSize(RandomRange(2.0f));
  e->setSizeOverLifetime(FloatCurve::linear(0, 1, 1, 0));
  e->setColourOverLifetime({{0, Vec4(1, 1, 1, 1)}, {1, Vec4(1, 1, 1, 0)}});
  e->emit(1);
  frames(5);  // half its life
  const Particle& p = e->simulation().particles()[0];
  // The curve multiplies the start size: 2 × 0.5 at half the lifetime gives 1. Alpha has likewise
  // fallen halfway to 0.
  EXPECT_NEAR(p.size, 1.0f, 0.05f);
  EXPECT_NEAR(p.colour.a, 0.5f, 0.03f);
}

TEST_F(Emitters, SettingsComeFromContentAndNegativesAreClampedWithAWarning) {
  log::Capture cap;
  log::setEcho(false);
  std::string error;
  const bool ok = engine.loadSceneDocument(json::parse(R"({"objects": [{"name": "Chimney", "components": [
    {"type": "ParticleEmitter", "fields": {"rateOverTime": -5, "startLifetime": [-1, 3], "startSize": [0.5, 1.5],
      "startColour": [[1, 0, 0, 1], [1, 1, 0, 1]], "shape": 1, "simulationSpace": 1, "randomSeed": 9,
      "colourOverLifetime": [[0, [1, 1, 1, 1]], [1, [1, 1, 1, 0]]], "sizeOverLifetime": [[0, 1, 0, 0], [1, 2, 0, 0]],
      "blend": 1, "maxParticles": 50}}]}]})"),
                                           "test", error);
  // Echo comes back on before the assert, since a failed assert leaves the test at once and would
  // keep it off for later tests.
  log::setEcho(true);
  ASSERT_TRUE(ok) << error;
  auto* e = engine.find("Chimney")->getComponent<ParticleEmitter>();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->rateOverTime(), 0.0f);
  EXPECT_TRUE(cap.contains(log::Level::Warning, "rateOverTime"));
  EXPECT_TRUE(cap.contains(log::Level::Warning, "startLifetime"));
  EXPECT_TRUE(cap.contains(log::Level::Warning, "Chimney"));
  const int warnings = cap.count(log::Level::Warning);
  frames(10);
  EXPECT_EQ(e->particleCount(), 0);
  EXPECT_EQ(cap.count(log::Level::Warning), warnings);  // once, not every frame
  e->setRateOverTime(10);
  frames(10);
  EXPECT_GT(e->particleCount(), 0);
  // One second at 10 a second gives at most 10. Fewer may be left, because the lower end of the
  // lifetime range was negative and has been clamped.
  EXPECT_LE(e->particleCount(), 10);
  // Operations for event lists.
  TypeRegistry::get().find("ParticleEmitter")->call(e, "Emit", Arg(100));
  // The burst of 100 stops at the maxParticles of 50 from the content, with the particles already
  // alive counted in.
  EXPECT_EQ(e->particleCount(), 50);
}

TEST_F(Emitters, BatchesGoToTheRendererInWorldSpace) {
  fx.drawParticles = true;
  // The draw lists are shared by the whole process, so they are emptied before and after this
  // test.
  render::FrameDrawLists::get().clear();
  ParticleEmitter* e = emitter(0, 10);
  auto tex = std::make_shared<render::Texture>();
  e->setTexture(tex);
  e->setBlend(render::ParticleBlend::Additive);
  e->setStartSpeed(RandomRange(0.0f));
  e->sceneObject().transform().setPosition(Vec3(3, 4, 5));
  e->emit(7);
  emitter(10, 1)->stop();  // nothing alive: no batch
  frames(1);
  auto& batches = render::FrameDrawLists::get().particles;
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].texture, tex.get());
  EXPECT_EQ(batches[0].blend, render::ParticleBlend::Additive);
  ASSERT_EQ(batches[0].particles.size(), 7u);
  // With no start speed, the only offset from the emitter is the place of birth, within the
  // default radius of 1.
  EXPECT_NEAR(glm::distance(batches[0].particles[0].position, Vec3(3, 4, 5)), 0.0f, 1.0f + 1e-4f);
  // Without a renderer to clear them, last frame's batches do not pile up.
  frames(10);
  EXPECT_EQ(render::FrameDrawLists::get().particles.size(), 1u);
  render::FrameDrawLists::get().clear();
}

TEST_F(Emitters, ADestroyedEmitterLeavesTheSystem) {
  ParticleEmitter* e = emitter(10, 1);
  frames(2);
  EXPECT_EQ(fx.emitters().size(), 1u);
  engine.destroy(&e->sceneObject());
  frames(2);
  EXPECT_TRUE(fx.emitters().empty());
}

}  // namespace

namespace {

TEST(FxSystemLifetime, AnEngineOutlivingItsEffectsSystemStaysSafe) {
  Engine engine;
  ParticleEmitter* e = nullptr;
  {
    // This system goes out of scope while still registered. The later frame and destroy()
    // therefore work only if neither the engine nor the emitter still reaches for it.
    FxSystem fx;
    fx.drawParticles = false;
    engine.addSystem(&fx);
    e = engine.createObject("Smoke")->addComponent<ParticleEmitter>();
    engine.frame(0.1f);
    EXPECT_EQ(e->particleCount(), 1);
  }
  engine.frame(0.1f);
  EXPECT_EQ(e->particleCount(), 1);  // stands still without a system
  engine.destroy(&e->sceneObject());
  engine.frame(0.1f);
}

}  // namespace

namespace {

TEST(EmitterContent, WritesBackWhatItRead) {
  FxSystem fx;
  fx.drawParticles = false;
  Engine engine;
  engine.addSystem(&fx);
  const json scene = json::parse(R"({"objects": [{"name": "Sparks", "components": [
    {"type": "ParticleEmitter", "fields": {"rateOverTime": 12.5, "startLifetime": [0.2, 0.4], "startSpeed": 3,
      "startColour": [[1, 0.5, 0, 1], [1, 1, 0.2, 1]], "startSize": [0.1, 0.2], "shape": 2, "boxSize": [1, 2, 3],
      "colourOverLifetime": [[0, [1, 1, 1, 1]], [1, [1, 0, 0, 0]]], "blend": 1, "randomSeed": 4}}]}]})");
  std::string error;
  ASSERT_TRUE(engine.loadSceneDocument(scene, "first", error)) << error;
  const json written = writeObjects({engine.find("Sparks")});
  const json fields = written["objects"][0]["components"][0]["fields"];
  // The comparison is exact: a 0.2 written back as 0.200000003, its nearest float, would fail.
  EXPECT_EQ(fields["startLifetime"], json::parse("[0.2, 0.4]"));
  EXPECT_EQ(fields["startSpeed"], json(3.0));
  EXPECT_EQ(fields["startColour"], json::parse("[[1, 0.5, 0, 1], [1, 1, 0.2, 1]]"));
  EXPECT_EQ(fields["colourOverLifetime"], json::parse("[[0, [1, 1, 1, 1]], [1, [1, 0, 0, 0]]]"));
  ASSERT_TRUE(engine.loadSceneDocument(written, "second", error)) << error;
  EXPECT_EQ(writeObjects({engine.find("Sparks")}), written);
  // Copies of an emitter with a fixed seed emit the same particles.
  auto* a = engine.find("Sparks")->getComponent<ParticleEmitter>();
  auto* b = engine.instantiate(*engine.find("Sparks"))->getComponent<ParticleEmitter>();
  a->emit(5);
  b->emit(5);
  // No frame has run, so both generators start from seed 4. The fifth particle matches only if all
  // the draws before it matched too.
  EXPECT_EQ(a->simulation().particles()[4].velocity, b->simulation().particles()[4].velocity);
  engine.removeSystem(&fx);
}

}  // namespace
