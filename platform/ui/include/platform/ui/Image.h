#pragma once
// Pictures: a sprite with tint, simple or filled; and a raw image showing any texture.
#include <memory>

#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace platform::ui {

enum class ImageType { Simple = 0, Filled = 1 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };

class Image final : public Graphic {
 public:
  static void describe(TypeBuilder<Image>& b) {
    describeBase(b);
    b.field("sprite", &Image::sprite_)
        .field("type", &Image::type_)
        .field("fillMethod", &Image::fillMethod_)
        .field("fillOrigin", &Image::fillOrigin_)
        .field("fillClockwise", &Image::fillClockwise_)
        .field("fillAmount", &Image::fillAmount_)
        .field("preserveAspect", &Image::preserveAspect_);
    b.op("SetFillAmount", &Image::setFillAmount);
  }

  // No sprite draws the rectangle in plain colour (panels, bars).
  const std::shared_ptr<render::Texture>& sprite() const { return sprite_; }
  void setSprite(std::shared_ptr<render::Texture> t) { sprite_ = std::move(t), warned_ = false; }
  ImageType type() const { return type_; }
  void setType(ImageType t) { type_ = t; }
  FillMethod fillMethod() const { return fillMethod_; }
  void setFillMethod(FillMethod m) { fillMethod_ = m; }
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin() const { return fillOrigin_; }
  void setFillOrigin(int o) { fillOrigin_ = o; }
  bool fillClockwise() const { return fillClockwise_; }
  void setFillClockwise(bool c) { fillClockwise_ = c; }
  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float f);
  bool preserveAspect() const { return preserveAspect_; }
  void setPreserveAspect(bool p) { preserveAspect_ = p; }

  // The part of the rectangle the picture covers (preserve aspect shrinks it).
  Rect drawnRect() const;
  void populate(DrawContext& ctx) override;

 private:
  bool spriteUsable();
  std::shared_ptr<render::Texture> sprite_;
  ImageType type_ = ImageType::Simple;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  int fillOrigin_ = 0;
  bool fillClockwise_ = true;
  float fillAmount_ = 1.0f;
  bool preserveAspect_ = false;
  bool warned_ = false;
};

class RawImage final : public Graphic {
 public:
  static void describe(TypeBuilder<RawImage>& b) {
    describeBase(b);
    b.field("texture", &RawImage::texture_).field("uvRect", &RawImage::uvRect_);
  }

  // A texture owned elsewhere (a render target) is shown through the raw pointer setter.
  const render::Texture* texture() const { return external_ ? external_ : texture_.get(); }
  void setTexture(std::shared_ptr<render::Texture> t) { texture_ = std::move(t), external_ = nullptr; }
  void setTexture(const render::Texture* t) { external_ = t, texture_.reset(); }
  // x, y, width, height in texture coordinates, y up from the bottom of the texture.
  Vec4 uvRect() const { return uvRect_; }
  void setUvRect(Vec4 r) { uvRect_ = r; }

  void populate(DrawContext& ctx) override;

 private:
  std::shared_ptr<render::Texture> texture_;
  const render::Texture* external_ = nullptr;
  Vec4 uvRect_{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace platform::ui
