// CPU cost of one frame of 2 000 draws: the render system with the null backend, with the GL
// backend, and the same draws issued as bare GL calls (one program, one mesh, a uniform and a
// draw call each). GL runs in a hidden window; under CI that is Xvfb with Mesa's llvmpipe.
// The GPU's own work (glFinish) is left out of the timing: only the issuing thread is measured.
//   xvfb-run -a build/default/bench/render/bench_render
#include <epoxy/gl.h>

#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>

#include "common/RatioReporter.h"
#include "platform/core/Core.h"
#include "platform/render/Camera.h"
#include "platform/render/GLBackend.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"

using namespace platform;
using namespace platform::render;

namespace {

// Equals the 50 × 40 boxes of the field. The bare GL loop uses the same count to index the saved
// matrices and colours, so both have to hold this many entries.
constexpr int kDraws = 2000;

// A 50 × 40 field of small cubes in front of the camera, four materials, a sun without shadows.
struct Field {
  Engine engine;
  std::shared_ptr<Mesh> cube = Mesh::cube();
  // Entry i of models and of colours describes box i. They are saved once so that BM_BareGL can
  // issue the same draws without going through the scene.
  std::vector<Mat4> models;
  std::vector<Vec4> colours;
  // Points to a component that belongs to the engine above, so it is valid as long as the field
  // is.
  Camera* camera = nullptr;
  Field() {
    SceneObject* c = engine.createObject("Camera");
    c->transform().setPosition({0, 55, -45});
    c->transform().setEulerAngles({45, 0, 0});
    camera = c->addComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    SceneObject* s = engine.createObject("Sun");
    s->transform().setEulerAngles({50, 30, 0});
    s->addComponent<Light>()->type = LightType::Directional;
    std::shared_ptr<Material> mats[4];
    for (int i = 0; i < 4; ++i) {
      mats[i] = std::make_shared<Material>();
      // Red climbs from 0.2 to 0.8 over the four materials while blue falls from 0.8 to 0.2.
      mats[i]->color = Vec4(0.2f + 0.2f * i, 0.5f, 0.8f - 0.2f * i, 1);
    }
    for (int i = 0; i < kDraws; ++i) {
      SceneObject* o = engine.createObject("Box");
      // The column is i % 50 and the row is i / 50, so x runs from -37.5 to 36 and z from 0 to
      // 58.5. Box 51 lands at x = -36, z = 1.5.
      o->transform().setPosition({(i % 50 - 25) * 1.5f, 0, (i / 50) * 1.5f});
      o->transform().setLocalScale(Vec3(0.6f));
      o->addComponent<MeshFilter>()->mesh = cube;
      o->addComponent<MeshRenderer>()->materials = {mats[i % 4]};
      // Read after the position and scale are set, since the saved matrix doesn't follow later
      // changes.
      models.push_back(o->transform().localToWorld());
      colours.push_back(mats[i % 4]->color);
    }
  }
};

// Built on the first call and then shared. The two renderer benchmarks ignore the result and call
// it just so that the scene exists before they render.
Field& field() {
  static Field f;
  return f;
}

// When the window can't be created, window is null and error holds the reason. The GL benchmarks
// test for that and skip themselves.
struct GLContext {
  std::unique_ptr<Window> window;
  std::string error;
  GLContext() {
    WindowConfig wc;
    // With vsync on, waiting for the display could end up in the timing. The size matches the bare
    // GL target and the screen size of the null run.
    wc.width = 256, wc.height = 256, wc.hidden = true, wc.vsync = false;
    window = Window::create(wc, error);
  }
};
GLContext& gl() {
  static GLContext c;
  return c;
}

void BM_RendererNull(benchmark::State& state) {
  field();
  Screen::setSize(256, 256);
  RenderSystem rs(std::make_unique<NullBackend>());
  for (auto _ : state) rs.render();
  state.counters["draws"] = rs.stats().draws;
}

void BM_RendererGL(benchmark::State& state) {
  field();
  if (!gl().window) return state.SkipWithError(gl().error.c_str());
  std::string error;
  auto backend = GLBackend::create(gl().window.get(), error);
  if (!backend) return state.SkipWithError(error.c_str());
  RenderSystem rs(std::move(backend));
  // Also keeps one-time setup out of the measurement, and the glFinish after it drains that work
  // before the clock starts.
  rs.render();  // uploads
  glFinish();
  for (auto _ : state) {
    rs.render();
    // The wait for the GPU falls in the pause. Draining each frame also keeps queued work from
    // piling up and stalling the issuing thread in the next one.
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
  }
  state.counters["draws"] = rs.stats().draws;
}

GLuint compile(GLenum type, const char* src) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  return s;
}

// Buffers, shaders and the target are prepared before the loop, so the timed part is just the
// clear, the uniforms and the draw calls.
void BM_BareGL(benchmark::State& state) {
  Field& f = field();
  if (!gl().window) return state.SkipWithError(gl().error.c_str());
  const char* vs = "#version 330 core\nlayout(location=0) in vec3 p; uniform mat4 uModel; uniform mat4 uViewProj;\n"
                   "void main() { gl_Position = uViewProj * uModel * vec4(p, 1.0); }\n";
  const char* fs = "#version 330 core\nuniform vec4 uColor; out vec4 o; void main() { o = uColor; }\n";
  GLuint prog = glCreateProgram();
  glAttachShader(prog, compile(GL_VERTEX_SHADER, vs));
  glAttachShader(prog, compile(GL_FRAGMENT_SHADER, fs));
  glLinkProgram(prog);
  GLuint vao, vbo, ebo, fbo, colour, depth;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  // A vertex is three packed floats, 12 bytes, which is also the stride given to the attribute
  // below.
  glBufferData(GL_ARRAY_BUFFER, f.cube->vertices.size() * 12, f.cube->vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
  glGenBuffers(1, &ebo);
  // The vertex array object records this binding, so it has to be bound already. The draw calls
  // then find their indices through it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
  const auto& idx = f.cube->subMeshes[0];
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, idx.size() * 4, idx.data(), GL_STATIC_DRAW);
  // Draws go to an offscreen target of fixed size, so the result doesn't depend on the visibility
  // of the hidden window.
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 256, 256);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, 256, 256);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  glViewport(0, 0, 256, 256);
  glEnable(GL_DEPTH_TEST);
  glUseProgram(prog);
  GLint locModel = glGetUniformLocation(prog, "uModel"), locVp = glGetUniformLocation(prog, "uViewProj"),
        locColor = glGetUniformLocation(prog, "uColor");
  // The camera stands still, so one matrix serves every frame.
  Mat4 vp = f.camera->viewProjectionMatrix();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Sent once per frame, while the model matrix and colour are sent for each draw. glm stores
    // matrices by column as GL expects, hence no transpose.
    glUniformMatrix4fv(locVp, 1, GL_FALSE, &vp[0][0]);
    for (int i = 0; i < kDraws; ++i) {
      glUniformMatrix4fv(locModel, 1, GL_FALSE, &f.models[i][0][0]);
      glUniform4fv(locColor, 1, &f.colours[i].x);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(idx.size()), GL_UNSIGNED_INT, nullptr);
    }
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
  }
  // The context lives on in gl() after this benchmark, so its objects have to be deleted by hand.
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &colour);
  glDeleteRenderbuffers(1, &depth);
  glDeleteBuffers(1, &vbo);
  glDeleteBuffers(1, &ebo);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(prog);
  state.counters["draws"] = kDraws;
}

}  // namespace

BENCHMARK(BM_RendererNull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RendererGL)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareGL)->Unit(benchmark::kMicrosecond);

// The names in each pair have to match the benchmark functions registered above: first the one
// measured, then the one it is divided by.
int main(int argc, char** argv) {
  return bench::runWithRatios(argc, argv,
                              {{"renderer, GL backend / bare GL calls", "BM_RendererGL", "BM_BareGL"},
                               {"renderer, null backend / bare GL calls", "BM_RendererNull", "BM_BareGL"},
                               {"renderer, GL backend / null backend", "BM_RendererGL", "BM_RendererNull"}});
}
