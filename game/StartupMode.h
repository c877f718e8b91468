#pragma once
// Start-up step of the desktop program while the game scene is its first scene: a store without
// a game mode gets the free-build mode, so the game scene assembles a train.
namespace game {

// Stores "FREEBUILD" under "GAME-MODE" when that key is missing; true when it wrote it.
bool defaultToFreeBuild();

}  // namespace game
