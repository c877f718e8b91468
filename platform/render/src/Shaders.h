/*
 * Holds GLSL sources as string constants, in vertex and fragment pairs for lit meshes, depth, sky,
 * overlay, particles and lines. Within a pair, the vertex outputs and fragment inputs must agree
 * in name and type, or the program fails to link. Attribute locations are fixed in the text, so
 * vertex buffers have to be laid out to match. The lit pair converts colours to linear for
 * lighting and back again; the others work directly on the colours they are given.
 */
#pragma once
// The GL backend's shaders, written in the OpenGL ES 3.0 subset of GLSL; the backend puts
// "#version 330 core" or "#version 300 es" in front and nothing else differs.
namespace platform::render::shaders {

// ES fragment shaders have no default float precision, and sampler2DArrayShadow has none in either
// stage, so the lit fragment shader would not compile there without these lines. Desktop GLSL
// accepts them without effect.
constexpr const char* kPrelude = R"(
precision highp float;
precision highp int;
precision highp sampler2DArrayShadow;
)";

// Normals use their own matrix because uneven scale in uModel would tilt them off the surface.
// Tangents follow the surface, so uModel suits them, and their w is passed on unchanged as the
// sign for the bitangent. Tiling comes before the flip: v = 0.25 tiled 3 times is 0.75, which
// flips to 0.25. The fragment shader renormalises the vectors after interpolation.
constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aTangent;
layout(location = 3) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform vec2 uTiling;
uniform float uFlipV;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vTangent;
out vec2 vUv;
void main() {
  vec4 w = uModel * vec4(aPosition, 1.0);
  vWorld = w.xyz;
  vNormal = uNormalMatrix * aNormal;
  vTangent = vec4(mat3(uModel) * aTangent.xyz, aTangent.w);
  vec2 uv = aUv * uTiling;
  // Mesh uv v = 0 is the bottom of an image; image rows are stored top first.
  vUv = vec2(uv.x, uFlipV > 0.5 ? 1.0 - uv.y : uv.y);
  gl_Position = uViewProj * w;
}
)";

// Splat weights are divided by their sum, so (1, 1, 0, 0) gives half of each layer. Shadows
// average nine comparisons, and points outside the map count as lit; at strength 0.8, full shadow
// leaves 0.2 of the sun. Back faces flip the normal before the normal map's frame is built on it.
// Local lights reach zero at their range: halfway out, 0.75 squared over 7.25 leaves about 0.078.
// A type above 1.5 adds a cone that fades between the outer and inner cosines. Emission is added
// to unlit surfaces too, and fog comes after the return to display colour.
constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vTangent;
in vec2 vUv;
out vec4 fragColor;

uniform vec4 uColor;
uniform vec3 uEmission;  // linear
uniform float uMetallic;
uniform float uSmoothness;
uniform int uUnlit;
uniform int uHasTexture;
uniform int uHasNormalMap;
uniform sampler2D uTexture;
uniform sampler2D uNormalMap;

uniform vec3 uCameraPos;
uniform vec3 uCameraForward;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform int uSun;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uShadows;
uniform int uReceiveShadows;
// Two cascades in the layers of one map; the far one starts at uShadowSplit along the view.
uniform int uShadowCascades;
uniform float uShadowSplit;
uniform mat4 uShadowVP0;
uniform mat4 uShadowVP1;
uniform vec2 uShadowNormalOffset;
uniform sampler2DArrayShadow uShadowMap;
uniform float uShadowTexel;
uniform float uShadowStrength;

const int kMaxLights = 8;
uniform int uLightCount;
uniform vec4 uLightPosRange[kMaxLights];
uniform vec4 uLightColorType[kMaxLights];
uniform vec4 uLightDirCos[kMaxLights];
uniform float uLightCosInner[kMaxLights];

uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;

// Terrain: four layers tiled by world position, weighted by the splat map's channels.
uniform int uSplat;
uniform sampler2D uSplatMap;
uniform sampler2D uLayer0;
uniform sampler2D uLayer1;
uniform sampler2D uLayer2;
uniform sampler2D uLayer3;
uniform vec4 uLayerScale;

vec3 splatColour() {
  vec4 w = texture(uSplatMap, vUv);
  w /= max(w.r + w.g + w.b + w.a, 1e-3);
  vec2 p = vWorld.xz;
  return texture(uLayer0, p * uLayerScale.x).rgb * w.r + texture(uLayer1, p * uLayerScale.y).rgb * w.g +
         texture(uLayer2, p * uLayerScale.z).rgb * w.b + texture(uLayer3, p * uLayerScale.w).rgb * w.a;
}

float sunVisibility(vec3 n) {
  if (uShadows == 0 || uReceiveShadows == 0) return 1.0;
  bool far = uShadowCascades > 1 && dot(vWorld - uCameraPos, uCameraForward) > uShadowSplit;
  vec4 p = (far ? uShadowVP1 : uShadowVP0) * vec4(vWorld + n * (far ? uShadowNormalOffset.y : uShadowNormalOffset.x), 1.0);
  vec3 s = p.xyz / p.w * 0.5 + 0.5;
  if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
  float layer = far ? 1.0 : 0.0;
  float sum = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      sum += texture(uShadowMap, vec4(s.xy + vec2(float(x), float(y)) * uShadowTexel, layer, s.z));
  return sum / 9.0;
}

// Colours are stored as they show on screen; light adds up in linear terms in between.
vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 toDisplay(vec3 c) { return pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2)); }

void main() {
  vec4 base = uColor;
  if (uHasTexture != 0) base *= texture(uTexture, vUv);
  if (uSplat != 0) base.rgb *= splatColour();
  base.rgb = toLinear(base.rgb);
  vec3 colour;
  if (uUnlit != 0) {
    colour = base.rgb;
  } else {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    if (uHasNormalMap != 0) {
      vec3 t = normalize(vTangent.xyz - n * dot(n, vTangent.xyz));
      vec3 b = cross(n, t) * vTangent.w;
      vec3 m = texture(uNormalMap, vUv).xyz * 2.0 - 1.0;
      n = normalize(t * m.x + b * m.y + n * m.z);
    }
    vec3 v = normalize(uCameraPos - vWorld);
    vec3 diffuse = base.rgb * (1.0 - uMetallic);
    vec3 specColour = mix(vec3(0.04), base.rgb, uMetallic);
    float shininess = mix(4.0, 256.0, uSmoothness * uSmoothness);
    float specScale = uSmoothness * (shininess + 8.0) / 32.0;
    // Sky light from above, the ground's bounce from below.
    vec3 light = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 specular = vec3(0.0);
    if (uSun != 0) {
      vec3 l = -uSunDir;
      float ndl = max(dot(n, l), 0.0);
      float vis = mix(1.0, sunVisibility(n), uShadowStrength);
      light += uSunColor * ndl * vis;
      vec3 h = normalize(l + v);
      specular += uSunColor * pow(max(dot(n, h), 0.0), shininess) * specScale * ndl * vis;
    }
    for (int i = 0; i < kMaxLights; ++i) {
      if (i >= uLightCount) break;
      vec3 d = uLightPosRange[i].xyz - vWorld;
      float dist = length(d);
      float range = uLightPosRange[i].w;
      if (dist >= range) continue;
      vec3 l = d / max(dist, 1e-4);
      float x = dist / range;
      float atten = clamp(1.0 - x * x, 0.0, 1.0);
      atten = atten * atten / (1.0 + 25.0 * x * x);
      if (uLightColorType[i].w > 1.5) {
        float c = dot(-l, uLightDirCos[i].xyz);
        atten *= smoothstep(uLightDirCos[i].w, uLightCosInner[i], c);
      }
      float ndl = max(dot(n, l), 0.0);
      vec3 lc = uLightColorType[i].rgb * atten;
      light += lc * ndl;
      vec3 h = normalize(l + v);
      specular += lc * pow(max(dot(n, h), 0.0), shininess) * specScale * ndl;
    }
    colour = diffuse * light + specColour * specular;
  }
  colour = toDisplay(colour + uEmission);
  // Fog blends on screen terms, so fully fogged ground meets the sky in the same colour.
  if (uFog != 0) {
    float dist = length(uCameraPos - vWorld);
    float f = clamp((uFogRange.y - dist) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    colour = mix(uFogColor, colour, f);
  }
  fragColor = vec4(colour, base.a);
}
)";

// Applies the same transform order as the lit vertex shader but reads only the position, so
// normals and uvs need not be bound.
constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (uModel * vec4(aPosition, 1.0)); }
)";

// The colour is a constant; depth comes from the rasterised position, since nothing here writes
// gl_FragDepth.
constexpr const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// A triangle covering the viewport; the direction through each pixel picks the sky colour.
constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel on the near and far planes and subtracts, which cancels the camera's
// position and leaves only a direction. Directions below the horizon clamp to up = 0 and take the
// horizon colour. Fog covers the horizon fully and is gone at up = 0.25; at 0.125 the mix is half
// and half.
constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uSkyColor;
uniform vec3 uHorizonColor;
uniform int uFog;
uniform vec3 uFogColor;
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
  float up = clamp(d.y, 0.0, 1.0);
  vec3 c = mix(uHorizonColor, uSkyColor, pow(up, 0.6));
  // With fog the horizon melts into the fog colour, so fogged ground meets the sky.
  if (uFog != 0) c = mix(uFogColor, c, smoothstep(0.0, 0.25, up));
  fragColor = vec4(c, 1.0);
}
)";

// Maps pixels to clip space with y running upwards: on an 800 by 600 screen, (0, 0) lands at the
// bottom left and (400, 300) in the centre.
constexpr const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The texture multiplies all four channels, so vertex alpha also fades textured quads; without a
// texture the vertex colour stands alone.
constexpr const char* kOverlayFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform int uHasTexture;
uniform sampler2D uTexture;
void main() {
  vec4 c = vColor;
  if (uHasTexture != 0) c *= texture(uTexture, vUv);
  fragColor = c;
}
)";

// Spans a quad along the camera's right and up axes so that it faces the view. Corners are
// expected from -0.5 to 0.5, which makes the size in w the full edge length and the uv run from 0
// to 1. Rotation is in degrees, anticlockwise: at 90, corner (0.5, 0.5) moves to (-0.5, 0.5). The
// uv uses the unrotated corner, so the image turns with the quad.
constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPositionSize;
layout(location = 2) in float aRotation;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform float uFlipV;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  float r = radians(aRotation);
  vec2 c = vec2(aCorner.x * cos(r) - aCorner.y * sin(r), aCorner.x * sin(r) + aCorner.y * cos(r));
  vec3 w = aPositionSize.xyz + (uCamRight * c.x + uCamUp * c.y) * aPositionSize.w;
  vUv = vec2(aCorner.x + 0.5, uFlipV > 0.5 ? 0.5 - aCorner.y : aCorner.y + 0.5);
  vColor = aColor;
  vWorld = w;
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// A blob's alpha falls from 1 at the centre to 0.75 halfway to the edge and 0 at the rim, leaving
// the quad's corners clear. Additive particles fade to black in fog, because adding the fog colour
// would brighten what lies behind them.
constexpr const char* kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
out vec4 fragColor;
uniform int uHasTexture;
uniform sampler2D uTexture;
uniform vec3 uCameraPos;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform int uAdditive;
void main() {
  vec4 c = vColor;
  if (uHasTexture != 0) c *= texture(uTexture, vUv);
  else {
    // Untextured particles are soft round blobs.
    vec2 d = vUv * 2.0 - 1.0;
    c.a *= clamp(1.0 - dot(d, d), 0.0, 1.0);
  }
  if (uFog != 0) {
    float f = clamp((uFogRange.y - length(uCameraPos - vWorld)) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    if (uAdditive != 0) c.rgb *= f;
    else c.rgb = mix(uFogColor, c.rgb, f);
  }
  fragColor = c;
}
)";

// Positions are already in world space, so there is no model matrix; colours blend between a
// line's two ends.
constexpr const char* kLineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Lines take no lighting or fog and keep their colour at any distance.
constexpr const char* kLineFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

}  // namespace platform::render::shaders
