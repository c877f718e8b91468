// Registration of the renderer's components and their lists of enabled instances.
#include "LiveList.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/LODGroup.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"

namespace platform::render {

PLATFORM_REGISTER(Camera);
PLATFORM_REGISTER(MeshFilter);
PLATFORM_REGISTER(MeshRenderer);
PLATFORM_REGISTER(Light);
PLATFORM_REGISTER(LODGroup);
PLATFORM_REGISTER(RenderSettings);

namespace {
// A static inside a function is built on the first call, so the list exists however early a
// component reaches it during start-up. The four accessors below work the same way.
LiveList<Camera>& cameras() {
  static LiveList<Camera> l;
  return l;
}
LiveList<MeshRenderer>& renderers() {
  static LiveList<MeshRenderer> l;
  return l;
}
LiveList<Light>& lights() {
  static LiveList<Light> l;
  return l;
}
LiveList<LODGroup>& lodGroups() {
  static LiveList<LODGroup> l;
  return l;
}
LiveList<RenderSettings>& settings() {
  static LiveList<RenderSettings> l;
  return l;
}
}  // namespace

void Camera::onEnable() { cameras().add(this); }
void Camera::onDisable() { cameras().remove(this); }
// Removing here as well covers an instance destroyed while still enabled, which would otherwise
// leave a dangling pointer in the list. After a normal onDisable this is a second removal, so the
// list has to accept a pointer it no longer holds.
Camera::~Camera() { cameras().remove(this); }
const std::vector<Camera*>& Camera::allCameras() { return cameras().items; }
// With several tagged cameras enabled, the first in list order wins; null when none is.
Camera* Camera::main() {
  for (Camera* c : cameras().items)
    if (c->compareTag("MainCamera")) return c;
  return nullptr;
}

void MeshRenderer::onEnable() { renderers().add(this); }
void MeshRenderer::onDisable() { renderers().remove(this); }
MeshRenderer::~MeshRenderer() { renderers().remove(this); }
const std::vector<MeshRenderer*>& MeshRenderer::all() { return renderers().items; }

const std::shared_ptr<Material>& MeshRenderer::material() const {
  if (materials.empty() || !materials.front()) {
    // Made on first need and shared by all renderers without a first material. Being static, it
    // outlives the call, so returning it by reference is valid.
    static const std::shared_ptr<Material> fallback = Material::defaultMaterial();
    return fallback;
  }
  return materials.front();
}

Mesh* MeshRenderer::mesh() const {
  MeshFilter* f = filter_.get();
  // The filter found is kept for later calls; while there is none, the lookup runs again on each
  // call.
  if (!f) filter_.reset(f = getComponent<MeshFilter>());
  return f ? f->mesh.get() : nullptr;
}

const Bounds& MeshRenderer::cachedWorldBounds(const Mesh& m) const {
  const Transform& t = transform();
  const Mat4& model = t.localToWorld();  // brings the version up to date
  // The mesh's own bounds are part of the key because they can change while the mesh address and
  // the transform version stay the same.
  if (boundsMesh_ != &m || boundsVersion_ != t.version() || boundsLocal_.center != m.bounds.center ||
      boundsLocal_.extents != m.bounds.extents) {
    boundsMesh_ = &m;
    boundsVersion_ = t.version();
    boundsLocal_ = m.bounds;
    boundsWorld_ = m.bounds.transformed(model);
  }
  return boundsWorld_;
}

// Works the box out afresh without touching the cache above. Without a mesh it returns false and
// leaves out unchanged.
bool MeshRenderer::worldBounds(Bounds& out) const {
  Mesh* m = mesh();
  if (!m) return false;
  out = m->bounds.transformed(transform().localToWorld());
  return true;
}

void Light::onEnable() { lights().add(this); }
void Light::onDisable() { lights().remove(this); }
Light::~Light() { lights().remove(this); }
const std::vector<Light*>& Light::all() { return lights().items; }

void LODGroup::onEnable() { lodGroups().add(this); }
void LODGroup::onDisable() { lodGroups().remove(this); }
LODGroup::~LODGroup() { lodGroups().remove(this); }
const std::vector<LODGroup*>& LODGroup::all() { return lodGroups().items; }

void RenderSettings::onEnable() { settings().add(this); }
void RenderSettings::onDisable() { settings().remove(this); }
RenderSettings::~RenderSettings() { settings().remove(this); }

namespace {
RenderSettings*& fallbackSettings() {
  static RenderSettings* f = nullptr;
  return f;
}
}  // namespace

// The first enabled instance wins. A reference to the fallback dies with
// resetFallbackRenderSettings, so callers should not keep it across scene loads.
RenderSettings& RenderSettings::current() {
  if (!settings().items.empty()) return *settings().items.front();
  auto*& f = fallbackSettings();
  if (!f) f = new RenderSettings();  // lives for the program; reset on scene loads
  return *f;
}

void resetFallbackRenderSettings() {
  auto*& f = fallbackSettings();
  delete f;
  // Cleared so that the next call to current() builds a new instance with default values instead
  // of returning the deleted one.
  f = nullptr;
}

}  // namespace platform::render
