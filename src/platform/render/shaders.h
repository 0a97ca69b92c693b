#pragma once
// The renderer's GLSL. The software rasteriser's cost is per pixel, so everything low-poly faces lose
// nothing by is worked out per vertex: sun, hemisphere, sky reflection, the lamps on what stands on
// the ground, and the fog. The ground's fog is per pixel (the depth along the view is affine in the
// world, so the interpolated value is exact even across the road's kilometre-long triangles; only its
// clamp is per pixel); everything else's is clamped at its corners, and the rasteriser interpolates
// one input for it.
//
// The ground (meshes far bigger than a vertex's reach: the road, the fields) takes the sun's shadow
// and the lamps' light in passes of their own that touch only the pixels they change: shadows as the
// casters pressed flat along the sun (medium quality) or from the shadow map (high quality, PIXEL
// with SHADOWS), light as pools under each lamp.
//
// Variants of the lit shaders: LIGHTS (the lamps, per vertex), PIXEL (the ground), SHADOWS (the
// ground's lookup in the shadow map), FLAT_FACES (ground lit alike at a facet's corners: its colour
// handed on flat), MATTE (no highlight or sky reflection).

namespace zv::shaders {

// One lamp at p with normal n; the arrays hold kMaxLights, unused ones black. Called with constant
// indices so it unrolls to straight code: indexing by a loop variable costs the rasteriser a gather.
inline const char* kLamps = R"(
uniform vec4 uLightPos[8];  // position, 1 / range squared
uniform vec4 uLightColor[8];  // colour times intensity, 1 / (cos inner - cos outer)
uniform vec4 uLightSpot[8];  // direction, cos outer (-2 for a point light)
vec3 lamp(int i, vec3 p, vec3 n) {
    vec3 d = uLightPos[i].xyz - p;
    float d2 = dot(d, d);
    float att = max(1.0 - d2 * uLightPos[i].w, 0.0);
    vec3 l = d * inversesqrt(max(d2, 1e-4));
    float spot = clamp((dot(-l, uLightSpot[i].xyz) - uLightSpot[i].w) * uLightColor[i].w, 0.0, 1.0);
    // Half-wrapped: headlights meet the road at a grazing angle.
    float ndl = max(dot(n, l) * 0.7 + 0.3, 0.0);
    return uLightColor[i].rgb * (ndl * att * att * spot);
}
)";

inline const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aMaterial;  // emissive, gloss, paint, night glow
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec4 iTint;
layout(location = 9) in vec4 iParams;  // glow, fog cap, the height it is cut off below
layout(location = 10) in vec3 aGlow;  // the colour a night-glow material glows
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uSunDir;  // toward the sun
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform float uNightGlow;
uniform vec2 uFog;  // depth * x + y is the fog
uniform mat4 uShadowMatrix;
uniform vec3 uFogColor;
uniform float uShadowStrength;
#ifdef PIXEL
#ifdef SHADOWS
out vec3 vAmbient;
out vec3 vSun;
out vec2 vShadow;  // where in the shadow map: affine in the world, so exact across any triangle
#elif defined(FLAT_FACES)
flat out vec3 vColor;  // the same at every corner of a facet: interpolating it would only cost
#else
out vec3 vColor;
#endif
out float vFog;  // before its clamp
// The most fog it takes, alpha; the fog's colour, and how dark the shadow map's shadows are. Handed
// on flat rather than read from uniforms in the pixel shader: the rasteriser loads a uniform for every
// pixel block with a bounds check on each lane, and a flat input once per triangle.
flat out vec2 vFogCap;
flat out vec4 vFogColor;
#else
// Fogged already, and its alpha: across a triangle of something that stands on the ground the fog
// hardly changes, and one input is all the rasteriser interpolates.
out vec4 vColor;
#endif
out float gl_ClipDistance[1];
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 world = m * vec4(aPos, 1.0);
    gl_Position = uViewProj * world;
    gl_ClipDistance[0] = world.y - iParams.z;
    // The inverse transpose of rotation * scale is the matrix divided by each column's squared length.
    mat3 m3 = mat3(m);
    vec3 invSq = vec3(1.0 / dot(m3[0], m3[0]), 1.0 / dot(m3[1], m3[1]), 1.0 / dot(m3[2], m3[2]));
    vec3 n = normalize(m3 * (aNormal * invSq));
    vec3 albedo = aColor.rgb * mix(vec3(1.0), iTint.rgb, aMaterial.z);
    float night = aMaterial.w * uNightGlow;
    float glow = clamp(aMaterial.x + iParams.x + night, 0.0, 1.0);
    vec3 hemi = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    float ndl = max(dot(n, uSunDir), 0.0);
#ifdef MATTE
    vec3 ambient = mix(albedo * hemi, mix(albedo, aGlow, night) * 1.25, glow);
    vec3 sun = albedo * ndl * uSunColor * (1.0 - glow);
#else
    vec3 toEye = normalize(uCamPos - world.xyz);
    vec3 r = reflect(-toEye, n);
    float gloss = aMaterial.y;
    float fresnel = gloss * (0.12 + 0.88 * pow(1.0 - max(dot(n, toEye), 0.0), 4.0));
    vec3 reflected = r.y >= 0.0 ? mix(uHorizon, uZenith, sqrt(r.y))
                                : mix(uHorizon, uGroundAmbient * 0.6, min(-r.y * 3.0, 1.0));
    float specular = ndl > 0.0 ? gloss * pow(max(dot(r, uSunDir), 0.0), 6.0 + 90.0 * gloss) : 0.0;
    vec3 ambient = mix(albedo * hemi * (1.0 - 0.5 * gloss * gloss) + reflected * fresnel,
                       mix(albedo, aGlow, night) * 1.25, glow);
    vec3 sun = (albedo * ndl + vec3(specular)) * uSunColor * (1.0 - glow);
#endif
#ifdef LIGHTS
    // Props take the four lamps that matter most, vehicles all eight.
    vec3 lamps = lamp(0, world.xyz, n) + lamp(1, world.xyz, n) + lamp(2, world.xyz, n) + lamp(3, world.xyz, n);
#ifndef MATTE
    lamps += lamp(4, world.xyz, n) + lamp(5, world.xyz, n) + lamp(6, world.xyz, n) + lamp(7, world.xyz, n);
#endif
    ambient += albedo * (1.0 - glow) * lamps;
#endif
    float fogCap = iParams.y * (1.0 - 0.6 * glow);
#ifdef PIXEL
#ifdef SHADOWS
    vAmbient = ambient;
    vSun = sun;
    vShadow = (uShadowMatrix * world).xy;
#else
    vColor = ambient + sun;
#endif
    vFog = gl_Position.w * uFog.x + uFog.y;
    vFogCap = vec2(fogCap, aColor.a * iTint.a);
    vFogColor = vec4(uFogColor, uShadowStrength);
#else
    float fog = clamp(gl_Position.w * uFog.x + uFog.y, 0.0, fogCap);
    vColor = vec4(mix(ambient + sun, uFogColor, fog), aColor.a * iTint.a);
#endif
}
)";

inline const char* kLitFragment = R"(
out vec4 fragColor;
#ifndef PIXEL
in vec4 vColor;
void main() {
    fragColor = vColor;
}
#else
#ifdef SHADOWS
in vec3 vAmbient;
in vec3 vSun;
in vec2 vShadow;
uniform sampler2D uShadowMap;
#elif defined(FLAT_FACES)
flat in vec3 vColor;
#else
in vec3 vColor;
#endif
in float vFog;
flat in vec2 vFogCap;
flat in vec4 vFogColor;
void main() {
#ifdef SHADOWS
    // Shadows fade out towards the map's edge instead of ending at a line.
    vec2 edge = abs(vShadow - 0.5);
    float fade = clamp((0.5 - max(edge.x, edge.y)) * 8.0, 0.0, 1.0);
    vec3 c = vAmbient + vSun * (1.0 - vFogColor.a * fade * (1.0 - texture(uShadowMap, vShadow).r));
#else
    vec3 c = vColor;
#endif
    fragColor = vec4(mix(c, vFogColor.rgb, clamp(vFog, 0.0, vFogCap.x)), vFogCap.y);
}
#endif
)";

inline const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
uniform mat4 uViewProj;
void main() {
    gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0));
}
)";

inline const char* kDepthFragment = R"(
out vec4 fragColor;
void main() {
    fragColor = vec4(0.0);
}
)";

// The sun's shadows as the casters' own triangles pressed flat onto the ground along the sun, each
// pixel darkened once (the stencil counts): the rasteriser pays per pixel of shadow, not of ground.
inline const char* kFlatVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
uniform mat4 uViewProj;
uniform vec3 uSunDir;
uniform vec2 uFog;
uniform vec4 uFlat;  // the ground's height, the darkening of full shadow, the region's centre x, z
uniform vec2 uFade;  // the region's radius, 1 / its fade
out float vK;
void main() {
    vec4 w = mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
    vec3 p = w.xyz - uSunDir * (max(w.y - uFlat.x, 0.0) / uSunDir.y);
    p.y = uFlat.x;
    gl_Position = uViewProj * vec4(p, 1.0);
    float fog = clamp(gl_Position.w * uFog.x + uFog.y, 0.0, 1.0);
    float fade = clamp((uFade.x - length(p.xz - uFlat.zw)) * uFade.y, 0.0, 1.0);
    vK = mix(1.0, uFlat.y, fade * (1.0 - fog));
}
)";

inline const char* kFlatFragment = R"(
in float vK;
out vec4 fragColor;
void main() {
    fragColor = vec4(vK);
}
)";

// A lamp's pool of light on the ground: a rectangle round where its light reaches the ground,
// brightening what is already there by the light over the ambient it was lit with (so a white line
// brightens more than the asphalt beside it, as it would).
inline const char* kPoolVertex = R"(
uniform mat4 uViewProj;
uniform vec3 uCentre;
uniform vec3 uAlong;  // half the rectangle's sides
uniform vec3 uAcross;
uniform vec4 uPos;  // the lamp: position, 1 / range squared
uniform vec4 uColor;  // colour times intensity over the ambient light, 1 / (cos inner - cos outer)
uniform vec4 uSpot;  // direction, cos outer
uniform vec2 uFog;
out vec3 vWorld;
out float vFog;
// The lamp handed on flat: the rasteriser reads a uniform in the pixel shader on every block.
flat out vec4 vPos;
flat out vec4 vColor;
flat out vec4 vSpot;
void main() {
    vec2 c = vec2(gl_VertexID == 1 || gl_VertexID == 2 ? 1.0 : -1.0, gl_VertexID >= 2 ? 1.0 : -1.0);
    vWorld = uCentre + uAlong * c.x + uAcross * c.y;
    gl_Position = uViewProj * vec4(vWorld, 1.0);
    vFog = gl_Position.w * uFog.x + uFog.y;
    vPos = uPos;
    vColor = uColor;
    vSpot = uSpot;
}
)";

inline const char* kPoolFragment = R"(
in vec3 vWorld;
in float vFog;
flat in vec4 vPos;
flat in vec4 vColor;
flat in vec4 vSpot;
out vec4 fragColor;
void main() {
    vec3 d = vPos.xyz - vWorld;
    float d2 = dot(d, d);
    float att = max(1.0 - d2 * vPos.w, 0.0);
    vec3 l = d * inversesqrt(max(d2, 1e-4));
    float spot = clamp((dot(-l, vSpot.xyz) - vSpot.w) * vColor.w, 0.0, 1.0);
    float fog = clamp(vFog, 0.0, 1.0);
    fragColor = vec4(vColor.rgb * (max(l.y * 0.7 + 0.3, 0.0) * att * att * spot * (1.0 - fog)), 1.0);
}
)";

// The sky: a dome of directions round the camera, coloured per vertex (the gradient and the sun's
// haze are smooth), pinned to the far plane. It reaches only 2 degrees below the horizon, where it
// has faded into the fog's colour, the colour the frame is cleared to: the ground's pixels are
// hardly tested against it, and nothing below it shows a seam.
inline const char* kSkyVertex = R"(
layout(location = 0) in vec3 aDir;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uHaze;  // below the horizon, where the fogged ground ends
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec2 uGlow;  // strength, tightness
out vec3 vColor;
void main() {
    vec4 p = uViewProj * vec4(uCamPos + aDir * 100.0, 1.0);
    gl_Position = p.xyww;
    float t = aDir.y;
    // Under the horizon, all haze by the dome's lower edge (SKY_BAND_FADE: 1 / its sine).
    vec3 c = t > 0.0 ? mix(uHorizon, uZenith, sqrt(t)) : mix(uHorizon, uHaze, min(-t * SKY_BAND_FADE, 1.0));
    vColor = c + uSunColor * (uGlow.x * pow(max(dot(aDir, uSunDir), 0.0), uGlow.y));
}
)";

inline const char* kSkyFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

// The sun's disc (or the moon's): a square facing the camera, round and soft-edged in the shader.
inline const char* kDiscVertex = R"(
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uSunDir;
uniform vec3 uRight;
uniform vec3 uUp;
uniform float uSize;  // tangent of the disc's radius
out vec2 vUv;
out float gl_ClipDistance[1];
void main() {
    vec2 c = vec2(gl_VertexID == 1 || gl_VertexID == 2 ? 1.0 : -1.0, gl_VertexID >= 2 ? 1.0 : -1.0);
    vec3 dir = uSunDir + (uRight * c.x + uUp * c.y) * uSize;
    vec4 p = uViewProj * vec4(uCamPos + dir * 100.0, 1.0);
    gl_Position = p.xyww;
    gl_ClipDistance[0] = dir.y;
    vUv = c;
}
)";

inline const char* kDiscFragment = R"(
in vec2 vUv;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    float a = clamp((1.0 - length(vUv)) * 5.0, 0.0, 1.0);
    fragColor = vec4(uSunColor * a, a);
}
)";

// Stars: points at the far plane, fading into the horizon's haze.
inline const char* kStarVertex = R"(
layout(location = 0) in vec4 aStar;  // direction, brightness
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform float uStars;
out vec3 vColor;
void main() {
    vec4 p = uViewProj * vec4(uCamPos + aStar.xyz * 100.0, 1.0);
    gl_Position = p.xyww;
    gl_PointSize = aStar.w > 0.8 ? 2.0 : 1.0;
    vColor = vec3(aStar.w * uStars * clamp(aStar.y * 6.0, 0.0, 1.0));
}
)";

inline const char* kStarFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

}  // namespace zv::shaders
