#pragma once
// The locomotives' paint schemes and data sheets: a LocomotiveDetails on each locomotive template
// (and on the steam locomotive's tender, which takes the locomotive's paint), naming the painted
// shell's renderers and the paints, one material each, in content/materials/stock/.
#include <string>
#include <vector>

#include "StockTemplates.h"

namespace stock {

struct PaintScheme {
  std::string name;      // shown in the lobby
  std::string material;  // materials/stock/NAME.json
};

struct LocomotiveSheet {
  std::string file;    // the template, relative to the content folder
  std::string locoID;  // the same in the lobby and in the game scene
  std::string model, fuelTank, buildYear;
  std::vector<PaintScheme> paints;  // the first is the template's own
};

// The locomotives as the lobby lists them: diesel, electric, steam. New ones are appended only,
// so a stored choice keeps its meaning.
const std::vector<LocomotiveSheet>& locomotiveSheets();
// Vehicles that carry a locomotive's paints (and locoID) without being one the lobby lists: the
// steam locomotive's tender, and the diesel that runs as a wagon. Their data sheet stays empty.
struct PaintCarrier {
  const char* file;
  const char* locoID;
};
inline constexpr PaintCarrier kPaintCarriers[] = {{"templates/tender.json", "steam"}, {"templates/diesel_unit.json", "diesel"}};

// Adds the LocomotiveDetails to the dressed templates among `files`; false with `error` naming
// the template when one has no painted shell.
bool addPaints(std::vector<TemplateFile>& files, std::string& error);

}  // namespace stock
