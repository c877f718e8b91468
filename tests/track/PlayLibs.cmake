# The libraries the panel, keyboard, free-build and game-scene tests link. The locomotive needs
# rigid bodies: with the physics library's components the game library has it; until then the
# game sources are built again over the train tests' kinematic stand-in, for these tests only.
set(PLAY_ENGINE_LIBS platform_vcam platform_joystick platform_ui platform_render platform_input
  platform_audio platform_fx platform_core)
if(EXISTS ${CMAKE_SOURCE_DIR}/platform/physics/include/platform/physics/Rigidbody.h)
  set(PLAY_GAME_LIBS game platform_physics ${PLAY_ENGINE_LIBS})
  set(PLAY_HAS_REAL_PHYSICS ON)
else()
  set(_play_src ${CMAKE_SOURCE_DIR}/tests/train/physics_double/PhysicsDouble.cpp)
  foreach(dir train track game world cameras)
    file(GLOB_RECURSE _s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND _play_src ${_s})
  endforeach()
  if(NOT TARGET play_game_with_physics_double)  # included by several test folders
    add_library(play_game_with_physics_double STATIC ${_play_src})
    target_include_directories(play_game_with_physics_double PUBLIC ${CMAKE_SOURCE_DIR}
      ${CMAKE_SOURCE_DIR}/tests/train/physics_double)
    target_link_libraries(play_game_with_physics_double PUBLIC ${PLAY_ENGINE_LIBS})
  endif()
  set(PLAY_GAME_LIBS play_game_with_physics_double ${PLAY_ENGINE_LIBS})
  set(PLAY_HAS_REAL_PHYSICS OFF)
endif()
