/*
 * Keeps each object's local position, rotation and scale, and works out its world values only when
 * they are read. Setters change local values and call invalidate(), which marks the subtree dirty;
 * the next read runs update(), which brings the ancestors up to date first. World setters convert
 * into the parent's space and store local values. setParent() also moves ownership of the object
 * between the child lists and the scene's roots.
 */
#include "platform/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace platform {

void Transform::invalidate() {
  // Invariant: a dirty transform's descendants are dirty too, so the walk stops there.
  if (dirty_) {
    // The version still goes up, so a further change shows even when nobody has read the transform
    // in between.
    ++version_;
    return;
  }
  dirty_ = true;
  ++version_;
  for (auto& c : sceneObject().children_) c->transform_.invalidate();
}

void Transform::update() const {
  if (!dirty_) return;
  // Applied to a point from right to left: scale, then rotation, then translation. With a parent
  // at (10, 0, 0) and scale 2, and no rotation, local position (1, 0, 0) ends up at (12, 0, 0).
  Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
               glm::scale(Mat4(1.0f), localScale_);
  if (Transform* p = parent()) {
    world_ = p->localToWorld() * local;
    // Rotation is combined separately because a matrix that includes scale does not hold it in
    // pure form. Normalizing stops rounding errors from building up along the chain.
    worldRotation_ = glm::normalize(p->rotation() * localRotation_);
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  worldPosition_ = Vec3(world_[3]);
  dirty_ = false;
}

void Transform::setLocalPosition(const Vec3& p) {
  localPosition_ = p;
  invalidate();
}
void Transform::setLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  invalidate();
}
void Transform::setLocalScale(const Vec3& s) {
  localScale_ = s;
  invalidate();
}

Vec3 Transform::position() const {
  update();
  return worldPosition_;
}
Quat Transform::rotation() const {
  update();
  return worldRotation_;
}
// Multiplies the scales up the chain component by component and ignores rotations: 2 under a
// parent of 3 gives 6.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Transform* p = parent(); p; p = p->parent()) s *= p->localScale_;
  return s;
}
const Mat4& Transform::localToWorld() const {
  update();
  return world_;
}
Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

// Reverses what update() does with the parent: under a parent at (10, 0, 0) with scale 2, world
// (12, 0, 0) is stored as local (1, 0, 0).
void Transform::setPosition(const Vec3& p) {
  if (Transform* par = parent())
    localPosition_ = Vec3(glm::inverse(par->localToWorld()) * Vec4(p, 1.0f));
  else
    localPosition_ = p;
  invalidate();
}
void Transform::setRotation(const Quat& q) {
  if (Transform* par = parent())
    localRotation_ = glm::normalize(glm::inverse(par->rotation()) * q);
  else
    localRotation_ = glm::normalize(q);
  invalidate();
}
void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
  setRotation(q);
  setPosition(p);
}

Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1.0f)); }
Vec3 Transform::inverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1.0f)); }
// With w = 0 the translation drops out, while rotation and scale still apply; points use w = 1.
Vec3 Transform::transformVector(const Vec3& v) const { return Vec3(localToWorld() * Vec4(v, 0.0f)); }
Vec3 Transform::inverseTransformVector(const Vec3& v) const { return Vec3(worldToLocal() * Vec4(v, 0.0f)); }

void Transform::translate(const Vec3& d, Space space) {
  setPosition(position() + (space == Space::Self ? transformDirection(d) : d));
}
void Transform::rotate(const Vec3& e, Space space) {
  Quat q = math::euler(e);
  // Multiplying on the right turns about the object's own axes, on the left about the world axes.
  if (space == Space::Self)
    setLocalRotation(localRotation_ * q);
  else
    setRotation(q * rotation());
}
void Transform::rotate(const Vec3& axis, float degrees, Space space) {
  if (space == Space::Self)
    setLocalRotation(localRotation_ * math::angleAxis(degrees, axis));
  else
    setRotation(math::angleAxis(degrees, axis) * rotation());
}
void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  Quat q = math::angleAxis(degrees, axis);
  // Turns the offset from the point and adds it back. Half a turn about y around (1, 0, 0) takes
  // (3, 0, 0) to (-1, 0, 0).
  Vec3 p = point + q * (position() - point);
  setRotation(q * rotation());
  setPosition(p);
}
void Transform::lookAt(const Vec3& target, const Vec3& up) {
  Vec3 d = target - position();
  // A target this close gives no usable direction, so the rotation stays as it is.
  if (math::magnitude(d) <= 0.00001f) return;
  setRotation(math::lookRotation(d, up));
}

Transform* Transform::parent() const {
  SceneObject* p = sceneObject().parent_;
  return p ? &p->transform_ : nullptr;
}
int Transform::childCount() const { return static_cast<int>(sceneObject().children_.size()); }
Transform* Transform::child(int i) const {
  auto& ch = sceneObject().children_;
  if (i < 0 || i >= static_cast<int>(ch.size())) return nullptr;
  return &ch[static_cast<size_t>(i)]->transform_;
}
Transform* Transform::find(std::string_view path) const {
  SceneObject* o = sceneObject().findChild(path);
  return o ? &o->transform_ : nullptr;
}
Transform* Transform::root() const {
  const Transform* t = this;
  while (Transform* p = t->parent()) t = p;
  return const_cast<Transform*>(t);
}
// Also true for the transform itself, since the walk starts there.
bool Transform::isChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent())
    if (t == &other) return true;
  return false;
}
int Transform::siblingIndex() const {
  SceneObject& me = sceneObject();
  // Without a parent or a scene, the object's own children serve as a list that cannot contain it,
  // so the result is 0.
  const auto& list = me.parent_ ? me.parent_->children_
                                : (me.scene_ ? me.scene_->roots() : me.children_);
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &me) return static_cast<int>(i);
  return 0;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
  SceneObject& me = sceneObject();
  SceneObject* np = newParent ? &newParent->sceneObject() : nullptr;
  if (np == me.parent_) return;
  for (SceneObject* a = np; a; a = a->parent_)
    if (a == &me) return;  // cannot move under our own descendant
  // The world pose and the active state depend on the old ancestors, so they are read before the
  // object is detached.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  bool wasActive = me.activeInHierarchy();

  std::unique_ptr<SceneObject> self;
  auto take = [&](std::vector<std::unique_ptr<SceneObject>>& v) {
    for (auto it = v.begin(); it != v.end(); ++it)
      if (it->get() == &me) {
        // Ownership is moved out before the slot is erased; erasing first would destroy the
        // object. The return is needed because erase() invalidates the iterator.
        self = std::move(*it);
        v.erase(it);
        return;
      }
  };
  if (me.parent_) take(me.parent_->children_);
  else if (me.scene_) take(me.scene_->roots_);
  if (!self) return;  // an object owned elsewhere (being built) cannot be re-parented
  me.parent_ = np;
  if (np) {
    np->children_.push_back(std::move(self));
    // Descendants keep their own scene pointer, so the whole subtree has to be switched.
    if (np->scene_ != me.scene_) me.setSceneRecursive(np->scene_);
  } else if (me.scene_) {
    me.scene_->roots_.push_back(std::move(self));
  } else if (Engine* e = Engine::currentOrNull()) {
    me.setSceneRecursive(&e->scene());
    e->scene().roots_.push_back(std::move(self));
  }
  dirty_ = false;
  invalidate();
  // Without this the local values stay the same and the object moves along with its new parent.
  if (worldPositionStays) {
    Vec3 ps = newParent ? newParent->lossyScale() : Vec3(1.0f);
    setRotation(wr);
    setPosition(wp);
    // Divides out the new parent's scale on each axis: world scale 6 under a parent of 3 gives 2.
    // Where the parent's scale is 0 the world value is stored undivided.
    localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z);
    // The scale was written directly, without setLocalScale(), so the cached matrices must be
    // marked again.
    invalidate();
  }
  if (Engine* e = Engine::currentOrNull())
    if (me.scene_) e->objectActivationChanged(me, wasActive);
}

}  // namespace platform
