// render_scene: draws a scene file for a number of frames and writes the last one as a PNG.
//   render_scene scenes/demo_render.json [--gles] [--headless] [--frames N] [--size WxH]
//                [--camera X,Y,Z,PITCH,YAW] out.png
// The render tests use it for the "no display" case; people use it to look at a scene, from the
// main camera or from a pose of their own (the camera's other components are then switched off).
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/Core.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"

int main(int argc, char** argv) {
  platform::render::DisplayOptions options;
  options.hidden = true;
  std::string scene, out;
  long frames = 3;
  float pose[5];
  bool posed = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--gles") options.gles = true;
    else if (a == "--headless") options.headless = true;
    else if (a == "--frames" && i + 1 < argc) frames = std::atol(argv[++i]);
    else if (a == "--camera" && i + 1 < argc &&
             std::sscanf(argv[++i], "%f,%f,%f,%f,%f", &pose[0], &pose[1], &pose[2], &pose[3], &pose[4]) == 5)
      posed = true;
    else if (a == "--size" && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) == 2) {
    } else if (scene.empty() && a[0] != '-') scene = a;
    else if (out.empty() && a[0] != '-') out = a;
    else {
      std::fprintf(stderr, "render_scene: unknown argument '%s'\n"
                   "usage: render_scene SCENE.json [--gles] [--headless] [--frames N] [--size WxH] [--camera X,Y,Z,PITCH,YAW] OUT.png\n", argv[i]);
      return 2;
    }
  }
  if (scene.empty() || out.empty() || frames < 1) {
    std::fprintf(stderr, "usage: render_scene SCENE.json [--gles] [--headless] [--frames N] [--size WxH] OUT.png\n");
    return 2;
  }
  platform::Engine engine;
  std::string error;
  auto display = platform::render::Display::open(engine, options, error);
  if (!display) {
    std::fprintf(stderr, "render_scene: %s\n", error.c_str());
    return 1;
  }
  if (!engine.loadSceneFile(scene, error)) {
    std::fprintf(stderr, "render_scene: %s\n", error.c_str());
    return 1;
  }
  platform::render::Camera* cam = platform::render::Camera::main();
  if (posed && !cam) {
    std::fprintf(stderr, "render_scene: %s has no main camera to place\n", scene.c_str());
    return 1;
  }
  for (long f = 0; f < frames; ++f) {
    if (posed) {
      for (const auto& c : cam->sceneObject().components())
        if (c.get() != cam && c.get() != &cam->transform()) c->setEnabled(false);
      cam->transform().setPosition({pose[0], pose[1], pose[2]});
      cam->transform().setEulerAngles({pose[3], pose[4], 0});
    }
    engine.frame(1.0f / 60);
  }
  if (!display->writeScreenshot(out, error)) {
    std::fprintf(stderr, "render_scene: %s\n", error.c_str());
    return 1;
  }
  std::printf("render_scene: wrote %s\n", out.c_str());
  return 0;
}
