#pragma once
// The lobby's controller: shows one locomotive at a time with its data sheet, steps through the
// locomotives and the shown one's paints, lists the services, and starts the game scene in a
// service or in free build. Every choice goes to the preference store at once.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Core.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

class TaskList;
class LocomotiveDetails;

class LobbyScene : public platform::Component {
 public:
  static constexpr float kServiceRowHeight = 50;  // canvas units from one service button to the next

  std::shared_ptr<TaskList> taskList;
  platform::Ref<platform::ui::RectTransform> serBtnParent;
  platform::Template serBtnTemplate;
  int selectedLoco = 0;
  std::vector<platform::Ref<platform::SceneObject>> locos;  // their order is the stored numbering
  platform::Ref<platform::ui::Text> l_model, l_outputHP, l_outputKW, l_weight, l_fuelTankCapacity, l_buildYear, l_paint;
  platform::Ref<platform::ui::Text> l_topSpeed;  // the data sheet's top speed

  void onStart() override;

  void NextLoco();
  void PrevLoco();
  void ApplyLoco();
  void NextPaint();
  void PrevPaint();
  void PlayTrainBuild();
  void Play_Service(int _serviceID);
  void OperURL(const std::string& _url);

  // The shown locomotive's details; null, with an error logged, when there is none.
  LocomotiveDetails* shownDetails() const;

  static void describe(platform::TypeBuilder<LobbyScene>& t);

 private:
  void listServices();
};
