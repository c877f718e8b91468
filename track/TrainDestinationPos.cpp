#include "track/TrainDestinationPos.h"

PLATFORM_REGISTER(TrainDestinationPos);

void TrainDestinationPos::onTriggerStay(const platform::TriggerContact& contact) {
  // What a marker should do once the train is inside is for mission content still to settle;
  // the contact is only classified.
  if (!contact.other) return;
  [[maybe_unused]] const bool locomotive = tagLocomotive && contact.other->compareTag("Locomotive");
  [[maybe_unused]] const bool train = tagTrain && contact.other->compareTag("Train");
}
