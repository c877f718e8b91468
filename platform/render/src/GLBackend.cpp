/*
 * Draws render passes and overlays with OpenGL or OpenGL ES into an off-screen frame, then shows
 * it or reads it back. A frame runs beginFrame, drawPass once per pass, drawOverlays and endFrame;
 * present and capture read the resolved frame, so they come after endFrame. Meshes, images and
 * render targets get a slot in the backend's tables on first use, with the asset's backendId as
 * the index, and a revision number tells when a mesh or image must be uploaded again. Destroyed
 * assets queue in file-wide lists that the next beginFrame empties. The GL context must be current
 * throughout.
 */
#include "platform/render/GLBackend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "Shaders.h"
#include "platform/core/Log.h"
#include "platform/render/Quality.h"
#include "platform/render/Terrain.h"
#include "platform/render/Window.h"

namespace platform::render {

namespace {

// A linked shader with its uniform locations cached by name, so the driver is asked once per name.
// A name the shader lacks is cached as -1, a location that glUniform calls silently ignore.
struct Program {
  GLuint id = 0;
  std::unordered_map<std::string, GLint> locations;
  GLint loc(const char* name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    GLint l = glGetUniformLocation(id, name);
    locations.emplace(name, l);
    return l;
  }
};

// Each slot remembers its asset, so an id handed out by an earlier backend is never mistaken
// for a slot of this one.
struct MeshGL {
  GLuint vao = 0, vbo = 0, ebo = 0;
  std::vector<std::pair<std::size_t, GLsizei>> subMeshes;  // byte offset, index count
  bool live = false;
  const Mesh* owner = nullptr;
};

// Serves uploaded images and the colour textures of render targets alike, so both share one range
// of ids and one ownership check.
struct TextureGL {
  GLuint id = 0;
  bool live = false;
  const Texture* owner = nullptr;
};

constexpr int kVertexFloats = 14;  // position 3, normal 3, tangent 4, uv 2, uv1 2

// Handles of assets that were destroyed; freed at the next frame, when the context is current.
struct Dead {
  unsigned id;
  const void* owner;
};
std::vector<Dead> g_deadMeshes, g_deadTextures;
// Here texture is a slot index, while framebuffer and depth are GL names themselves. Those two
// live on the asset rather than in the slot, so they must be copied out before the asset is gone.
struct DeadTarget {
  unsigned texture, framebuffer, depth;
  const void* owner;
};
std::vector<DeadTarget> g_deadTargets;

}  // namespace

// The GL names and state shared by the public calls. Default construction makes no GL calls, which
// lets compileShader use a bare instance; create() fills in the rest.
struct GLBackend::Impl {
  Window* window = nullptr;
  bool gles = false;
  // With clip control the camera passes keep depth as floats from 1 at the near plane to 0 at
  // the far one, which holds precision evenly out to the far plane; without it, the usual mapping.
  bool reversedDepth = false;
  GLenum depthFormat = GL_DEPTH_COMPONENT24;
  std::string version;
  Program lit, depth, sky, overlay, particle, line;
  std::vector<MeshGL> meshes{1};      // index 0 unused: backendId 0 means "not uploaded"
  std::vector<TextureGL> textures{1};
  GLuint whiteTexture = 0;
  // Mesh textures tile (material tiling); the texture's own settings serve overlays.
  GLuint repeatMipSampler = 0, repeatNearestSampler = 0;

  // The frame: resolved colour texture + depth, and a multisampled twin when MSAA is on.
  int width = 0, height = 0, msaa = 1;
  // Passes without a target draw into whichever framebuffer drawFbo() picks. Presenting and
  // capturing read frameFbo, so with MSAA its colour is valid once endFrame has resolved into it.
  GLuint frameFbo = 0, frameColor = 0, frameDepth = 0;
  GLuint msFbo = 0, msColor = 0, msDepth = 0;

  GLuint shadowFbo = 0, shadowTex = 0;
  // Both the allocated side of the map and the basis of the texel size given to the lit shader, so
  // the two must change together.
  int shadowSize = 0;

  // A core profile refuses to draw without a vertex array bound, even for the sky, whose draw
  // reads no attributes.
  GLuint emptyVao = 0;
  GLuint quadVbo = 0, particleVao = 0, instanceVbo = 0;
  GLuint overlayVao = 0, overlayVbo = 0;
  GLuint lineVao = 0, lineVbo = 0;
  // Staging memory for vertex data, shared by the mesh, particle, line and overlay uploads to save
  // allocations. Its contents count only from filling until the glBufferData call, so nothing may
  // upload a mesh in between.
  std::vector<float> scratch;

  bool compile(Program& p, const char* name, const char* vs, const char* fs, std::string& error);
  GLuint shaderObject(GLenum type, const char* name, const char* body, std::string& error);
  void freeDead();
  void ensureFrame(int w, int h, int samples);
  GLuint drawFbo() const { return msaa > 1 ? msFbo : frameFbo; }
  void ensureShadowMap(int size);
  MeshGL* mesh(const Mesh& m);
  GLuint texture(const Texture* t, bool& flipV);
  // Uploaded images tile on meshes; render targets (no mipmaps) keep their own settings.
  GLuint samplerFor(const Texture* t, GLuint id) const {
    // Sampler 0 means no sampler object, so the texture's own filter and wrap settings apply. A
    // render target has a single mip level; the mipmapped sampler would treat it as incomplete and
    // read black.
    if (!t || !id || dynamic_cast<const RenderTarget*>(t)) return 0;
    return t->linearFilter ? repeatMipSampler : repeatNearestSampler;
  }
  void ensureTarget(RenderTarget& t);
  void drawShadowMap(const RenderPass& pass);
  // The pass's view-projection as this backend's depth mapping wants it.
  Mat4 viewProjection(const RenderPass& pass) const;
  void setClip(bool reversed) {
    // Does nothing without clip control, so callers need not check. Reversed depth needs the 0 to
    // 1 range: mapped through -1 to 1, values near 0 would be shifted to 0.5 and lose the fine
    // steps floats have there.
    if (reversedDepth) (gles ? glClipControlEXT : glClipControl)(GL_LOWER_LEFT, reversed ? GL_ZERO_TO_ONE : GL_NEGATIVE_ONE_TO_ONE);
  }
  void drawSky(const RenderPass& pass);
  void drawLit(const RenderPass& pass, const std::vector<DrawItem>& items, bool shadows, bool opaque);
  void drawParticles(const RenderPass& pass);
  void drawLines(const RenderPass& pass);
};

// ---- setup ---------------------------------------------------------------------------------------

GLuint GLBackend::Impl::shaderObject(GLenum type, const char* name, const char* body, std::string& error) {
  const char* version = gles ? "#version 300 es\n" : "#version 330 core\n";
  // The version directive has to come first in the source, so the three parts are joined by GL in
  // this order. A body must therefore not carry a version line of its own.
  const char* parts[3] = {version, shaders::kPrelude, body};
  GLuint s = glCreateShader(type);
  glShaderSource(s, 3, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // The zeroed buffer and the size less one keep the text terminated however long the driver's
    // log is. The full log goes to the logger, while error gets a one-line summary for the caller.
    char logText[4096] = {};
    glGetShaderInfoLog(s, sizeof logText - 1, nullptr, logText);
    std::string what = std::string(name) + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader";
    log::error(what + " does not compile:\n" + logText);
    error = what + " does not compile (see the log above)";
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Compiles both stages and links them into p. On failure error is set and false is returned; a
// vertex shader already built is deleted when the fragment stage fails.
bool GLBackend::Impl::compile(Program& p, const char* name, const char* vs, const char* fs, std::string& error) {
  GLuint v = shaderObject(GL_VERTEX_SHADER, name, vs, error);
  if (!v) return false;
  GLuint f = shaderObject(GL_FRAGMENT_SHADER, name, fs, error);
  if (!f) {
    glDeleteShader(v);
    return false;
  }
  p.id = glCreateProgram();
  glAttachShader(p.id, v);
  glAttachShader(p.id, f);
  glLinkProgram(p.id);
  // Deleting a shader that is still attached only marks it; GL frees it together with the program.
  // That way the program is the one name left to keep.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char logText[4096] = {};
    glGetProgramInfoLog(p.id, sizeof logText - 1, nullptr, logText);
    log::error(std::string(name) + " shader does not link:\n" + logText);
    error = std::string(name) + " shader does not link (see the log above)";
    return false;
  }
  return true;
}

bool GLBackend::compileShader(bool vertex, const char* name, const char* body, std::string& error) {
  // Only the dialect matters for compiling a single stage, so a bare instance with that flag set
  // is enough. No backend needs to exist, but a GL context must be current.
  Impl probe;
  probe.gles = !epoxy_is_desktop_gl();
  GLuint s = probe.shaderObject(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, name, body, error);
  if (s) glDeleteShader(s);
  return s != 0;
}

std::unique_ptr<GLBackend> GLBackend::create(Window* window, std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->window = window;
  impl->gles = !epoxy_is_desktop_gl();
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  impl->version = v ? v : "";
  // Desktop GL has clip control in core from 4.5 and as an extension before that; GL ES has it
  // only as an extension. This flag then decides the depth format, clear value, comparison and
  // projection together, and they must agree.
  impl->reversedDepth = impl->gles ? epoxy_has_gl_extension("GL_EXT_clip_control")
                                   : epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
  // Floats are finest near 0, where the reversed mapping puts the far plane. That makes up for
  // perspective crowding distant surfaces together; with the usual mapping a float format would
  // gain little, so fixed point serves there.
  impl->depthFormat = impl->reversedDepth ? GL_DEPTH_COMPONENT32F : GL_DEPTH_COMPONENT24;
  using namespace shaders;
  // The chain stops at the first shader that fails, so error describes that one.
  if (!impl->compile(impl->lit, "lit", kLitVertex, kLitFragment, error) ||
      !impl->compile(impl->depth, "shadow", kDepthVertex, kDepthFragment, error) ||
      !impl->compile(impl->sky, "sky", kSkyVertex, kSkyFragment, error) ||
      !impl->compile(impl->overlay, "overlay", kOverlayVertex, kOverlayFragment, error) ||
      !impl->compile(impl->particle, "particle", kParticleVertex, kParticleFragment, error) ||
      !impl->compile(impl->line, "line", kLineVertex, kLineFragment, error))
    return nullptr;

  // Bound wherever a material, particle batch or overlay has no usable texture, so the sampler
  // still reads something valid. Multiplying by white leaves a colour unchanged.
  glGenTextures(1, &impl->whiteTexture);
  glBindTexture(GL_TEXTURE_2D, impl->whiteTexture);
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // GL's default minifying filter expects mipmaps, which this texture does not have; without this
  // setting it would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenVertexArrays(1, &impl->emptyVao);
  // Sampler objects override the filter and wrap settings of the texture bound to the same unit.
  // The same image can thus tile on a mesh and keep its own edge mode in an overlay.
  glGenSamplers(1, &impl->repeatMipSampler);
  glSamplerParameteri(impl->repeatMipSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glSamplerParameteri(impl->repeatMipSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(impl->repeatMipSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(impl->repeatMipSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glGenSamplers(1, &impl->repeatNearestSampler);
  glSamplerParameteri(impl->repeatNearestSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(impl->repeatNearestSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glSamplerParameteri(impl->repeatNearestSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(impl->repeatNearestSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);

  // Two triangles forming a square of side 1 centred on the origin, so a particle's size scales it
  // evenly about its position.
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  glGenVertexArrays(1, &impl->particleVao);
  glBindVertexArray(impl->particleVao);
  glGenBuffers(1, &impl->quadVbo);
  glBindBuffer(GL_ARRAY_BUFFER, impl->quadVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  glGenBuffers(1, &impl->instanceVbo);
  glBindBuffer(GL_ARRAY_BUFFER, impl->instanceVbo);
  // One particle takes 9 floats or 36 bytes: position and size at byte 0, rotation at 16, colour
  // at 20. drawParticles fills the buffer in this order, so the two must change together.
  const GLsizei stride = 9 * sizeof(float);  // position, size, rotation, colour
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
  // A divisor of 1 advances the attribute once per instance instead of once per vertex, so the six
  // corners of a quad share one particle's values.
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
  glVertexAttribDivisor(2, 1);
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
  glVertexAttribDivisor(3, 1);

  glGenVertexArrays(1, &impl->overlayVao);
  glBindVertexArray(impl->overlayVao);
  glGenBuffers(1, &impl->overlayVbo);
  glBindBuffer(GL_ARRAY_BUFFER, impl->overlayVbo);
  glEnableVertexAttribArray(0);
  // An overlay vertex is 8 floats or 32 bytes: position at 0, uv at 8, colour at 16. drawOverlays
  // writes this layout and divides by 8 to count its vertices.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 32, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(8));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(16));

  glGenVertexArrays(1, &impl->lineVao);
  glBindVertexArray(impl->lineVao);
  glGenBuffers(1, &impl->lineVbo);
  glBindBuffer(GL_ARRAY_BUFFER, impl->lineVbo);
  glEnableVertexAttribArray(0);
  // A line vertex is 7 floats or 28 bytes: position at 0, colour at 12, matching what drawLines
  // writes.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 28, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 28, reinterpret_cast<void*>(12));
  // Unbound so that a later element buffer binding is not recorded in the line array by accident.
  glBindVertexArray(0);

  // Sampler units are stored in the program, so setting them once is enough. They must differ from
  // the start: samplers of different types, such as the shadow array and a plain 2D image, may not
  // point at the same unit when drawing.
  glUseProgram(impl->lit.id);
  glUniform1i(impl->lit.loc("uTexture"), 0);
  glUniform1i(impl->lit.loc("uNormalMap"), 1);
  glUniform1i(impl->lit.loc("uShadowMap"), 2);
  glUniform1i(impl->lit.loc("uSplatMap"), 3);
  for (int i = 0; i < 4; ++i) glUniform1i(impl->lit.loc(("uLayer" + std::to_string(i)).c_str()), 4 + i);
  // A map of one texel gives the shadow sampler a valid texture before any shadow is drawn, since
  // drawLit binds it even for passes without shadows. drawShadowMap replaces it with the size the
  // pass asks for.
  impl->ensureShadowMap(1);

  // Assets report their own end so that their GL objects are freed with the next frame.
  Mesh::onRelease = [](const Mesh& m) { g_deadMeshes.push_back({m.backendId, &m}); };
  Texture::onRelease = [](const Texture& t) {
    // A render target carries two GL names besides its colour texture, and all three are queued
    // together.
    if (auto* rt = dynamic_cast<const RenderTarget*>(&t))
      g_deadTargets.push_back({rt->backendId, rt->framebufferId, rt->depthId, rt});
    else
      g_deadTextures.push_back({t.backendId, &t});
  };
  return std::unique_ptr<GLBackend>(new GLBackend(std::move(impl)));
}

GLBackend::GLBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Unhooks the assets first, so those that outlive the backend no longer queue handles that mean
// nothing to the next one. The hooks and lists belong to the whole program, so destroying any
// backend clears them for all. No GL objects are deleted here; they go with their context.
GLBackend::~GLBackend() {
  Mesh::onRelease = nullptr;
  Texture::onRelease = nullptr;
  g_deadMeshes.clear(), g_deadTextures.clear(), g_deadTargets.clear();
}

std::string GLBackend::name() const { return impl_->gles ? "gles" : "gl"; }
bool GLBackend::reversedDepth() const { return impl_->reversedDepth; }

// Frees the GL objects of assets destroyed since the last frame. The owner check skips handles
// from an earlier backend, and an asset that was never uploaded has id 0, whose slot is not live.
// A freed slot is emptied but not reused: new assets are appended, so ids held elsewhere keep
// their meaning.
void GLBackend::Impl::freeDead() {
  for (auto [id, owner] : g_deadMeshes)
    if (id < meshes.size() && meshes[id].live && meshes[id].owner == owner) {
      glDeleteVertexArrays(1, &meshes[id].vao);
      glDeleteBuffers(1, &meshes[id].vbo);
      glDeleteBuffers(1, &meshes[id].ebo);
      meshes[id] = {};
    }
  for (auto [id, owner] : g_deadTextures)
    if (id < textures.size() && textures[id].live && textures[id].owner == owner) {
      glDeleteTextures(1, &textures[id].id);
      textures[id] = {};
    }
  for (auto& t : g_deadTargets)
    if (t.texture < textures.size() && textures[t.texture].live && textures[t.texture].owner == t.owner) {
      glDeleteTextures(1, &textures[t.texture].id);
      textures[t.texture] = {};
      if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
      if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    }
  g_deadMeshes.clear(), g_deadTextures.clear(), g_deadTargets.clear();
}

// ---- resources -----------------------------------------------------------------------------------

void GLBackend::Impl::ensureFrame(int w, int h, int samples) {
  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Clamped before the comparison below: if 16 samples are asked for and the driver allows 8, the
  // stored value is 8 and the next frame matches, instead of rebuilding the buffers every time.
  samples = std::clamp(samples, 1, std::max(1, maxSamples));
  // Testing frameFbo as well forces the first allocation, even if the size and sample count happen
  // to match the initial values.
  if (w == width && h == height && samples == msaa && frameFbo) return;
  if (frameFbo) {
    glDeleteFramebuffers(1, &frameFbo);
    glDeleteTextures(1, &frameColor);
    glDeleteRenderbuffers(1, &frameDepth);
  }
  if (msFbo) {
    glDeleteFramebuffers(1, &msFbo);
    glDeleteRenderbuffers(1, &msColor);
    glDeleteRenderbuffers(1, &msDepth);
    // Cleared because the block at the end makes a new one only when samples is above 1; a stale
    // name would be deleted again at the next resize.
    msFbo = 0;
  }
  width = w, height = h, msaa = samples;
  glGenTextures(1, &frameColor);
  glBindTexture(GL_TEXTURE_2D, frameColor);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glGenRenderbuffers(1, &frameDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, frameDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, w, h);
  glGenFramebuffers(1, &frameFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameColor, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, frameDepth);
  // The twin has the same size as the resolved frame, as a multisample resolve does not scale. Its
  // images are renderbuffers, since they are drawn to and resolved but not sampled by a shader.
  if (samples > 1) {
    glGenRenderbuffers(1, &msColor);
    glBindRenderbuffer(GL_RENDERBUFFER, msColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &msDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, depthFormat, w, h);
    glGenFramebuffers(1, &msFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
  }
}

// Makes the depth texture for the shadow cascades, replacing it when the size changes. The
// framebuffer is kept and the new texture attached to it.
void GLBackend::Impl::ensureShadowMap(int size) {
  if (size == shadowSize && shadowTex) return;
  if (shadowTex) glDeleteTextures(1, &shadowTex);
  if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
  shadowSize = size;
  // One layer per cascade.
  glGenTextures(1, &shadowTex);
  glBindTexture(GL_TEXTURE_2D_ARRAY, shadowTex);
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_DEPTH_COMPONENT24, size, size, 2, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With compare mode on, a lookup returns the result of testing a reference depth against the
  // stored one, and linear filtering blends neighbouring results into softer edges. LEQUAL means
  // lit when the surface is no farther from the light than the stored depth, which relies on the
  // usual, not the reversed, depth mapping.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, shadowTex, 0, 0);
  // There is no colour attachment, so drawing and reading colour are switched off. This is stored
  // in the framebuffer and need not be repeated when it is bound.
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
}

// Returns the mesh's slot, uploading its data when it is new here or its revision has changed. The
// pointer leads into a vector that grows with new meshes, so it is valid only until the next call.
MeshGL* GLBackend::Impl::mesh(const Mesh& cm) {
  // The backend's bookkeeping fields on the asset are its own to update.
  Mesh& m = const_cast<Mesh&>(cm);
  // An id alone proves nothing, as it may come from an earlier backend. The slot must also be live
  // and name this very mesh as its owner.
  const bool mine = m.backendId && m.backendId < meshes.size() && meshes[m.backendId].live &&
                    meshes[m.backendId].owner == &m;
  if (mine && m.uploadedRevision == m.revision) return &meshes[m.backendId];
  if (!mine) {
    m.backendId = static_cast<unsigned>(meshes.size());
    meshes.emplace_back();
    MeshGL& g = meshes.back();
    g.live = true;
    g.owner = &m;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
    // The vertex array records the element buffer bound while it is current, and each attribute
    // records the vertex buffer bound at its glVertexAttribPointer call. Hence the array is bound
    // first and the buffers before the attributes.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    const GLsizei stride = kVertexFloats * sizeof(float);
    const int sizes[5] = {3, 3, 4, 2, 2};
    // The offsets run 0, 12, 24, 40 and 48 bytes within a vertex of 56, in the order in which vals
    // is written below.
    std::size_t offset = 0;
    for (int a = 0; a < 5; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
      offset += sizes[a] * sizeof(float);
    }
  }
  MeshGL& g = meshes[m.backendId];
  const std::size_t n = m.vertices.size();
  scratch.resize(n * kVertexFloats);
  for (std::size_t i = 0; i < n; ++i) {
    float* v = &scratch[i * kVertexFloats];
    // Missing or short attribute arrays are filled in per vertex: normal up, tangent along x, uv
    // zero. A missing second uv repeats the first.
    Vec3 nr = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
    Vec4 tg = i < m.tangents.size() ? m.tangents[i] : Vec4(1, 0, 0, 1);
    Vec2 t0 = i < m.uv.size() ? m.uv[i] : Vec2(0), t1 = i < m.uv2.size() ? m.uv2[i] : t0;
    const float vals[kVertexFloats] = {m.vertices[i].x, m.vertices[i].y, m.vertices[i].z, nr.x, nr.y, nr.z, tg.x,
                                       tg.y, tg.z, tg.w, t0.x, t0.y, t1.x, t1.y};
    std::memcpy(v, vals, sizeof vals);
  }
  std::vector<std::uint32_t> indices;
  g.subMeshes.clear();
  for (auto& s : m.subMeshes) {
    // All submeshes share one index buffer, so each starts where the previous one ended: after 6
    // indices of 4 bytes the next begins at byte 24. The count given here is provisional.
    g.subMeshes.push_back({indices.size() * 4, static_cast<GLsizei>(s.size())});
    // Indices past the vertices would read outside the buffer; such triangles are dropped.
    for (std::size_t k = 0; k + 2 < s.size(); k += 3)
      if (s[k] < n && s[k + 1] < n && s[k + 2] < n) indices.insert(indices.end(), {s[k], s[k + 1], s[k + 2]});
    // The count is corrected to the indices kept. If one of two triangles was dropped, 3 remain
    // instead of 6, and the draw does not run on into the next submesh. A leftover of one or two
    // indices is dropped too.
    g.subMeshes.back().second = static_cast<GLsizei>(indices.size() - g.subMeshes.back().first / 4);
  }
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, scratch.size() * sizeof(float), scratch.data(), GL_STATIC_DRAW);
  // This goes to the mesh's own index buffer because its vertex array is bound above and holds
  // that binding.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * 4, indices.data(), GL_STATIC_DRAW);
  m.uploadedRevision = m.revision;
  return &g;
}

// Gives a render target its colour texture, depth buffer and framebuffer, and allocates them again
// when its size changes. When nothing changed it returns without touching GL bindings; otherwise
// it leaves the target's framebuffer and texture bound, so callers bind what they need afterwards.
void GLBackend::Impl::ensureTarget(RenderTarget& t) {
  int w = std::max(t.width, 1), h = std::max(t.height, 1);
  const bool mine = t.backendId && t.backendId < textures.size() && textures[t.backendId].live &&
                    textures[t.backendId].owner == &t;
  if (mine && t.framebufferId && t.allocatedWidth == w && t.allocatedHeight == h) return;
  if (!mine) {
    t.backendId = static_cast<unsigned>(textures.size());
    textures.push_back({0, true, &t});
    glGenTextures(1, &textures.back().id);
    t.framebufferId = 0, t.depthId = 0;  // any older ones belonged to another context
  }
  if (!t.framebufferId) glGenFramebuffers(1, &t.framebufferId);
  if (!t.depthId) glGenRenderbuffers(1, &t.depthId);
  glBindTexture(GL_TEXTURE_2D, textures[t.backendId].id);
  // Redefining the image under the same name keeps the slot and backendId valid across a resize.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depthId);
  glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebufferId);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[t.backendId].id, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depthId);
  t.allocatedWidth = w, t.allocatedHeight = h;
  // A fresh target shows black until a camera draws into it.
  glClearColor(0, 0, 0, 1);
  // The far value depends on the mapping: 0 with reversed depth, 1 otherwise. Clearing to the
  // wrong end would make the depth test reject what is drawn next.
  glClearDepthf(reversedDepth ? 0.0f : 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Texture handle to sample; flipV tells whether image rows are stored top first (uploaded
// images) rather than bottom first (render targets).
GLuint GLBackend::Impl::texture(const Texture* ct, bool& flipV) {
  flipV = true;
  if (!ct) return 0;
  Texture* t = const_cast<Texture*>(ct);
  if (auto* rt = dynamic_cast<RenderTarget*>(t)) {
    ensureTarget(*rt);
    flipV = false;
    return textures[rt->backendId].id;
  }
  // Four bytes per pixel are needed, so a 2 by 2 image must hold at least 16; with fewer, GL would
  // read past the end of the vector. Returning 0 makes the callers fall back to the white texture.
  // The cast comes first so that the product is computed in size_t rather than int.
  if (t->pixels.empty() || t->width <= 0 || t->height <= 0 ||
      t->pixels.size() < std::size_t(t->width) * t->height * 4)
    return 0;
  // As with meshes, the slot must be live and owned by this texture. One that is not gets a new
  // slot and an upload even if its revision number matches.
  const bool mine = t->backendId && t->backendId < textures.size() && textures[t->backendId].live &&
                    textures[t->backendId].owner == t;
  if (mine && t->uploadedRevision == t->revision) return textures[t->backendId].id;
  if (!mine) {
    t->backendId = static_cast<unsigned>(textures.size());
    textures.push_back({0, true, t});
    glGenTextures(1, &textures.back().id);
  }
  // Upload on a unit no shader samples, so a texture first seen mid-pass does not replace what
  // is bound on the active unit (the shadow map sits on unit 2 while lit objects draw).
  GLint activeUnit = GL_TEXTURE0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
  glActiveTexture(GL_TEXTURE8);
  glBindTexture(GL_TEXTURE_2D, textures[t->backendId].id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels.data());
  // Mipmaps are built for linear images only. samplerFor() follows the same flag, so the mipmapped
  // sampler is not paired with an image that lacks them.
  if (t->linearFilter) {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glActiveTexture(static_cast<GLenum>(activeUnit));
  t->uploadedRevision = t->revision;
  return textures[t->backendId].id;
}

// ---- frame ---------------------------------------------------------------------------------------

void GLBackend::beginFrame(int width, int height) {
  Impl& g = *impl_;
  // Done before anything is drawn, so that the queued handles are released while no pass is using
  // its slots.
  g.freeDead();
  g.ensureFrame(std::max(width, 1), std::max(height, 1), QualitySettings::current().msaa);
  glBindFramebuffer(GL_FRAMEBUFFER, g.drawFbo());
  glViewport(0, 0, g.width, g.height);
  // glClear obeys the scissor and the write masks, so all three are reset first; otherwise
  // settings left over from the last frame could leave part of the image uncleared.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClearDepthf(g.reversedDepth ? 0.0f : 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

Mat4 GLBackend::Impl::viewProjection(const RenderPass& pass) const {
  if (!reversedDepth) return pass.projection * pass.view;
  // Built from the clip planes rather than from the usual matrix, whose depth terms have lost
  // their precision already.
  Mat4 p = pass.projection;
  // The floor under the range keeps the divisions below finite when the clip planes coincide.
  const float n = pass.nearClip, f = pass.farClip, range = std::max(f - n, 1e-6f);
  if (pass.orthographic) {
    // Depth becomes (f - z) / range. With near 1 and far 101, z 1 gives 1.01 - 0.01 = 1 and z 101
    // gives 1.01 - 1.01 = 0.
    p[2][2] = -1.0f / range;
    p[3][2] = f / range;
  } else {
    // Clip z is later divided by w, which is the camera-space z. With near 2 and far 102 it is
    // 2.04 - 0.02z: at z 2 that is 2 / 2 = 1, and at z 102 it is 0.
    p[2][2] = -n / range;
    p[3][2] = f * n / range;
  }
  return p * pass.view;
}

// Renders the casters' depth as seen from the light, one texture layer per cascade. It changes
// framebuffer, viewport, clip mapping and clear depth, so it must run before drawPass sets up its
// own.
void GLBackend::Impl::drawShadowMap(const RenderPass& pass) {
  ensureShadowMap(pass.shadowResolution);
  // Shadow maps keep the usual mapping, near 0 to far 1, whatever the camera passes use. The clear
  // to 1 and the LEQUAL tests, here and in the texture's compare mode, depend on it.
  setClip(false);
  glClearDepthf(1.0f);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glViewport(0, 0, shadowSize, shadowSize);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths slightly away from the light, more on steep slopes, so that rounding does
  // not make a surface shadow itself.
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(depth.id);
  GLint modelLoc = depth.loc("uModel");
  // The texture has two layers, so a count outside 1 to 2 is clamped rather than attached to a
  // layer that does not exist.
  for (int k = 0; k < std::clamp(pass.shadowCascades, 1, 2); ++k) {
    glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, shadowTex, 0, k);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUniformMatrix4fv(depth.loc("uViewProj"), 1, GL_FALSE, &pass.shadowViewProjections[k][0][0]);
    // Tracks the GL state so that it changes only when the next item needs it. It starts out
    // matching the glEnable that follows.
    bool culling = true;
    glEnable(GL_CULL_FACE);
    GLuint vao = 0;
    for (const DrawItem& d : pass.shadowCasters) {
      // Bit k of cascades says whether the item casts into cascade k. A value of 2, binary 10, is
      // skipped for cascade 0 and drawn for cascade 1.
      if (!(d.cascades >> k & 1)) continue;
      MeshGL* m = mesh(*d.mesh);
      // A renderer may have more materials than its mesh has submeshes; such an item has nothing
      // to draw.
      if (d.subMesh >= static_cast<int>(m->subMeshes.size())) continue;
      // Either the item or its material can ask for both faces, as a thin sheet may need in order
      // to cast a shadow whichever side faces the light.
      bool wantCull = !d.twoSidedShadow && !d.material->doubleSided;
      if (wantCull != culling) (wantCull ? glEnable : glDisable)(GL_CULL_FACE), culling = wantCull;
      glUniformMatrix4fv(modelLoc, 1, GL_FALSE, &d.model[0][0]);
      if (m->vao != vao) glBindVertexArray(vao = m->vao);
      auto [offset, count] = m->subMeshes[d.subMesh];
      glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(offset));
    }
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Fills the viewport with the sky before any geometry. Depth testing and writing are off, so it
// covers the background and leaves the cleared depth for what is drawn later.
void GLBackend::Impl::drawSky(const RenderPass& pass) {
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glUseProgram(sky.id);
  // Uses the pass's own projection rather than viewProjection(): nothing is tested against depth
  // here, so the reversed mapping is not needed.
  Mat4 inv = glm::inverse(pass.projection * pass.view);
  glUniformMatrix4fv(sky.loc("uInvViewProj"), 1, GL_FALSE, &inv[0][0]);
  glUniform3fv(sky.loc("uSkyColor"), 1, &pass.skyColor.x);
  glUniform3fv(sky.loc("uHorizonColor"), 1, &pass.horizonColor.x);
  glUniform1i(sky.loc("uFog"), pass.fog ? 1 : 0);
  glUniform3fv(sky.loc("uFogColor"), 1, &pass.fogColor.x);
  glBindVertexArray(emptyVao);
  // One triangle with no vertex data; the positions have to come from the vertex shader itself.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
}

// Draws items in the order given, with lights, shadows, fog and textures. Blending and depth
// writes are left to the caller, which is how one function serves both the opaque and the
// transparent list. Uniforms for the whole pass are set first, then those of a material when it
// changes, then those of the item.
void GLBackend::Impl::drawLit(const RenderPass& pass, const std::vector<DrawItem>& items, bool shadows, bool opaque) {
  if (items.empty()) return;
  // Opaque surfaces leave the frame's alpha at 1, so captures are not see-through.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, opaque ? GL_FALSE : GL_TRUE);
  Program& p = lit;
  glUseProgram(p.id);
  Mat4 vp = viewProjection(pass);
  glUniformMatrix4fv(p.loc("uViewProj"), 1, GL_FALSE, &vp[0][0]);
  glUniform3fv(p.loc("uCameraPos"), 1, &pass.cameraPosition.x);
  glUniform3fv(p.loc("uAmbientSky"), 1, &pass.ambient.x);
  glUniform3fv(p.loc("uAmbientGround"), 1, &pass.ambientGround.x);
  // The camera looks along +z of its own frame: the view matrix's third row.
  const Vec3 camForward(pass.view[0][2], pass.view[1][2], pass.view[2][2]);
  glUniform3fv(p.loc("uCameraForward"), 1, &camForward.x);
  glUniform1i(p.loc("uSun"), pass.sun ? 1 : 0);
  glUniform3fv(p.loc("uSunDir"), 1, &pass.sunDirection.x);
  glUniform3fv(p.loc("uSunColor"), 1, &pass.sunColor.x);
  glUniform1i(p.loc("uShadows"), shadows ? 1 : 0);
  glUniform1i(p.loc("uShadowCascades"), pass.shadowCascades);
  glUniform1f(p.loc("uShadowSplit"), pass.shadowSplit);
  glUniformMatrix4fv(p.loc("uShadowVP0"), 1, GL_FALSE, &pass.shadowViewProjections[0][0][0]);
  glUniformMatrix4fv(p.loc("uShadowVP1"), 1, GL_FALSE, &pass.shadowViewProjections[1][0][0]);
  glUniform1f(p.loc("uShadowTexel"), 1.0f / float(std::max(shadowSize, 1)));
  // One shadow texel in world units (from the light projection's x scale) sets the offset
  // along the normal that keeps lit surfaces from shadowing themselves.
  float offsets[2];
  for (int k = 0; k < 2; ++k) {
    const Mat4& vp = pass.shadowViewProjections[k];
    float scaleX = glm::length(Vec3(vp[0][0], vp[1][0], vp[2][0]));
    // The light's projection spans 2 units of clip space, so 2 / scaleX is its width in the world.
    // With scaleX 0.02 that is 100 units; over 1024 texels one is about 0.098, and one and a half
    // give an offset near 0.146.
    offsets[k] = scaleX > 0 ? 1.5f * 2.0f / (scaleX * float(std::max(shadowSize, 1))) : 0.0f;
  }
  glUniform2f(p.loc("uShadowNormalOffset"), offsets[0], offsets[1]);
  glUniform1f(p.loc("uShadowStrength"), pass.shadowStrength);
  // The arrays below hold 8 lights; any further ones in the pass are ignored, so the order of the
  // list decides which count.
  int n = std::min<int>(static_cast<int>(pass.lights.size()), 8);
  glUniform1i(p.loc("uLightCount"), n);
  Vec4 posRange[8], colorType[8], dirCos[8];
  float cosInner[8];
  for (int i = 0; i < n; ++i) {
    const PassLight& l = pass.lights[i];
    posRange[i] = Vec4(l.position, l.range);
    // The fourth component carries the kind of light to the shader: 2 for a spot, 1 for anything
    // else.
    colorType[i] = Vec4(l.color, l.type == LightType::Spot ? 2.0f : 1.0f);
    dirCos[i] = Vec4(math::normalized(l.direction), l.cosOuter);
    // Keeps the inner cosine above the outer one, so that a fade between the two cones has a width
    // greater than zero.
    cosInner[i] = std::max(l.cosInner, l.cosOuter + 1e-4f);
  }
  if (n) {
    glUniform4fv(p.loc("uLightPosRange"), n, &posRange[0].x);
    glUniform4fv(p.loc("uLightColorType"), n, &colorType[0].x);
    glUniform4fv(p.loc("uLightDirCos"), n, &dirCos[0].x);
    glUniform1fv(p.loc("uLightCosInner"), n, cosInner);
  }
  glUniform1i(p.loc("uFog"), pass.fog ? 1 : 0);
  glUniform3fv(p.loc("uFogColor"), 1, &pass.fogColor.x);
  glUniform2f(p.loc("uFogRange"), pass.fogStart, pass.fogEnd);
  glActiveTexture(GL_TEXTURE2);
  // Bound even when the pass has no shadows, since the shader's shadow sampler still needs a depth
  // array behind it.
  glBindTexture(GL_TEXTURE_2D_ARRAY, shadowTex);

  GLint locModel = p.loc("uModel"), locNormal = p.loc("uNormalMatrix"), locRecv = p.loc("uReceiveShadows");
  GLint locColor = p.loc("uColor"), locEmission = p.loc("uEmission"), locMetal = p.loc("uMetallic"),
        locSmooth = p.loc("uSmoothness"), locUnlit = p.loc("uUnlit"), locHasTex = p.loc("uHasTexture"),
        locHasNormal = p.loc("uHasNormalMap"), locTiling = p.loc("uTiling"), locFlip = p.loc("uFlipV"),
        locSplat = p.loc("uSplat"), locLayerScale = p.loc("uLayerScale");
  const Material* current = nullptr;
  // -1 matches neither 0 nor 1, so the first item sets both states whatever was left by earlier
  // drawing.
  int recv = -1, cull = -1;
  GLuint vao = 0;
  for (const DrawItem& d : items) {
    MeshGL* m = mesh(*d.mesh);
    if (d.subMesh >= static_cast<int>(m->subMeshes.size())) continue;
    // Materials are compared by address, so neighbouring items that share one skip all of this
    // setup. Lists sorted by material gain the most.
    if (d.material != current) {
      current = d.material;
      const Material& mt = *current;
      glUniform4fv(locColor, 1, &mt.color.x);
      // Emission is a screen colour; the shader adds light in linear terms.
      const Vec3 emission = glm::pow(glm::max(mt.emission, Vec3(0.0f)), Vec3(2.2f));
      // An emission of 0.5 becomes 0.5^2.2, about 0.22. Negative values are cut to 0 first, since
      // raising them to a fractional power gives NaN.
      glUniform3fv(locEmission, 1, &emission.x);
      glUniform1f(locMetal, mt.metallic);
      glUniform1f(locSmooth, std::clamp(mt.smoothness, 0.0f, 1.0f));
      glUniform1i(locUnlit, mt.unlit ? 1 : 0);
      glUniform2fv(locTiling, 1, &mt.tiling.x);
      bool flip = true, flipN = true;
      // Both handles are fetched before either is bound, because allocating a render target binds
      // its texture to the active unit.
      GLuint tex = texture(mt.texture.get(), flip);
      GLuint nrm = texture(mt.normalMap.get(), flipN);
      glUniform1i(locHasTex, tex ? 1 : 0);
      glUniform1i(locHasNormal, nrm ? 1 : 0);
      glUniform1f(locFlip, flip ? 1.0f : 0.0f);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTexture);
      glBindSampler(0, samplerFor(mt.texture.get(), tex));
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, nrm ? nrm : whiteTexture);
      glBindSampler(1, samplerFor(mt.normalMap.get(), nrm));
      // Terrain layers on units 3 (splat map) and 4 … 7.
      const auto* tm = dynamic_cast<const TerrainMaterial*>(current);
      glUniform1i(locSplat, tm ? 1 : 0);
      // For other materials units 3 to 7 are left as they were; uSplat tells the shader whether to
      // use them.
      if (tm) {
        glUniform4fv(locLayerScale, 1, &tm->layerScale.x);
        // Uploads bind to the active unit, so every texture is uploaded before any is bound.
        const Texture* lt[5] = {tm->splatMap.get(), tm->layers[0].get(), tm->layers[1].get(), tm->layers[2].get(),
                                tm->layers[3].get()};
        GLuint ids[5];
        for (int i = 0; i < 5; ++i) {
          bool f = true;
          ids[i] = texture(lt[i], f);
        }
        for (int i = 0; i < 5; ++i) {
          glActiveTexture(GL_TEXTURE3 + i);
          glBindTexture(GL_TEXTURE_2D, ids[i] ? ids[i] : whiteTexture);
          glBindSampler(3 + i, samplerFor(lt[i], ids[i]));
        }
      }
      int wantCull = mt.doubleSided ? 0 : 1;
      if (wantCull != cull) (wantCull ? glEnable : glDisable)(GL_CULL_FACE), cull = wantCull;
    }
    if (int r = d.receiveShadows ? 1 : 0; r != recv) glUniform1i(locRecv, r), recv = r;
    glUniformMatrix4fv(locModel, 1, GL_FALSE, &d.model[0][0]);
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling: a
    // scale of (2, 1, 1) turns into (0.5, 1, 1). The shader has to normalise the result.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(d.model)));
    glUniformMatrix3fv(locNormal, 1, GL_FALSE, &nm[0][0]);
    if (m->vao != vao) glBindVertexArray(vao = m->vao);
    auto [offset, count] = m->subMeshes[d.subMesh];
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(offset));
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Sampler objects stay bound to their units and would override the settings of particle and
  // overlay textures, which use unit 0. Unit 2 is not in the list because it was given none.
  glBindSampler(0, 0);
  glBindSampler(1, 0);
  for (int i = 3; i < 8; ++i) glBindSampler(i, 0);
}

// Draws each batch as instanced quads that face the camera. Depth is tested but not written, so
// particles hide behind solid objects without cutting holes into one another.
void GLBackend::Impl::drawParticles(const RenderPass& pass) {
  if (pass.particles.empty()) return;
  glUseProgram(particle.id);
  Mat4 vp = viewProjection(pass);
  glUniformMatrix4fv(particle.loc("uViewProj"), 1, GL_FALSE, &vp[0][0]);
  // The camera's right and up axes are the first two rows of the view matrix.
  Vec3 right(pass.view[0][0], pass.view[1][0], pass.view[2][0]), up(pass.view[0][1], pass.view[1][1], pass.view[2][1]);
  glUniform3fv(particle.loc("uCamRight"), 1, &right.x);
  glUniform3fv(particle.loc("uCamUp"), 1, &up.x);
  glUniform3fv(particle.loc("uCameraPos"), 1, &pass.cameraPosition.x);
  glUniform1i(particle.loc("uFog"), pass.fog ? 1 : 0);
  glUniform3fv(particle.loc("uFogColor"), 1, &pass.fogColor.x);
  glUniform2f(particle.loc("uFogRange"), pass.fogStart, pass.fogEnd);
  glUniform1i(particle.loc("uTexture"), 0);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBindVertexArray(particleVao);
  for (const ParticleBatch* b : pass.particles) {
    // Cleared for each batch but with its memory kept, so a steady particle count soon stops
    // allocating.
    scratch.clear();
    for (auto& q : b->particles)
      scratch.insert(scratch.end(), {q.position.x, q.position.y, q.position.z, q.size, q.rotation, q.colour.r,
                                     q.colour.g, q.colour.b, q.colour.a});
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Giving the buffer new storage per batch lets the driver keep the old contents for draws
    // still in progress instead of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, scratch.size() * sizeof(float), scratch.data(), GL_STREAM_DRAW);
    bool flip = true;
    GLuint tex = texture(b->texture, flip);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTexture);
    glUniform1i(particle.loc("uHasTexture"), tex ? 1 : 0);
    glUniform1f(particle.loc("uFlipV"), flip ? 1.0f : 0.0f);
    bool additive = b->blend == ParticleBlend::Additive;
    glUniform1i(particle.loc("uAdditive"), additive ? 1 : 0);
    // Additive particles only add light, so their order does not matter. The other mode blends
    // over the background and depends on the order within the batch. Its separate alpha factors
    // keep an opaque frame opaque: alpha 0.5 over 1 gives 0.5 + 1 * 0.5 = 1, where using source
    // alpha for both would give 0.75.
    if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Six corner vertices per instance, one instance per particle.
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(b->particles.size()));
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Draws coloured line segments, tested against the scene's depth and blended by alpha. They come
// last in a pass, so they also show over transparent surfaces that wrote no depth.
void GLBackend::Impl::drawLines(const RenderPass& pass) {
  if (!pass.lines || pass.lines->empty()) return;
  scratch.clear();
  for (auto& l : *pass.lines)
    for (const Vec3& p : {l.a, l.b})
      scratch.insert(scratch.end(), {p.x, p.y, p.z, l.colour.r, l.colour.g, l.colour.b, l.colour.a});
  glUseProgram(line.id);
  Mat4 vp = viewProjection(pass);
  glUniformMatrix4fv(line.loc("uViewProj"), 1, GL_FALSE, &vp[0][0]);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(lineVao);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
  glBufferData(GL_ARRAY_BUFFER, scratch.size() * sizeof(float), scratch.data(), GL_STREAM_DRAW);
  // Each segment put two vertices of 7 floats into scratch, so 10 lines draw 20 vertices.
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(pass.lines->size() * 2));
  glDisable(GL_BLEND);
}

// Draws one camera's view. The order matters: shadows first, as they use a framebuffer of their
// own, then the background, opaque items to fill the depth buffer, and finally the blended things
// that are tested against it.
void GLBackend::drawPass(const RenderPass& pass) {
  Impl& g = *impl_;
  // Without casters there is nothing to shadow, and the map is not drawn.
  const bool shadows = pass.shadows && !pass.shadowCasters.empty();
  if (shadows) g.drawShadowMap(pass);
  GLuint fbo = g.drawFbo();
  // A pass with a target draws straight into that target's framebuffer, without multisampling.
  if (pass.target) {
    g.ensureTarget(*pass.target);
    fbo = pass.target->framebufferId;
  }
  // Bound only now because both the shadow map and a newly allocated target leave their own
  // framebuffer bound.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  g.setClip(true);
  // Set again here since drawShadowMap leaves the clear depth at 1, which is the near end when
  // depth is reversed.
  glClearDepthf(g.reversedDepth ? 0.0f : 1.0f);
  GLint vx = GLint(pass.viewport.x), vy = GLint(pass.viewport.y);
  // The size is rounded to the nearest pixel and kept at 1 or more, so a tiny rectangle still
  // makes a valid viewport; the corner is truncated instead.
  GLsizei vw = std::max(1, GLsizei(pass.viewport.z + 0.5f)), vh = std::max(1, GLsizei(pass.viewport.w + 0.5f));
  glViewport(vx, vy, vw, vh);
  // glClear ignores the viewport but obeys the scissor. With it, a camera covering half the screen
  // clears its own half and leaves the other camera's picture alone.
  glEnable(GL_SCISSOR_TEST);
  glScissor(vx, vy, vw, vh);
  // Triangles that appear clockwise count as front faces, the opposite of GL's default.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  // Clearing depth has no effect while depth writes are off, so this must come before the switch.
  glDepthMask(GL_TRUE);
  switch (pass.clear) {
    case CameraClearFlags::Skybox:
      glClear(GL_DEPTH_BUFFER_BIT);
      g.drawSky(pass);
      break;
    case CameraClearFlags::SolidColor:
      glClearColor(pass.clearColor.r, pass.clearColor.g, pass.clearColor.b, pass.clearColor.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClearFlags::Nothing: break;
  }
  glEnable(GL_DEPTH_TEST);
  // With reversed depth, nearer means larger, so the test is turned round. Equality passes in both
  // cases, which lets a surface be drawn again at the same depth.
  glDepthFunc(g.reversedDepth ? GL_GEQUAL : GL_LEQUAL);
  glDisable(GL_BLEND);
  g.drawLit(pass, pass.opaque, shadows, true);
  g.drawParticles(pass);
  if (!pass.transparent.empty()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces do not write depth, so one behind another is still drawn if it comes
    // later. How they blend therefore follows the order of the list.
    glDepthMask(GL_FALSE);
    g.drawLit(pass, pass.transparent, shadows, false);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  g.drawLines(pass);
  glDisable(GL_SCISSOR_TEST);
  // Back to GL's usual range, so that drawing outside the camera passes does not inherit the
  // reversed setup.
  g.setClip(false);
}

// Draws the layers' quads over the finished passes, in list order, with later ones on top. They go
// to the frame itself and not to a render target. width and height give the units of the quad
// corners, while the viewport covers the frame's actual pixels.
void GLBackend::drawOverlays(const std::vector<const OverlayLayer*>& layers, int width, int height) {
  Impl& g = *impl_;
  glBindFramebuffer(GL_FRAMEBUFFER, g.drawFbo());
  glViewport(0, 0, g.width, g.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(g.overlay.id);
  glUniform2f(g.overlay.loc("uScreen"), float(std::max(width, 1)), float(std::max(height, 1)));
  glUniform1i(g.overlay.loc("uTexture"), 0);
  GLint locHasTex = g.overlay.loc("uHasTexture");
  glBindVertexArray(g.overlayVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.overlayVbo);
  glActiveTexture(GL_TEXTURE0);

  // Consecutive quads with the same texture and clip go out as one draw.
  const Texture* batchTex = nullptr;
  Vec4 batchClip{0.0f};
  // False until the first quad has set the batch's texture and clip, so the starting values are
  // not compared as if they were a real batch.
  bool open = false;
  // Sends the collected vertices as one draw with the current batch's texture and clip, then
  // empties scratch. It must run before those two change, or the vertices would be drawn with the
  // next batch's settings.
  auto flush = [&] {
    if (g.scratch.empty()) return;
    bool flip = true;
    GLuint tex = g.texture(batchTex, flip);
    glBindTexture(GL_TEXTURE_2D, tex ? tex : g.whiteTexture);
    glUniform1i(locHasTex, tex ? 1 : 0);
    // A clip width of 0 or less means no clipping. A negative height is raised to 0, which hides
    // the batch, as glScissor rejects negative sizes.
    if (batchClip.z > 0) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(GLint(batchClip.x), GLint(batchClip.y), GLsizei(batchClip.z), GLsizei(std::max(batchClip.w, 0.0f)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.overlayVbo);
    glBufferData(GL_ARRAY_BUFFER, g.scratch.size() * sizeof(float), g.scratch.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.scratch.size() / 8));
    g.scratch.clear();
  };
  g.scratch.clear();
  for (const OverlayLayer* layer : layers)
    for (const OverlayQuad& q : layer->quads) {
      if (open && (q.texture != batchTex || q.clip != batchClip)) flush();
      batchTex = q.texture, batchClip = q.clip, open = true;
      // Render targets hold their bottom row first; their v runs the other way.
      bool target = q.texture && dynamic_cast<const RenderTarget*>(q.texture);
      // Splits the quad into triangles 0-1-2 and 0-2-3, so the corners must go round its edge in
      // order. That makes 6 vertices of 8 floats, or 48 floats a quad.
      for (int k : {0, 1, 2, 0, 2, 3}) {
        float v = target ? 1.0f - q.uv[k].y : q.uv[k].y;
        g.scratch.insert(g.scratch.end(), {q.corners[k].x, q.corners[k].y, q.uv[k].x, v, q.colour.r, q.colour.g,
                                           q.colour.b, q.colour.a});
      }
    }
  // The last batch has no following quad to trigger its draw.
  flush();
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

void GLBackend::endFrame() {
  Impl& g = *impl_;
  // Averages the multisampled colour into the frame texture. Only colour is copied, since nothing
  // reads the resolved depth afterwards. Without MSAA the passes drew there directly and there is
  // nothing to do.
  if (g.msaa > 1) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.frameFbo);
    glBlitFramebuffer(0, 0, g.width, g.height, 0, 0, g.width, g.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
}

void GLBackend::present() {
  Impl& g = *impl_;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.frameFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The window's drawable size can differ from the frame's, for instance on a high-density
  // display; the blit below then stretches the picture to fit, with linear filtering.
  int w = g.window ? g.window->drawableWidth() : g.width, h = g.window ? g.window->drawableHeight() : g.height;
  glBlitFramebuffer(0, 0, g.width, g.height, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (g.window) g.window->present();
}

// Reads back the frame, or the given target, as an image in main memory. Reading pixels makes the
// CPU wait until the GPU has finished drawing, so it is costly in the middle of play.
std::shared_ptr<Texture> GLBackend::capture(const RenderTarget* target) {
  Impl& g = *impl_;
  GLuint fbo = g.frameFbo;
  int w = g.width, h = g.height;
  if (target) {
    // Ensures a framebuffer to read from. A target that was never drawn, or whose size changed
    // since, is allocated here and comes back black.
    g.ensureTarget(*const_cast<RenderTarget*>(target));
    fbo = target->framebufferId;
    w = target->allocatedWidth, h = target->allocatedHeight;
  }
  auto t = std::make_shared<Texture>(w, h);
  // With no frame begun yet there is no framebuffer, and the texture is returned without any
  // pixels read into it.
  if (!fbo || w <= 0 || h <= 0) return t;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> rows(t->pixels.size());
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL hands rows bottom first; images keep the top row first.
  const std::size_t stride = std::size_t(w) * 4;
  // With 3 rows, image row 0 takes GL row 2, row 1 stays and row 2 takes GL row 0.
  for (int y = 0; y < h; ++y) std::memcpy(&t->pixels[y * stride], &rows[(h - 1 - y) * stride], stride);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return t;
}

}  // namespace platform::render
