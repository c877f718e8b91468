/*
 * Turns a level's index into an engine preset, a highlighted entry, a description and two stored
 * numbers. onStart replays the stored index through SelectGQLevel, so a scene start and a player's
 * choice take the same path.
 */
#include "game/SettingsManager.h"

#include "platform/render/Quality.h"

void GQLevel::describe(platform::TypeBuilder<GQLevel>& t) {
  t.field("description", &GQLevel::description)
      .field("objUI_selected", &GQLevel::objUI_selected)
      .field("renderDistance", &GQLevel::renderDistance);
}

void SettingsManager::onStart() { SelectGQLevel(platform::Prefs::getInt("QualityLevel", 2)); }

// The whole list is walked so that the other levels' markers go off as the chosen one goes on. An
// index outside the list, such as 5 with three levels, matches no entry: the markers go off, while
// preset, text and store stay as they were.
void SettingsManager::SelectGQLevel(int _level) {
  for (int i = 0; i < static_cast<int>(levels.size()); ++i) {
    GQLevel& l = levels[static_cast<size_t>(i)];
    if (i == _level) {
      platform::render::QualitySettings::setLevel(_level, true);
      if (l.objUI_selected) l.objUI_selected->setActive(true);
      if (txtGQDescription) txtGQDescription->setText(l.description);
      platform::Prefs::setInt("QualityLevel", _level);
      platform::Prefs::setInt("RenderDistance", l.renderDistance);
    } else if (l.objUI_selected) {
      l.objUI_selected->setActive(false);
    }
  }
}

void SettingsManager::describe(platform::TypeBuilder<SettingsManager>& t) {
  t.field("txtGQDescription", &SettingsManager::txtGQDescription).field("levels", &SettingsManager::levels);
  t.op("SelectGQLevel", &SettingsManager::SelectGQLevel);
}

PLATFORM_REGISTER(SettingsManager);
