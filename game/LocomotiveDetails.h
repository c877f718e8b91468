#pragma once
// A locomotive that can be painted, in the lobby and in the game scene: its data sheet, its paint
// schemes, and which renderers and mesh holders a paint dresses. The same model carries the same
// locoID in both scenes, so the paint chosen in the lobby carries over to free build.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Core.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

// One paint scheme.
struct LocoPaint {
  std::string name;                                           // shown in the paint label
  std::shared_ptr<platform::render::Material> material;       // for every renderer of allRenderes
  std::vector<std::shared_ptr<platform::render::Mesh>> meshes;  // entry i for meshFilters[i]

  static void describe(platform::TypeBuilder<LocoPaint>& t);
};

class LocomotiveDetails : public platform::Component {
 public:
  std::string locoID;
  std::string l_model, l_outputHP, l_outputKW, l_weight, l_fuelTankCapacity, l_buildYear;
  std::string l_topSpeed;  // the data sheet's top speed, shown beside the others
  int selectedPaint = 0;
  std::vector<platform::Ref<platform::render::MeshRenderer>> allRenderes;
  std::vector<platform::Ref<platform::render::MeshFilter>> meshFilters;
  std::vector<LocoPaint> paints;

  // paints[selectedPaint]; null, with an error logged, when selectedPaint is outside the list.
  const LocoPaint* SelectedPaint() const;

  void NextPaint();
  void PrevPaint();
  // Puts the selected paint on the model and stores the choice under "LocoPaint_" + locoID.
  void ApplyPaint();

  // The preference key of this model's paint.
  std::string paintKey() const { return "LocoPaint_" + locoID; }

  // The stored paint goes on when the object first becomes active: in the lobby and in free
  // build; in a service the locomotive keeps its template's paint.
  void onEnable() override;

  static void describe(platform::TypeBuilder<LocomotiveDetails>& t);

 private:
  bool painted_ = false;
};
