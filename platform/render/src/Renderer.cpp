/*
 * Turns the scene into passes for a backend, one for each active camera with a visible area, then
 * draws the overlays on top. For each camera, buildPass picks levels of detail and the sun, sorts
 * renderers into opaque, transparent and shadow lists, and calls fitShadows to place the shadow
 * maps. Passes are rebuilt in one scratch object, and the frame's shared draw lists are cleared
 * once the backend has finished with them. render() draws and endFrame() presents. The null
 * backend draws nothing and only tracks counts and the clear colour.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/Frustum.h"
#include "platform/render/LODGroup.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Quality.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Screen.h"
#include "platform/render/Terrain.h"

namespace platform::render {

void resetFallbackRenderSettings();

namespace {
RenderSystem*& currentSystem() {
  static RenderSystem* s = nullptr;
  return s;
}

// The world bounds travel with the item so that fitShadows can test it against each cascade after
// the renderers have been walked.
struct Caster {
  DrawItem item;
  Bounds bounds;
};
// Reused between frames so that a steady scene allocates nothing.
std::vector<Caster> g_casters;

// Colours are given as they show on screen; light adds up in linear terms (intensities are
// linear already).
Vec3 linearColour(const Vec3& c) {
  // A screen value of 0.5 becomes about 0.22. Negative input is cut to 0 because pow of a negative
  // base with a fractional exponent is NaN.
  return {std::pow(std::max(c.x, 0.0f), 2.2f), std::pow(std::max(c.y, 0.0f), 2.2f), std::pow(std::max(c.z, 0.0f), 2.2f)};
}
}  // namespace

FrameDrawLists& FrameDrawLists::get() {
  static FrameDrawLists lists;
  return lists;
}

RenderSystem::RenderSystem(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {
  currentSystem() = this;
  // The game's quality presets, when its content has its own.
  const std::string presets = "settings/quality.json";
  if (std::filesystem::exists(AssetDatabase::get().resolve(presets))) {
    std::string error;
    if (!QualitySettings::loadPresets(presets, error)) log::warning(error);
  }
}

RenderSystem::~RenderSystem() {
  // A system created later may have taken over as the current one, and its registration must
  // survive this one's end.
  if (currentSystem() == this) currentSystem() = nullptr;
}

RenderSystem* RenderSystem::current() { return currentSystem(); }

void RenderSystem::sceneUnloading() { resetFallbackRenderSettings(); }

void RenderSystem::render() {
  // The counts add up over all passes of this call, so an object seen by two cameras counts twice.
  stats_ = {};
  backend_->beginFrame(Screen::width(), Screen::height());
  std::vector<Camera*> cams;
  for (Camera* c : Camera::allCameras())
    if (c->isActiveAndEnabled()) cams.push_back(c);
  // Cameras drawing into render targets go first, so the screen's cameras and overlays show
  // this frame's images; within each group, lower depth draws first.
  std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) {
    bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
    if (ta != tb) return ta;
    return a->depth < b->depth;
  });
  for (Camera* c : cams) {
    if (c->pixelWidth() <= 0 || c->pixelHeight() <= 0) continue;
    if (backend_->drawsScene()) {
      buildPass(*c, scratch_);
    } else {
      buildPassHeader(*c, scratch_);
      // The scratch pass keeps its contents between cameras and frames, so a header-only pass has
      // to empty the lists itself.
      scratch_.opaque.clear();
      scratch_.transparent.clear();
      scratch_.shadowCasters.clear();
      scratch_.lights.clear();
      scratch_.particles.clear();
      scratch_.lines = nullptr;
      scratch_.sun = scratch_.shadows = false;
    }
    backend_->drawPass(scratch_);
    ++stats_.passes;
  }
  auto& lists = FrameDrawLists::get();
  std::vector<const OverlayLayer*> layers;
  for (auto& l : lists.overlays) layers.push_back(&l);
  std::stable_sort(layers.begin(), layers.end(),
                   [](const OverlayLayer* a, const OverlayLayer* b) { return a->sortOrder < b->sortOrder; });
  if (!layers.empty()) backend_->drawOverlays(layers, Screen::width(), Screen::height());
  backend_->endFrame();
  // The passes and the layer list hold pointers into these lists, so they may be cleared only
  // after the backend's frame has ended.
  lists.clear();
  drewFrame_ = true;
}

void RenderSystem::endFrame() {
  // Several calls to render() before this lead to one present, and a loop turn that drew nothing
  // presents nothing.
  if (drewFrame_) backend_->present();
  drewFrame_ = false;
}

std::shared_ptr<Texture> RenderSystem::capture(const RenderTarget* target) { return backend_->capture(target); }

void RenderSystem::buildPassHeader(const Camera& cam, RenderPass& pass) {
  const QualityPreset& q = QualitySettings::current();
  const RenderSettings& rs = RenderSettings::current();
  pass.target = cam.targetTexture.get();
  pass.targetWidth = cam.targetWidth();
  pass.targetHeight = cam.targetHeight();
  pass.viewport = cam.pixelRect();
  pass.clear = cam.clearFlags;
  pass.clearColor = cam.backgroundColor;
  pass.view = cam.worldToCameraMatrix();
  pass.projection = cam.projectionMatrix();
  pass.cameraPosition = cam.transform().position();
  pass.nearClip = cam.nearClipPlane;
  pass.farClip = std::max(cam.farClipPlane, cam.nearClipPlane + 1e-4f);
  pass.orthographic = cam.orthographic;
  pass.ambient = linearColour(rs.ambientLight);
  pass.ambientGround = linearColour(rs.ambientGroundColor);
  pass.skyColor = rs.skyColor;
  pass.horizonColor = rs.horizonColor;
  pass.fog = rs.fog;
  pass.fogColor = rs.fogColor;
  pass.fogStart = rs.fogStartDistance;
  // Reversed or equal fog distances become a very thin range, so the end does not fall before the
  // start.
  pass.fogEnd = std::max(rs.fogEndDistance, rs.fogStartDistance + 1e-3f);
  pass.msaa = q.msaa;
}

void RenderSystem::buildPass(const Camera& cam, RenderPass& pass) {
  const QualityPreset& q = QualitySettings::current();
  buildPassHeader(cam, pass);
  pass.opaque.clear();
  pass.transparent.clear();
  pass.shadowCasters.clear();
  pass.lights.clear();
  pass.particles.clear();
  pass.lines = nullptr;
  pass.sun = false;
  pass.shadows = false;

  // Levels of detail: every renderer of a group is hidden except those of the chosen level. The
  // choice is written on the renderers with this pass's number, so nothing is looked up later.
  const std::uint64_t stamp = ++passStamp_;
  // The first visit in a pass resets a renderer, and later visits can only turn it on. A renderer
  // listed under levels 0 and 1 therefore shows when either is chosen. Level -1 matches no index
  // and hides the group. Renderers outside any group never carry this stamp and are unaffected.
  for (LODGroup* g : LODGroup::all()) {
    int level = g->selectLevel(cam, q.lodBias);
    for (int i = 0; i < g->lodCount(); ++i)
      for (auto& r : g->lods[i].renderers)
        if (MeshRenderer* mr = r.get()) {
          if (mr->lodPass_ != stamp) mr->lodPass_ = stamp, mr->lodShown_ = false;
          mr->lodShown_ = mr->lodShown_ || i == level;
        }
  }

  // The sun: the first enabled directional light, preferring one that casts shadows.
  const Light* sun = nullptr;
  for (Light* l : Light::all()) {
    if (l->type != LightType::Directional || !l->isActiveAndEnabled()) continue;
    // With A casting no shadows and B and C casting them, B replaces A and C does not replace B.
    if (!sun || (sun->shadows == LightShadows::None && l->shadows != LightShadows::None)) sun = l;
  }
  // A shadow resolution of 0 must stop here, because fitShadows divides by it.
  bool wantShadows = sun && sun->shadows != LightShadows::None && q.shadowResolution > 0 && q.shadowDistance > 0;

  const Frustum frustum = Frustum::fromMatrix(pass.projection * pass.view);
  const Vec3 fwd = cam.transform().forward();
  g_casters.clear();
  for (MeshRenderer* r : MeshRenderer::all()) {
    int layer = r->sceneObject().layer();
    if (!cam.drawsLayer(layer)) {
      ++stats_.culled;
      continue;
    }
    // Hidden levels drop out before the caster list too, so they throw no shadow either.
    if (r->lodPass_ == stamp && !r->lodShown_) {
      ++stats_.culled;
      continue;
    }
    Mesh* mesh = r->mesh();
    if (!mesh || mesh->vertices.empty()) continue;
    DrawItem item;
    item.mesh = mesh;
    const Bounds& wb = r->cachedWorldBounds(*mesh);
    item.model = r->transform().localToWorld();
    item.receiveShadows = r->receiveShadows;
    item.twoSidedShadow = r->shadowCastingMode == ShadowCastingMode::TwoSided;
    // Depth is measured along the view direction to the centre of the bounds, not as straight
    // distance; both sorts below use it.
    item.viewDepth = glm::dot(wb.center - pass.cameraPosition, fwd);
    const int subs = mesh->subMeshCount();
    // With fewer materials than submeshes the last one covers the rest: two materials on four
    // submeshes give 0, 1, 1, 1. An empty slot gets the default, so the result is never null.
    auto materialOf = [&](int s) -> const Material* {
      if (r->materials.empty()) return Material::defaultMaterial().get();
      const auto& m = r->materials[std::min<size_t>(s, r->materials.size() - 1)];
      return m ? m.get() : Material::defaultMaterial().get();
    };
    // Casters are gathered before the frustum test, since something outside the view can still
    // throw its shadow into it.
    if (wantShadows && r->shadowCastingMode != ShadowCastingMode::Off)
      for (int s = 0; s < subs; ++s) {
        if (materialOf(s)->transparent) continue;
        item.subMesh = s;
        item.material = materialOf(s);
        g_casters.push_back({item, wb});
      }
    if (r->shadowCastingMode == ShadowCastingMode::ShadowsOnly) continue;
    if (!frustum.intersects(wb)) {
      ++stats_.culled;
      continue;
    }
    for (int s = 0; s < subs; ++s) {
      item.subMesh = s;
      item.material = materialOf(s);
      (item.material->transparent ? pass.transparent : pass.opaque).push_back(item);
    }
  }
  // Terrain chunks join the opaque surfaces at their own level of detail.
  for (Terrain* t : Terrain::all())
    if (cam.drawsLayer(t->sceneObject().layer())) t->collectDraws(cam, frustum, q.lodBias, pass.opaque, stats_.culled);
  // Near surfaces first lets the depth test reject what they hide.
  std::sort(pass.opaque.begin(), pass.opaque.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.viewDepth < b.viewDepth; });
  // Blending needs the far surfaces drawn before the near ones.
  std::sort(pass.transparent.begin(), pass.transparent.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.viewDepth > b.viewDepth; });
  stats_.draws += static_cast<int>(pass.opaque.size() + pass.transparent.size());

  if (sun) {
    pass.sun = true;
    // fitShadows reads this direction, so it has to be set before the call.
    pass.sunDirection = math::normalized(sun->transform().forward());
    pass.sunColor = linearColour(sun->color) * sun->intensity;
    pass.shadowStrength = std::clamp(sun->shadowStrength, 0.0f, 1.0f);
    if (wantShadows) fitShadows(cam, pass);
  }

  // Point and spot lights whose reach touches the view, nearest first, up to the preset's count.
  for (Light* l : Light::all()) {
    if (l->type == LightType::Directional || !l->isActiveAndEnabled() || l->intensity <= 0) continue;
    PassLight pl;
    pl.type = l->type;
    pl.color = linearColour(l->color) * l->intensity;
    pl.position = l->transform().position();
    pl.direction = l->transform().forward();
    pl.range = std::max(l->range, 1e-3f);
    // spotAngle is the full cone. An angle of 60 gives a half angle of 30 degrees and cosOuter
    // 0.866; the inner cone is 80% of that, 24 degrees, with cosInner 0.914.
    float half = std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * math::kDeg2Rad;
    pl.cosOuter = std::cos(half);
    pl.cosInner = std::cos(half * 0.8f);
    if (!frustum.intersects({pl.position, Vec3(pl.range)})) continue;
    pass.lights.push_back(pl);
  }
  std::sort(pass.lights.begin(), pass.lights.end(), [&](const PassLight& a, const PassLight& b) {
    return glm::length(a.position - pass.cameraPosition) < glm::length(b.position - pass.cameraPosition);
  });
  // Cutting after the sort is what keeps the nearest lights.
  if (static_cast<int>(pass.lights.size()) > q.pixelLights) pass.lights.resize(std::max(q.pixelLights, 0));

  auto& lists = FrameDrawLists::get();
  for (auto& b : lists.particles)
    if (cam.drawsLayer(b.layer) && !b.particles.empty()) pass.particles.push_back(&b);
  // Cameras with a render target get no debug lines.
  if (!pass.target && !lists.debugLines.empty()) pass.lines = &lists.debugLines;
}

// Fits one or two square shadow maps to slices of the view. Each starts as a sphere around its
// slice, seen along the sun's direction; accepted casters then pull its near plane towards the
// sun, and only after that are the projections made. It relies on pass.sunDirection and on the
// g_casters that buildPass gathered for this camera.
void RenderSystem::fitShadows(const Camera& cam, RenderPass& pass) {
  const QualityPreset& q = QualitySettings::current();
  const float nearZ = cam.nearClipPlane;
  // Shadow distance counts from the near plane: near 0.3 and distance 60 end at 60.3, unless the
  // camera's far plane comes first.
  const float farZ = std::min(cam.farClipPlane, cam.nearClipPlane + q.shadowDistance);
  const int cascades = cam.orthographic || farZ - nearZ < 8.0f ? 1 : std::clamp(q.shadowCascades, 1, 2);
  // The near cascade ends where an even and a logarithmic split meet part way, so the train a
  // chase camera looks at sits in the finer map.
  float split = farZ;
  if (cascades == 2) {
    // For near 0.3 and far 60.3 the even split is 30.3 and the logarithmic one about 4.25, so the
    // cascades meet at about 17.3.
    const float even = nearZ + (farZ - nearZ) * 0.5f, logarithmic = nearZ * std::sqrt(farZ / std::max(nearZ, 1e-3f));
    split = std::clamp(0.5f * logarithmic + 0.5f * even, nearZ + 1.0f, farZ * 0.5f);
  }
  const float slices[3] = {nearZ, split, farZ};

  Vec3 dir = pass.sunDirection;
  // A nearly vertical sun would be parallel to the usual up vector and leave the rotation about
  // its axis undefined, so Z stands in.
  Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  // This is a rotation only, with no camera position in it, so the texel grid used for snapping
  // stays put while the camera moves. Smaller z lies nearer the sun.
  const Mat4 lightView = glm::inverse(glm::mat4_cast(math::lookRotation(dir, up)));
  struct Column {
    Vec3 c;  // centre in light space
    float radius, zNear, zFar, texel;
    bool holds(const Bounds& lb) const {
      Vec3 lo = lb.min(), hi = lb.max();
      // The near side is left untested on purpose: a box in front of zNear, towards the sun, is
      // still accepted and the caller moves zNear to it.
      return !(hi.x < c.x - radius || lo.x > c.x + radius || hi.y < c.y - radius || lo.y > c.y + radius ||
               lo.z > zFar);
    }
  } columns[2];
  for (int k = 0; k < cascades; ++k) {
    Vec3 corners[8];
    int n = 0;
    for (float z : {slices[k], slices[k + 1]})
      for (float y : {0.0f, 1.0f})
        for (float x : {0.0f, 1.0f}) corners[n++] = cam.viewportToWorldPoint({x, y, z});
    // A sphere around the view slice keeps the map's size fixed as the camera turns, and
    // snapping its centre to whole texels keeps shadow edges from crawling as it moves.
    Vec3 centre{0.0f};
    for (auto& c : corners) centre += c;
    centre /= 8.0f;
    float radius = 0.0f;
    for (auto& c : corners) radius = std::max(radius, glm::length(c - centre));
    // Rounding up to sixteenths hides small float changes that would alter the texel size: 10.01
    // becomes 10.0625.
    radius = std::ceil(radius * 16.0f) / 16.0f;
    Column& col = columns[k];
    col.radius = radius;
    col.c = Vec3(lightView * Vec4(centre, 1.0f));
    // A radius of 16 at resolution 1024 gives texels of 0.03125, and a centre at x 5.05 snaps down
    // to 5.03125.
    col.texel = 2.0f * radius / float(q.shadowResolution);
    col.c.x = std::floor(col.c.x / col.texel) * col.texel;
    col.c.y = std::floor(col.c.y / col.texel) * col.texel;
    col.zNear = col.c.z - radius, col.zFar = col.c.z + radius;
  }
  // Casters between the sun and a view slice still throw shadows into it.
  for (auto& cs : g_casters) {
    Bounds lb = cs.bounds.transformed(lightView);
    // Bit k stands for cascade k, so a caster that reaches both gets mask 3 and is listed once.
    std::uint8_t mask = 0;
    for (int k = 0; k < cascades; ++k)
      if (columns[k].holds(lb)) {
        mask |= std::uint8_t(1 << k);
        columns[k].zNear = std::min(columns[k].zNear, lb.min().z);
      }
    if (!mask) continue;
    pass.shadowCasters.push_back(cs.item);
    pass.shadowCasters.back().cascades = mask;
  }
  // Terrain throws the shadows of hills and cutting walls at a level of detail that suits the
  // cascade's texels.
  for (Terrain* t : Terrain::all()) {
    if (!cam.drawsLayer(t->sceneObject().layer())) continue;
    for (int k = 0; k < cascades; ++k) {
      Column& col = columns[k];
      const std::size_t first = pass.shadowCasters.size();
      // The first argument is the detail wanted, two texels but at least 0.05, so the terrain is
      // walked once for each cascade. The callback also widens the cascade's depth range as it
      // accepts bounds.
      t->collectShadowCasters(std::max(2.0f * col.texel, 0.05f), [&](const Bounds& wb) {
        Bounds lb = wb.transformed(lightView);
        if (!col.holds(lb)) return false;
        col.zNear = std::min(col.zNear, lb.min().z);
        return true;
      }, pass.shadowCasters);
      // The entries added by this walk belong to this cascade alone. The loop counts on the call
      // only appending to the list.
      for (std::size_t i = first; i < pass.shadowCasters.size(); ++i) pass.shadowCasters[i].cascades = std::uint8_t(1 << k);
    }
  }
  pass.shadows = true;
  pass.shadowCascades = cascades;
  // With one cascade the split is put beyond any real depth, so everything falls in the first map.
  pass.shadowSplit = cascades == 2 ? split : 1e30f;
  pass.shadowResolution = q.shadowResolution;
  for (int k = 0; k < cascades; ++k) {
    const Column& col = columns[k];
    // The near plane reaches at most 1000 units in front of the sphere, plus the margin of 1, so
    // that one distant caster cannot stretch the range and spoil depth precision.
    float zNear = std::max(col.zNear, col.c.z - col.radius - 1000.0f);
    Mat4 proj = glm::orthoLH_NO(col.c.x - col.radius, col.c.x + col.radius, col.c.y - col.radius,
                                col.c.y + col.radius, zNear - 1.0f, col.zFar);
    pass.shadowViewProjections[k] = proj * lightView;
  }
  // A caster in both cascades counts as two draws.
  for (const DrawItem& d : pass.shadowCasters) stats_.shadowDraws += (d.cascades & 1) + (d.cascades >> 1 & 1);
}

// ---- null backend ------------------------------------------------------------------------------

void NullBackend::beginFrame(int width, int height) {
  width_ = width, height_ = height;
  clearSet_ = false;
  // Opaque black stands when no screen camera clears the colour.
  clear_ = {0, 0, 0, 1};
}

void NullBackend::drawPass(const RenderPass& pass) {
  draws_ += static_cast<long>(pass.opaque.size() + pass.transparent.size() + pass.shadowCasters.size());
  // The first screen pass that clears colour decides it for the frame, and later ones are ignored.
  // A skybox is reduced to its horizon colour.
  if (!pass.target && !clearSet_ && pass.clear != CameraClearFlags::Nothing && pass.clear != CameraClearFlags::Depth) {
    clear_ = pass.clear == CameraClearFlags::Skybox ? Vec4(pass.horizonColor, 1.0f) : pass.clearColor;
    clearSet_ = true;
  }
}

// Capturing the screen in the middle of a frame still gives the last finished frame's colour.
void NullBackend::endFrame() { shownClear_ = clear_; }

std::shared_ptr<Texture> NullBackend::capture(const RenderTarget* target) {
  int w = target ? target->width : width_, h = target ? target->height : height_;
  // Negative sizes become 0, because Texture converts them to an unsigned count.
  auto t = std::make_shared<Texture>(std::max(w, 0), std::max(h, 0));
  Vec4 c = target ? Vec4(0, 0, 0, 1) : shownClear_;
  std::uint8_t px[4];
  // Adding 0.5 rounds to the nearest byte: 0.5 gives 128, where plain truncation would give 127.
  for (int i = 0; i < 4; ++i) px[i] = static_cast<std::uint8_t>(std::clamp(c[i], 0.0f, 1.0f) * 255.0f + 0.5f);
  for (size_t i = 0; i < t->pixels.size(); i += 4) std::copy(px, px + 4, t->pixels.begin() + i);
  return t;
}

}  // namespace platform::render
