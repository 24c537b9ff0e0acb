// Shader sources. Lighting runs in linear light (colours given in sRGB are decoded first) and
// writes sRGB-encoded colour, so the frame buffers hold ordinary 8-bit colour that the screen pass
// grades directly.
#include "engine/render/GlShaders.h"

namespace engine::glshaders {

// ---- lit meshes: sun with shadow map, sky/ground ambient, world-space patterns, fog ----

const char* const kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
// Per instance: one draw shows every copy of a mesh that looks the same but for its pose and colour.
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec3 aNormalMatrix0;
layout(location = 7) in vec3 aNormalMatrix1;
layout(location = 8) in vec3 aNormalMatrix2;
layout(location = 9) in vec4 aColor;
layout(location = 10) in vec3 aEmissive;
layout(location = 11) in vec3 aSurface;  // smoothness, pattern scale, pattern strength
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
flat out vec4 vColor;
flat out vec3 vEmissive;
flat out vec3 vSurface;
void main() {
  vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(aNormalMatrix0, aNormalMatrix1, aNormalMatrix2) * aNormal;
  vColor = aColor;
  vEmissive = aEmissive;
  vSurface = aSurface;
  gl_Position = uViewProj * world;
}
)";

// The pattern scale divides the position, so it must not be 0; the pattern plane is the axis pair
// the normal faces most. Shadow lookups start 0.5 to 1.5 offsets out along the normal, more at
// grazing light, so a surface does not shadow itself. Points outside the map count as lit, and
// nine taps soften the edge: with 3 of 9 lit and strength 0.8, direct light keeps 0.47. Faces
// turned from the sun skip the lookup because ndl already zeroes every term that uses it. The
// final shoulder leaves values up to 0.8 alone and turns 1.0 into about 0.89 before encoding.
const char* const kLitFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
flat in vec4 vColor;
flat in vec3 vEmissive;
flat in vec3 vSurface;         // smoothness, pattern scale (metres), pattern strength
uniform int uPattern;          // 0 none, 1 checker, 2 grid, 3 swirl
uniform vec2 uNoiseOffset;     // the swirl's scroll
uniform mat4 uPatternSpace;    // world to pattern space (metres)
uniform vec3 uCameraPos;
uniform vec3 uSunDir;          // the way the light travels
uniform vec3 uSunColor;        // linear, intensity included
uniform vec3 uSkyAmbient;      // linear
uniform vec3 uGroundAmbient;   // linear
uniform int uShadows;
uniform float uShadowStrength;
uniform mat4 uLightViewProj;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
uniform float uShadowNormalOffset;
uniform float uShadowFade;     // distance where shadows have faded out
uniform int uFog;
uniform vec3 uFogColor;        // linear
uniform vec2 uFogRange;
out vec4 oColor;

vec3 toLinear(vec3 c) { return pow(max(c, 0.0), vec3(2.2)); }

float checker(vec2 uv) {
  // Box-filtered checker: no shimmer where squares get smaller than pixels.
  vec2 w = max(fwidth(uv), vec2(1e-4));
  vec2 i = 2.0 * (abs(fract((uv - 0.5 * w) * 0.5) - 0.5) - abs(fract((uv + 0.5 * w) * 0.5) - 0.5)) / w;
  return 0.5 - 0.5 * i.x * i.y;
}

float grid(vec2 uv) {
  vec2 w = max(fwidth(uv), vec2(1e-4));
  vec2 d = abs(fract(uv - 0.5) - 0.5);
  float lw = 0.025;
  vec2 g = 1.0 - smoothstep(vec2(lw), vec2(lw) + w * 1.5, d);
  float line = max(g.x, g.y);
  // Sub-cell detail lines at a tenth of the strength.
  float fade = 1.0 - smoothstep(0.25, 0.6, max(w.x, w.y));
  return line * fade + (1.0 - fade) * 0.08;
}

float shadowAt(vec3 world, vec3 n, float ndl) {
  if (uShadows == 0) return 1.0;
  vec3 p = world + n * uShadowNormalOffset * (1.5 - ndl);
  vec4 ls = uLightViewProj * vec4(p, 1.0);
  vec3 c = ls.xyz / ls.w * 0.5 + 0.5;
  if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
  float sum = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      sum += texture(uShadowMap, vec3(c.xy + vec2(float(x), float(y)) * uShadowTexel * 1.25, c.z - 0.0007));
  float lit = sum / 9.0;
  float dist = length(world - uCameraPos);
  float fade = smoothstep(uShadowFade * 0.8, uShadowFade, dist);
  return mix(1.0, mix(1.0, lit, uShadowStrength), 1.0 - fade);
}

void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 base = vColor.rgb;
  if (uPattern != 0) {
    vec3 pp = (uPatternSpace * vec4(vWorld, 1.0)).xyz / vSurface.y;
    vec3 pn = abs(mat3(uPatternSpace) * n);
    vec2 uv = pn.y >= pn.x && pn.y >= pn.z ? pp.xz : (pn.x >= pn.z ? pp.zy : pp.xy);
    float m;
    if (uPattern == 3) {
      // Bands wound around the object's up axis, scrolled sideways and up.
      float a = atan(pp.z, pp.x);
      vec2 s = vec2(a * 1.5 + uNoiseOffset.x + pp.y * 0.8, pp.y + uNoiseOffset.y);
      m = 0.5 + 0.5 * sin(s.x * 3.0 + sin(s.y * 2.3) * 1.7) * sin(s.y * 1.3 + a);
    } else {
      m = uPattern == 1 ? checker(uv) : grid(uv);
    }
    base *= 1.0 - vSurface.z * m;
  }
  vec3 albedo = toLinear(base);
  vec3 l = -uSunDir;
  float ndl = max(dot(n, l), 0.0);
  float shadow = ndl > 0.0 ? shadowAt(vWorld, n, ndl) : 1.0;
  vec3 v = normalize(uCameraPos - vWorld);
  vec3 h = normalize(l + v);
  float specPower = mix(6.0, 160.0, vSurface.x * vSurface.x);
  float spec = pow(max(dot(n, h), 0.0), specPower) * vSurface.x * (specPower + 8.0) / 64.0;
  // Sky light from above, bounce light from the ground, a touch more on faces turned to the sky.
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  float wrap = max(dot(n, l) * 0.5 + 0.5, 0.0);
  vec3 color = albedo * (ambient * (0.75 + 0.25 * wrap) + uSunColor * ndl * shadow)
             + uSunColor * spec * ndl * shadow * 0.35
             + toLinear(vEmissive);
  if (uFog != 0) {
    float d = length(vWorld - uCameraPos);
    float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
    color = mix(color, uFogColor, f * f * (3.0 - 2.0 * f));
  }
  // A gentle shoulder instead of a hard clip for the brightest highlights.
  color = color / (1.0 + max(color - 0.8, 0.0) * 0.6);
  oColor = vec4(pow(color, vec3(1.0 / 2.2)), vColor.a);
}
)";

// ---- shadow map: depth only ----

const char* const kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0); }
)";

// The body is empty because the depth value is written from gl_Position without any help from the
// shader, yet an ES 3.0 program does not link without a fragment stage. Having no discard here
// means every triangle casts a solid shadow: the colour's alpha is not read, so a see-through mesh
// drawn with this program would shade as fully as an opaque one.
const char* const kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// ---- sky: a gradient with the sun, drawn behind everything at the far plane ----

const char* const kSkyVertex = R"(#version 300 es
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The pixel is unprojected to the far plane and the camera position taken away, which leaves the
// view ray. Both halves of the gradient start from uHorizon at y = 0, so no seam shows there.
// Upward the 0.55 power hurries the change: y = 0.25 is already 47% of the way to uTop; downward
// uGround is reached at y = -0.18, about 10 degrees. uSunDir is the way the light travels, hence
// the minus sign to look towards the sun. The power of 900 makes the disc and 24 the wide glow.
// Colours are written without the lit shader's encoding, so they must arrive already encoded.
const char* const kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uSunDisc;
out vec4 oColor;
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCameraPos);
  float y = dir.y;
  vec3 c = y >= 0.0 ? mix(uHorizon, uTop, pow(clamp(y, 0.0, 1.0), 0.55))
                    : mix(uHorizon, uGround, smoothstep(0.0, 0.18, -y));
  if (uSunDisc != 0) {
    float s = max(dot(dir, -uSunDir), 0.0);
    c += uSunColor * (pow(s, 900.0) * 1.6 + pow(s, 24.0) * 0.18);
  }
  oColor = vec4(min(c, vec3(1.0)), 1.0);
}
)";

// ---- particles: instanced camera-facing soft discs ----

const char* const kParticleVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCenterSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec3 p = aCenterSize.xyz + (uCamRight * aCorner.x + uCamUp * aCorner.y) * aCenterSize.w * 0.5;
  vUv = aCorner;
  vColor = aColor;
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// Corners of -1..1 span the full particle size, since the vertex stage halves it, and r2 is 1 on
// the disc's rim. The fade reaches 0 exactly there, so discarding the quad's corners leaves no
// visible step; halfway out r2 is 0.25 and the alpha factor 0.5625. The two modes need different
// blending: the additive colour is already multiplied by its alpha, so a source-alpha blend factor
// would apply the fade twice, while the other branch hands over plain colour and relies on
// blending to apply the alpha.
const char* const kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform int uAdditive;
out vec4 oColor;
void main() {
  float r2 = dot(vUv, vUv);
  if (r2 > 1.0) discard;
  float a = (1.0 - r2) * (1.0 - r2) * vColor.a;
  if (uAdditive != 0) oColor = vec4(vColor.rgb * a, a);
  else oColor = vec4(vColor.rgb, a);
}
)";

// ---- 3D text: quads of signed-distance glyphs ----

const char* const kText3DVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
uniform mat4 uViewProj;
out vec2 vUv;
void main() {
  vUv = aUv;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The atlas holds a distance field whose glyph edge lies at 0.5, with larger values inside. The
// smoothing width follows how fast the field changes per pixel, so edges stay about equally sharp
// at any distance; its floor of 1e-3 keeps the two smoothstep edges apart, as equal ones give
// undefined results. An outline of 0.2 moves the outer edge to 0.3, so a sample of 0.4 shows
// outline colour and 0.6 the fill. uOutline must stay well below 0.5, or empty atlas texels would
// count as outline and tint the whole quad. The discard keeps nearly invisible pixels from
// touching colour or depth.
const char* const kText3DFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform sampler2D uAtlas;
uniform vec4 uColor;
uniform vec4 uOutlineColor;
uniform float uOutline;  // in field units below the edge
out vec4 oColor;
void main() {
  float d = texture(uAtlas, vUv).r;
  float w = clamp(fwidth(d) * 0.75, 1e-3, 0.25);
  float body = smoothstep(0.5 - w, 0.5 + w, d);
  vec4 c = uColor;
  if (uOutline > 0.0) {
    float outer = smoothstep(0.5 - uOutline - w, 0.5 - uOutline + w, d);
    c = mix(vec4(uOutlineColor.rgb, uOutlineColor.a * outer), uColor, body);
  } else {
    c.a *= body;
  }
  if (c.a < 0.004) discard;
  oColor = c;
}
)";

// ---- debug lines ----

const char* const kLineVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The colour is interpolated between the line's two ends, so different vertex colours give a
// gradient. It is written exactly as given, without the lit shader's decoding, lighting, fog or
// encoding, so it must already be in the buffer's encoded form; its alpha matters only when
// blending is on.
const char* const kLineFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

// ---- the screen pass: colour grade and lens effects of the blended post-process look ----

const char* const kPostVertex = R"(#version 300 es
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The order matters: distortion moves the coordinate first, so the colour split and the vignette
// follow the shifted picture. Red is sampled outwards and blue inwards by an offset that is zero
// at the centre; at uChromatic 0.01 it reaches 1% of the width at the side edges. Saturation,
// contrast, brightness and tint of 1 leave the picture unchanged, and the other effects are
// skipped at 0. Contrast pivots on 0.5 and can leave 0..1, which is clamped only at the end.
// Scanlines repeat every 3 pixels at 720 rows and 4.5 at 1080, never finer than 3.
const char* const kPostFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uResolution;
uniform float uTime;
uniform float uSaturation;
uniform float uContrast;
uniform float uBrightness;
uniform vec3 uTint;
uniform float uVignette;
uniform float uVignetteSoftness;
uniform vec3 uVignetteColor;
uniform float uScanlines;
uniform float uChromatic;
uniform float uGrain;
uniform float uDistortion;
out vec4 oColor;

float hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }

void main() {
  vec2 uv = vUv;
  if (uDistortion > 0.0) {
    // Tape-like tracking: thin bands of the picture slide sideways and drift upward.
    float band = sin(uv.y * 38.0 + uTime * 5.0) * sin(uv.y * 6.0 - uTime * 1.7);
    float roll = smoothstep(0.96, 1.0, sin(uv.y * 3.0 - uTime * 1.3));
    uv.x += uDistortion * (band + roll * 3.0);
  }
  vec2 fromCenter = uv - 0.5;
  vec3 c;
  if (uChromatic > 0.0) {
    vec2 off = fromCenter * uChromatic * 2.0;
    c = vec3(texture(uScene, uv + off).r, texture(uScene, uv).g, texture(uScene, uv - off).b);
  } else {
    c = texture(uScene, uv).rgb;
  }
  c *= uBrightness * uTint;
  float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
  c = mix(vec3(luma), c, uSaturation);
  c = (c - 0.5) * uContrast + 0.5;
  if (uVignette > 0.0) {
    float aspect = uResolution.x / max(uResolution.y, 1.0);
    float d = length(fromCenter * vec2(aspect, 1.0)) / length(vec2(aspect, 1.0) * 0.5);
    float v = smoothstep(1.0 - uVignetteSoftness, 1.05, d);
    c = mix(c, uVignetteColor, clamp(v * uVignette, 0.0, 1.0));
  }
  if (uScanlines > 0.0) {
    float period = max(3.0, uResolution.y / 240.0);
    float s = 0.5 + 0.5 * cos(gl_FragCoord.y * 6.2831853 / period);
    c *= 1.0 - uScanlines * 0.45 * s;
  }
  if (uGrain > 0.0) c += (hash(gl_FragCoord.xy + fract(uTime) * 91.0) - 0.5) * uGrain;
  oColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

// ---- the canvas: rounded rectangles, soft shadows, icons and text, all as distance fields ----

const char* const kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aHalf;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aColor2;
layout(location = 5) in vec4 aParams;
layout(location = 6) in vec2 aUv;
layout(location = 7) in vec2 aExtra;
uniform vec2 uScreen;
out vec2 vLocal;
flat out vec2 vHalf;
out vec4 vColor;
out vec4 vColor2;
flat out vec4 vParams;
out vec2 vUv;
flat out vec2 vExtra;
void main() {
  vLocal = aLocal;
  vHalf = aHalf;
  vColor = aColor;
  vColor2 = aColor2;
  vParams = aParams;
  vUv = aUv;
  vExtra = aExtra;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Distances are negative inside; min joins shapes and max with a negated one cuts a hole, such as
// the home icon's door. Shape 0 is a rectangle, 1 a shadow, 2 and 3 text, and from 10 up an icon:
// 13 draws icon 3, and unknown ids become a rounded square. vParams.y is a border width for
// rectangles but an outline in field units for text. With a border of 2, d = -1 shows vColor2 and
// d = -3 vColor. A vExtra.x of 0.25 keeps the first quarter turn. Output is premultiplied, so
// blending must not multiply by alpha again.
const char* const kUiFragment = R"(#version 300 es
precision highp float;
in vec2 vLocal;
flat in vec2 vHalf;
in vec4 vColor;
in vec4 vColor2;
flat in vec4 vParams;
in vec2 vUv;
flat in vec2 vExtra;
uniform sampler2D uFontRegular;
uniform sampler2D uFontBold;
out vec4 oColor;

const float PI = 3.14159265;

float sdBox(vec2 p, vec2 b, float r) {
  vec2 q = abs(p) - b + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float sdCircle(vec2 p, float r) { return length(p) - r; }
float sdSegment(vec2 p, vec2 a, vec2 b, float r) {
  vec2 pa = p - a, ba = b - a;
  float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
  return length(pa - ba * h) - r;
}
float sdTriangle(vec2 p, vec2 p0, vec2 p1, vec2 p2) {
  vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
  vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
  vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
  vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
  vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
  float s = sign(e0.x * e2.y - e0.y * e2.x);
  vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                   vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
               vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
  return -sqrt(d.x) * sign(d.y);
}
float sdStar5(vec2 p, float r, float rf) {
  const vec2 k1 = vec2(0.809016994375, -0.587785252292);
  const vec2 k2 = vec2(-k1.x, k1.y);
  p.x = abs(p.x);
  p -= 2.0 * max(dot(k1, p), 0.0) * k1;
  p -= 2.0 * max(dot(k2, p), 0.0) * k2;
  p.x = abs(p.x);
  p.y -= r;
  vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0, 1);
  float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
  return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
float dot2(vec2 v) { return dot(v, v); }
float sdHeart(vec2 p) {
  p.x = abs(p.x);
  if (p.y + p.x > 1.0) return sqrt(dot2(p - vec2(0.25, 0.75))) - sqrt(2.0) / 4.0;
  return sqrt(min(dot2(p - vec2(0.00, 1.00)), dot2(p - 0.5 * max(p.x + p.y, 0.0)))) * sign(p.x - p.y);
}
vec2 rot(vec2 p, float a) { float c = cos(a), s = sin(a); return vec2(c * p.x - s * p.y, s * p.x + c * p.y); }
float sdArrowRight(vec2 p) {
  float shaft = sdBox(p - vec2(-0.22, 0.0), vec2(0.42, 0.13), 0.06);
  float head = sdTriangle(p, vec2(0.0, 0.55), vec2(0.0, -0.55), vec2(0.72, 0.0)) - 0.04;
  return min(shaft, head);
}

// Icons in a square of -1..1 (y up); the distance is in those units.
float icon(int id, vec2 p) {
  if (id == 0) {  // pause
    return min(sdBox(p - vec2(-0.3, 0.0), vec2(0.15, 0.62), 0.07), sdBox(p - vec2(0.3, 0.0), vec2(0.15, 0.62), 0.07));
  } else if (id == 1) {  // home
    float roof = sdTriangle(p, vec2(-0.86, 0.02), vec2(0.86, 0.02), vec2(0.0, 0.82)) - 0.03;
    float body = sdBox(p - vec2(0.0, -0.33), vec2(0.55, 0.45), 0.05);
    float door = sdBox(p - vec2(0.0, -0.5), vec2(0.15, 0.29), 0.04);
    return max(min(roof, body), -door);
  } else if (id == 2) {  // retry: a ring open at the upper right, an arrowhead at its top end
    const float R = 0.56, W = 0.13;
    float a = atan(p.y, p.x);
    float ring;
    if (a > 0.35 && a < 1.5708) {
      vec2 e1 = R * vec2(cos(0.35), sin(0.35));
      ring = min(length(p - e1), length(p - vec2(0.0, R))) - W;
    } else {
      ring = abs(length(p) - R) - W;
    }
    float head = sdTriangle(p, vec2(-0.04, R + 0.32), vec2(-0.04, R - 0.32), vec2(0.36, R)) - 0.03;
    return min(ring, head);
  } else if (id == 3) {  // play
    return sdTriangle(p, vec2(-0.48, 0.66), vec2(-0.48, -0.66), vec2(0.7, 0.0)) - 0.06;
  } else if (id == 4) {  // gear: eight flat teeth around a ring
    float r = length(p);
    float a = atan(p.y, p.x);
    float teeth = clamp(cos(a * 8.0) * 3.0 + 0.9, -1.0, 1.0);
    float outer = r - (0.74 + 0.14 * teeth);
    return max(outer * 0.7, -(r - 0.3));
  } else if (id == 5) {  // rewind
    float t1 = sdTriangle(p, vec2(0.02, 0.56), vec2(0.02, -0.56), vec2(-0.78, 0.0));
    float t2 = sdTriangle(p, vec2(0.82, 0.56), vec2(0.82, -0.56), vec2(0.02, 0.0));
    return min(t1, t2) - 0.05;
  } else if (id == 6) {  // slow: an hourglass
    float top = sdTriangle(p, vec2(-0.5, 0.7), vec2(0.5, 0.7), vec2(0.0, 0.04)) - 0.04;
    float bottom = sdTriangle(p, vec2(-0.5, -0.7), vec2(0.5, -0.7), vec2(0.0, -0.04)) - 0.04;
    float caps = min(sdBox(p - vec2(0.0, 0.8), vec2(0.62, 0.08), 0.05), sdBox(p - vec2(0.0, -0.8), vec2(0.62, 0.08), 0.05));
    return min(min(top, bottom), caps);
  } else if (id == 7) {  // arrow left
    return sdArrowRight(vec2(-p.x, p.y));
  } else if (id == 8) {  // arrow right
    return sdArrowRight(p);
  } else if (id == 9) {  // arrow up
    return sdArrowRight(vec2(p.y, -p.x));
  } else if (id == 10) {  // arrow down
    return sdArrowRight(vec2(-p.y, p.x));
  } else if (id == 11) {  // close
    vec2 q = rot(p, 0.785398);
    return min(sdBox(q, vec2(0.78, 0.13), 0.1), sdBox(q, vec2(0.13, 0.78), 0.1));
  } else if (id == 12) {  // lock
    vec2 s = p - vec2(0.0, 0.18);
    float shackle = abs(length(s) - 0.36) - 0.11;
    shackle = s.y > 0.0 ? shackle : abs(abs(s.x) - 0.36) - 0.11;
    shackle = max(shackle, -(p.y + 0.1));
    float body = sdBox(p - vec2(0.0, -0.36), vec2(0.62, 0.46), 0.12);
    float hole = min(sdCircle(p - vec2(0.0, -0.27), 0.12), sdBox(p - vec2(0.0, -0.46), vec2(0.05, 0.16), 0.03));
    return min(shackle, max(body, -hole));
  } else if (id == 13) {  // star
    return sdStar5(p - vec2(0.0, -0.06), 0.9, 0.45) - 0.03;
  } else if (id == 14) {  // heart
    const float k = 0.62;
    return sdHeart((p - vec2(0.0, -0.78)) * k) / k;
  } else if (id == 15) {  // circle
    return length(p) - 0.97;
  } else if (id == 16) {  // ring
    return abs(length(p) - 0.86) - 0.1;
  } else if (id == 17) {  // check
    return min(sdSegment(p, vec2(-0.62, 0.02), vec2(-0.18, -0.44), 0.13), sdSegment(p, vec2(-0.18, -0.44), vec2(0.66, 0.5), 0.13));
  } else if (id == 18) {  // plus
    return min(sdBox(p, vec2(0.7, 0.13), 0.06), sdBox(p, vec2(0.13, 0.7), 0.06));
  } else if (id == 19) {  // minus
    return sdBox(p, vec2(0.7, 0.13), 0.06);
  } else if (id == 20) {  // gem: a cut stone, its crown over its point, a line at the girdle
    float crown = min(sdTriangle(p, vec2(-0.86, 0.22), vec2(-0.46, 0.66), vec2(0.46, 0.66)),
                      sdTriangle(p, vec2(-0.86, 0.22), vec2(0.46, 0.66), vec2(0.86, 0.22)));
    float point = sdTriangle(p, vec2(-0.86, 0.22), vec2(0.86, 0.22), vec2(0.0, -0.84));
    return max(min(crown, point) - 0.03, -(abs(p.y - 0.22) - 0.035));
  }
  return sdBox(p, vec2(0.9), 0.1);
}

void main() {
  int shape = int(vParams.z + 0.5);
  vec4 c = vColor;
  float alpha = 1.0;
  if (shape == 0) {
    float d = sdBox(vLocal, vHalf, min(vParams.x, min(vHalf.x, vHalf.y)));
    alpha = clamp(0.5 - d, 0.0, 1.0);
    if (vParams.y > 0.0) {
      float inner = clamp(0.5 - (d + vParams.y), 0.0, 1.0);
      c = mix(vColor2, vColor, inner);
    }
  } else if (shape == 1) {
    float blur = max(vParams.w, 1.0);
    float d = sdBox(vLocal, vHalf - blur, min(vParams.x + blur * 0.5, min(vHalf.x, vHalf.y)));
    alpha = 1.0 - smoothstep(-blur, blur, d);
    alpha *= alpha;
  } else if (shape == 2 || shape == 3) {
    float d = shape == 2 ? texture(uFontRegular, vUv).r : texture(uFontBold, vUv).r;
    float w = clamp(fwidth(d) * 0.75, 1e-3, 0.3);
    float body = smoothstep(0.5 - w, 0.5 + w, d);
    if (vParams.y > 0.0) {
      float outer = smoothstep(0.5 - vParams.y - w, 0.5 - vParams.y + w, d);
      c = mix(vec4(vColor2.rgb, vColor2.a * outer), vColor, body);
    } else {
      alpha = body;
    }
  } else {
    float s = max(min(vHalf.x, vHalf.y), 1.0);
    float d = icon(shape - 10, vLocal / s) * s;
    // Some icons are only roughly distances (the gear's teeth): measure the edge's width on screen.
    float g = max(length(vec2(dFdx(d), dFdy(d))), 0.5);
    alpha = clamp(0.5 - d / g, 0.0, 1.0);
  }
  if (vExtra.x < 0.999) {
    // Radial fill, clockwise from the top.
    float a = atan(vLocal.x, vLocal.y);
    if (a < 0.0) a += 2.0 * PI;
    if (a > vExtra.x * 2.0 * PI) alpha = 0.0;
  }
  c.a *= alpha;
  if (c.a < 0.002) discard;
  oColor = vec4(c.rgb * c.a, c.a);
}
)";

}  // namespace engine::glshaders
