#pragma once
// The freight side of the stock, applied to the dressed templates: every wagon's panel picture,
// the hopper wagon as the yard's cargo car (empty at the start), and the second diesel, a
// locomotive that runs as a wagon and adds its power to the train's.
#include <string>
#include <vector>

#include "StockTemplates.h"

namespace stock {

constexpr double kUnitPower = 3600;  // the second diesel's power, added to the leading locomotive's

// The panel picture of a wagon template ("templates/x.json" → "textures/wagons/x.png").
std::string wagonIconOf(const std::string& templatePath);

// Adds templates/diesel_unit.json and sets the pictures and the hopper's cargo on `files`;
// false with `error` naming the template that is not as expected.
bool freightStock(std::vector<TemplateFile>& files, std::string& error);

}  // namespace stock
