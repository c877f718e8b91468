# The libraries the panel, keyboard, free-build and game-scene tests and the game-scene bench link.
set(PLAY_GAME_LIBS game platform_physics platform_vcam platform_joystick platform_ui platform_render
  platform_input platform_audio platform_fx platform_core)
