#pragma once
// Which optional engine libraries this build has. Train code that needs rigid bodies, sound
// sources or particle emitters compiles its parts only when the library is there.
#if __has_include("platform/physics/Components.h")
#define TRAIN_HAS_PHYSICS 1
#include "platform/physics/Components.h"
#else
#define TRAIN_HAS_PHYSICS 0
#endif

#if __has_include("platform/audio/AudioSource.h")
#define TRAIN_HAS_AUDIO 1
#include "platform/audio/AudioSource.h"
#else
#define TRAIN_HAS_AUDIO 0
#endif

#if __has_include("platform/fx/ParticleEmitter.h")
#define TRAIN_HAS_FX 1
#include "platform/fx/Animator.h"
#include "platform/fx/ParticleEmitter.h"
#else
#define TRAIN_HAS_FX 0
#endif

#if __has_include("platform/render/Texture.h")
#define TRAIN_HAS_RENDER 1
#include "platform/render/Texture.h"
#else
#define TRAIN_HAS_RENDER 0
#endif
