// The hardest cases of the rail guidance acceptance scene, shortened: a change that derails trains
// or lets them wander off the centre line fails here.
#include <gtest/gtest.h>

#include "RailScene.h"

using namespace railscene;

namespace {

class Acceptance : public ::testing::TestWithParam<CaseSetup> {};

TEST_P(Acceptance, StaysWithinTheBar) {
  CaseResult r = runCase(GetParam());
  EXPECT_EQ(r.derailments, 0);
  EXPECT_LE(r.maxLateral, r.lateralBar) << r.note;
  EXPECT_LE(r.maxVertical, 0.02);
  EXPECT_LE(r.maxRoll, 1.0);
  EXPECT_LE(r.maxPitch, 1.0);
  EXPECT_LE(r.maxSpeedError, 1.0);
  if (r.creep >= 0) {
    EXPECT_LE(r.creep, 0.01);
  }
  EXPECT_EQ(r.wrongBranch, 0) << r.note;
  EXPECT_TRUE(r.withinBar()) << r.name;
}

std::vector<CaseSetup> hardest() {
  std::vector<CaseSetup> out;
  for (auto& c : acceptanceCases(150)) {
    bool fast40 = c.kind == CaseSetup::Kind::Run && c.wagons == 40 && c.kmh == 120;
    bool other = c.kind != CaseSetup::Kind::Run && !(c.kind == CaseSetup::Kind::Hold && !c.onGrade);
    if (fast40 || other) out.push_back(c);
  }
  // Baked pieces joined on tight curves: each bogie must follow the next piece's line, not the
  // straight overrun of the piece it is leaving.
  for (auto& c : joinCases({30, 45}))
    if (c.kmh == 40) out.push_back(c);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Rails, Acceptance, ::testing::ValuesIn(hardest()), [](const auto& info) {
  std::string n;
  for (char ch : info.param.name) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return n;
});

}  // namespace
