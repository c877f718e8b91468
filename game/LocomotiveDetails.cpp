/*
 * Turns the index selectedPaint into meshes and materials on the model. NextPaint, PrevPaint and
 * the first onEnable all set the index and then call ApplyPaint, which stores it only once the
 * paint has gone on, so a paint it refuses never replaces the stored one.
 */
#include "game/LocomotiveDetails.h"

#include "game/Stepping.h"

using namespace platform;

void LocoPaint::describe(TypeBuilder<LocoPaint>& t) {
  t.field("name", &LocoPaint::name).field("material", &LocoPaint::material).field("meshes", &LocoPaint::meshes);
}

const LocoPaint* LocomotiveDetails::SelectedPaint() const {
  if (selectedPaint < 0 || selectedPaint >= static_cast<int>(paints.size())) {
    log::error("LocomotiveDetails " + locoID + ": no paint at index " + std::to_string(selectedPaint) + " of " +
               std::to_string(paints.size()));
    return nullptr;
  }
  // Points into paints, so it must not be kept across a change to that list.
  return &paints[selectedPaint];
}

void LocomotiveDetails::NextPaint() {
  selectedPaint = lobby::nextIndex(selectedPaint, static_cast<int>(paints.size()));
  ApplyPaint();
}

void LocomotiveDetails::PrevPaint() {
  selectedPaint = lobby::previousIndex(selectedPaint, static_cast<int>(paints.size()));
  ApplyPaint();
}

void LocomotiveDetails::ApplyPaint() {
  const LocoPaint* paint = SelectedPaint();
  if (!paint) return;
  // Checked before anything is touched, so the model is never left half dressed: 2 meshes for 3
  // holders are refused, while 4 for 3 pass and the last is ignored.
  if (paint->meshes.size() < meshFilters.size()) {
    log::error("LocomotiveDetails " + locoID + ": paint \"" + paint->name + "\" has " + std::to_string(paint->meshes.size()) +
               " meshes for " + std::to_string(meshFilters.size()) + " mesh holders");
    return;
  }
  // An empty holder is skipped but still uses up its index, which keeps the later pairs matched.
  for (size_t i = 0; i < meshFilters.size(); ++i)
    if (auto* f = meshFilters[i].get()) f->mesh = paint->meshes[i];
  for (auto& r : allRenderes)
    if (auto* renderer = r.get()) {
      // The paint is the renderer's first material; any further ones (glass, trim) stay.
      if (renderer->materials.empty()) renderer->materials.push_back(paint->material);
      else renderer->materials[0] = paint->material;
    }
  Prefs::setInt(paintKey(), selectedPaint);
}

void LocomotiveDetails::onEnable() {
  if (painted_) return;
  // Set before the mode test, so the first activation counts even in a service. Later ones, as
  // when the lobby steps through its models, do not reload the paint.
  painted_ = true;
  Engine& engine = Engine::current();
  // Scene 0 is accepted in whatever mode: GAME-MODE may still say SERVICE from the last game when
  // the lobby opens.
  if (Prefs::getString("GAME-MODE", "") != "FREEBUILD" && engine.activeSceneIndex() != 0) return;
  selectedPaint = Prefs::getInt(paintKey(), 0);
  ApplyPaint();
}

void LocomotiveDetails::describe(TypeBuilder<LocomotiveDetails>& t) {
  t.field("locoID", &LocomotiveDetails::locoID)
      .field("l_model", &LocomotiveDetails::l_model)
      .field("l_outputHP", &LocomotiveDetails::l_outputHP)
      .field("l_outputKW", &LocomotiveDetails::l_outputKW)
      .field("l_weight", &LocomotiveDetails::l_weight)
      .field("l_fuelTankCapacity", &LocomotiveDetails::l_fuelTankCapacity)
      .field("l_buildYear", &LocomotiveDetails::l_buildYear)
      .field("l_topSpeed", &LocomotiveDetails::l_topSpeed)
      .field("selectedPaint", &LocomotiveDetails::selectedPaint)
      .field("allRenderes", &LocomotiveDetails::allRenderes)
      .field("meshFilters", &LocomotiveDetails::meshFilters)
      .field("paints", &LocomotiveDetails::paints);
  t.op("NextPaint", &LocomotiveDetails::NextPaint).op("PrevPaint", &LocomotiveDetails::PrevPaint).op("ApplyPaint", &LocomotiveDetails::ApplyPaint);
}

PLATFORM_REGISTER(LocomotiveDetails);
