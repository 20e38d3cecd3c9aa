/*
 * Assembles the GLSL text of each program from a version line, optional defines, shared chunks and
 * a body; compiling happens elsewhere. The order is fixed: the version comes first, defines
 * precede the chunk they switch, and helper functions precede the code that calls them. Mesh
 * programs share one header, so the surface, flat and depth passes place a vertex identically.
 * Lighting is done in linear colour, and the conversion to sRGB comes last, either in the drawing
 * shader when u_gamma_out is set or in the composite pass.
 */
#include "engine/render/gl/gl_shaders.h"

namespace fr::gl {
namespace {

// Every shader starts here: GLSL 3.30 on the desktop, GLSL ES 3.00 on WebGL 2 in browsers (the
// same language for what the shaders use, with the precisions ES asks for).
std::string version_header() {
#ifdef __EMSCRIPTEN__
  // The version directive must open the source, so callers append to this string and never put
  // text before it. ES gives sampler2DShadow no default precision, nor float in fragment shaders,
  // and without these lines such declarations fail to compile.
  return "#version 300 es\n"
         "precision highp float;\n"
         "precision highp int;\n"
         "precision highp sampler2D;\n"
         "precision highp sampler2DShadow;\n";
#else
  return "#version 330 core\n";
#endif
}

// A plain power curve close to sRGB: 0.5 becomes about 0.218 in linear light. The way back clamps
// first, because pow() of a negative number is undefined and values above 1 cannot be shown.
const char* const kColorSpace = R"(
vec3 to_linear(vec3 c) { return pow(c, vec3(2.2)); }
vec3 to_srgb(vec3 c) { return pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2)); }
)";

// The sky seen along a direction: the horizon colour rising into the zenith colour, the sun's
// disc with a glow around it. The surfaces fog into the same horizon colour.
const char* const kSky = R"(
uniform vec3 u_horizon;
uniform vec3 u_zenith;
vec3 sky_color(vec3 dir, vec3 to_sun, vec3 sun) {
  float up = clamp(dir.y, 0.0, 1.0);
  vec3 c = mix(u_horizon, u_zenith, pow(up, 0.55));
  float s = max(dot(dir, to_sun), 0.0);
  c += sun * (smoothstep(0.99955, 0.9997, s) * 12.0 + pow(s, 90.0) * 0.35 + pow(s, 6.0) * 0.06);
  return c;
}
)";

// A mesh vertex and its instance: the model matrix's rows, the normal matrix's columns (their
// fourth values the instance's colour in flat-coloured views). A skinned instance's first value
// is instead where its skinning matrices start in the bone texture, and each vertex blends the
// matrices of up to four bones. mesh_setup() runs first in every main().
const char* const kMeshInputs = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 i_row0;
layout(location = 5) in vec4 i_row1;
layout(location = 6) in vec4 i_row2;
layout(location = 7) in vec4 i_n0;
layout(location = 8) in vec4 i_n1;
layout(location = 9) in vec4 i_n2;
#ifdef SKINNED
layout(location = 10) in vec4 a_bones;
layout(location = 11) in vec4 a_weights;
uniform sampler2D u_bones;
vec3 s_position;
vec3 s_normal;
void mesh_setup() {
  int base = int(i_row0.x + 0.5);
  vec4 p = vec4(a_position, 1.0);
  s_position = vec3(0.0);
  s_normal = vec3(0.0);
  for (int k = 0; k < 4; ++k) {
    float w = a_weights[k];
    if (w <= 0.0) continue;
    int bone = base + int(a_bones[k] + 0.5);
    ivec2 at = ivec2((bone % BONES_PER_ROW) * 3, bone / BONES_PER_ROW);
    vec4 r0 = texelFetch(u_bones, at, 0);
    vec4 r1 = texelFetch(u_bones, at + ivec2(1, 0), 0);
    vec4 r2 = texelFetch(u_bones, at + ivec2(2, 0), 0);
    s_position += w * vec3(dot(r0, p), dot(r1, p), dot(r2, p));
    s_normal += w * vec3(dot(r0.xyz, a_normal), dot(r1.xyz, a_normal), dot(r2.xyz, a_normal));
  }
}
vec3 world_position() { return s_position; }
vec3 world_normal() { return s_normal; }
vec3 mesh_scale() { return vec3(1.0); }
#else
void mesh_setup() {}
vec3 world_position() {
  vec4 p = vec4(a_position, 1.0);
  return vec3(dot(i_row0, p), dot(i_row1, p), dot(i_row2, p));
}
vec3 world_normal() { return mat3(i_n0.xyz, i_n1.xyz, i_n2.xyz) * a_normal; }
vec3 mesh_scale() {
  return vec3(length(vec3(i_row0.x, i_row1.x, i_row2.x)), length(vec3(i_row0.y, i_row1.y, i_row2.y)),
              length(vec3(i_row0.z, i_row1.z, i_row2.z)));
}
#endif
)";

// Rigid vertices are dotted with the three matrix rows, so the translation sits in each row's
// fourth value. Skinned vertices use bone matrices that already lead to world space. Their weights
// are applied as given and need to sum to 1, otherwise the vertex is scaled towards or away from
// the origin.
std::string mesh_header(bool skinned) {
  std::string s = version_header();
  if (skinned) {
    // The row width comes from the C++ constant so that the shader's addressing follows it. Bone
    // 345, for example, lies in row 345 / 340 = 1 and starts at texel (345 % 340) * 3 = 15, its
    // three matrix rows filling texels 15 to 17.
    s += "#define SKINNED 1\n#define BONES_PER_ROW " + std::to_string(kBonesPerTextureRow) + "\n";
  }
  return s + kMeshInputs;
}

}  // namespace

// Passes on world-space values for lighting and mesh-space values for tiling, roofs and edge
// bands. The normal may arrive with any length, as the fragment shader normalises it. v_mesh_uv
// stays free of u_tex_st, so the graffiti noise does not move with the texture's tiling.
std::string surface_vertex_source(bool skinned) {
  // mesh_setup() has to run before world_position() and world_normal(), which for skinned meshes
  // just return what it computed. The local coordinates assume a mesh spanning -0.5 to 0.5: on a
  // box scaled to 4 metres they run from 0 to 4. The scale is taken from the lengths of the matrix
  // columns, so rotation does not affect it.
  return mesh_header(skinned) + R"(
uniform mat4 u_view_proj;
uniform vec4 u_tex_st;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec2 v_mesh_uv;
out vec4 v_color;
out vec3 v_local;
out vec3 v_local_normal;
out vec3 v_size;
void main() {
  mesh_setup();
  // The mesh's own space measured in metres from its lower corner: tiled textures keep the same
  // size on boxes of any size and stay put on moving ones.
  vec3 scale = mesh_scale();
  v_local = (a_position + 0.5) * scale;
  v_size = scale;
  v_local_normal = a_normal;
  v_world = world_position();
  v_normal = world_normal();
  v_uv = a_uv * u_tex_st.xy + u_tex_st.zw;
  v_mesh_uv = a_uv;
  v_color = vec4(pow(a_color.rgb, vec3(2.2)), a_color.a);  // tints are sRGB; light is linear
  gl_Position = u_view_proj * vec4(v_world, 1.0);
}
)";
}

// The base colour is material times vertex tint times texture; roofs and edge bands then overwrite
// its rgb, and light, fog and gamma follow in that order. Ambient light blends from u_ground for a
// normal facing down to u_ambient facing up. Gloss sets both the sharpness and the strength of the
// highlight: 0.5 gives exponent 52 and weight 0.2, and 0 gives no highlight.
std::string surface_fragment_source(ShaderKind kind) {
  std::string s = version_header();
  // At u_slice 10, t is 1 and the threshold 1.02 lies above any noise value, so nothing shows. At
  // 0.001, t is 0 and only texels with alpha below 0.02 are cut. Halfway, cells under 0.51 vanish
  // and those up to 0.55 form the bright rim.
  if (kind == ShaderKind::graffiti) s += "#define GRAFFITI 1\n";
  // Unlit surfaces skip normals, shadows, ambient light and emission, but still take fog and the
  // gamma step.
  if (kind == ShaderKind::unlit) s += "#define UNLIT 1\n";
  s += kColorSpace;
  // The fog borrows sky_color() with a black sun, so distant surfaces fade into the sky behind
  // them without picking up the sun's disc. With a fog distance of 200, fog starts at 50, is half
  // at 125 and full at 200.
  s += kSky;
  // The shadow lookup takes the first cascade whose far distance covers the depth, and the last
  // one beyond that; u_cascade_count may be at most 4, the size of the arrays. Cascades share a 2
  // x 2 atlas: cascade 3 starts at (0.5, 0.5), so x = 0.25 within it lands at 0.625. Moving the
  // point along its normal and lowering its depth slightly keep a surface from shadowing itself.
  // Points outside the map count as lit. With strength 0.8, a quarter-lit point keeps 1 - 0.8 *
  // 0.75 = 0.4 of the sun.
  s += R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec2 v_mesh_uv;
in vec4 v_color;
in vec3 v_local;
in vec3 v_local_normal;
in vec3 v_size;
uniform vec4 u_tex_st;
uniform float u_edge_mark;
uniform float u_bump;
uniform float u_tile;
uniform float u_facade;
uniform vec3 u_ground;
uniform float u_fog_distance;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform float u_gloss;
uniform float u_alpha_scale;
uniform float u_slice;
uniform sampler2D u_main_tex;
uniform int u_has_texture;
uniform sampler2DShadow u_shadow_map;
uniform mat4 u_shadow_matrices[4];
uniform int u_shadow_mode;
uniform float u_shadow_strength;
uniform float u_shadow_texel;
uniform vec4 u_cascade_offset;
uniform vec4 u_cascade_far;
uniform int u_cascade_count;
uniform vec3 u_view_forward;
uniform vec3 u_shadow_origin;
uniform float u_shadow_distance;
uniform float u_receive;
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
uniform vec3 u_ambient;
uniform vec3 u_eye;
uniform int u_gamma_out;
out vec4 o_color;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float value_noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1, 0)), u.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), u.x), u.y);
}

float sunlit(vec3 n) {
  if (u_shadow_mode == 0 || u_receive < 0.5) return 1.0;
  float depth = dot(v_world - u_shadow_origin, u_view_forward);
  if (depth > u_shadow_distance) return 1.0;
  int c = 0;
  while (c < u_cascade_count - 1 && depth > u_cascade_far[c]) ++c;
  vec4 s = u_shadow_matrices[c] * vec4(v_world + n * u_cascade_offset[c], 1.0);
  vec3 p = s.xyz / s.w * 0.5 + 0.5;
  if (p.z >= 1.0 || any(lessThan(p.xy, vec2(0.0))) || any(greaterThan(p.xy, vec2(1.0)))) return 1.0;
  // Into this cascade's tile of the atlas, kept off the tile's edge so filtering stays inside.
  float edge = u_shadow_texel * 4.0;
  p.xy = vec2(c % 2, c / 2) * 0.5 + clamp(p.xy, edge, 1.0 - edge) * 0.5;
  p.z -= 0.0002;
  float lit;
  if (u_shadow_mode == 1) {
    lit = texture(u_shadow_map, p);
  } else {
    // Four filtered taps, each already a 2 x 2 comparison: a soft edge about three texels wide.
    vec2 d = vec2(u_shadow_texel * 0.75);
    lit = texture(u_shadow_map, p + vec3(-d.x, -d.y, 0.0)) + texture(u_shadow_map, p + vec3(d.x, -d.y, 0.0)) +
          texture(u_shadow_map, p + vec3(-d.x, d.y, 0.0)) + texture(u_shadow_map, p + vec3(d.x, d.y, 0.0));
    lit *= 0.25;
  }
  // Shadows fade out over the last tenth of their distance instead of ending at a line.
  lit = mix(lit, 1.0, smoothstep(u_shadow_distance * 0.9, u_shadow_distance, depth));
  return 1.0 - u_shadow_strength * (1.0 - lit);
}

// Mesh coordinates, or with a tile size the face's own metres: each face is mapped along the two
// axes across it. Facades keep their windows on the walls: tops and bottoms take the plain corner
// (and tops are drawn as roofs).
vec2 surface_uv() {
  if (u_tile <= 0.0) return v_uv;
  vec3 a = abs(v_local_normal);
  vec2 p;
  if (a.y >= a.x && a.y >= a.z) {
    if (u_facade > 0.5) return vec2(0.02);
    p = v_local.xz;
  } else if (a.x >= a.z) {
    p = v_local.zy;
  } else {
    p = v_local.xy;
  }
  return p / u_tile * u_tex_st.xy + u_tex_st.zw;
}

// The texture's brightness as a relief (mortar joints, pores, cracks and window recesses sit
// lower): the normal tilts along the slope of that height across the pixel, measured with the
// screen-space derivatives, so no normal map or tangents are needed.
vec3 bumped(vec3 n, float height) {
  vec3 dpdx = dFdx(v_world), dpdy = dFdy(v_world);
  float dhdx = dFdx(height), dhdy = dFdy(height);
  vec3 r1 = cross(dpdy, n), r2 = cross(n, dpdx);
  float det = dot(dpdx, r1);
  vec3 slope = sign(det) * (dhdx * r1 + dhdy * r2);
  vec3 tilted = abs(det) * n - slope;
  // Seen exactly edge-on the pixel spans no area: keep the flat normal.
  return dot(tilted, tilted) > 1e-20 ? normalize(tilted) : n;
}

void main() {
  vec4 base = u_color * v_color;
  float height = 0.0;
  if (u_has_texture != 0) {
    vec4 tex = texture(u_main_tex, surface_uv());
    base *= vec4(to_linear(tex.rgb), tex.a);
    height = dot(tex.rgb, vec3(0.3, 0.59, 0.11)) * u_bump;
  }
  if (u_facade > 0.5 && v_local_normal.y > 0.5) {
    // A building's flat roof: dark roofing felt in patches, a pale coping along its edge.
    float patches = value_noise(v_local.xz * 0.7) * 0.6 + value_noise(v_local.xz * 4.0) * 0.4;
    float rim = min(min(v_local.x, v_size.x - v_local.x), min(v_local.z, v_size.z - v_local.z));
    base.rgb = rim < 0.3 ? vec3(0.42, 0.4, 0.37) : vec3(0.1, 0.1, 0.11) * (0.75 + 0.5 * patches);
  }
  if (u_edge_mark > 0.0) {
    // A painted band along the top edges of a box the player can climb: down the sides and
    // in from the rim of the top.
    vec3 a = abs(v_local_normal);
    float rim = a.y > 0.5 ? min(min(v_local.x, v_size.x - v_local.x), min(v_local.z, v_size.z - v_local.z))
                          : v_size.y - v_local.y;
    if (v_local_normal.y > -0.5 && rim < u_edge_mark) base.rgb = vec3(0.8, 0.45, 0.02);
  }
#ifdef GRAFFITI
  // The picture appears as the slice amount falls from 10 to 0.001: noise cells above the
  // threshold show, the rest is cut away, with a bright rim at the cutting edge.
  float t = clamp((u_slice - 0.001) / (10.0 - 0.001), 0.0, 1.0);
  float cell = value_noise(v_mesh_uv * 18.0) * 0.7 + value_noise(v_mesh_uv * 53.0) * 0.3;
  if (cell < t * 1.02 || base.a < 0.02) discard;
  if (t > 0.0 && cell < t * 1.02 + 0.04) base.rgb = mix(base.rgb, vec3(1.0, 0.55, 0.15), 0.7);
#endif
#ifdef UNLIT
  vec3 color = base.rgb;
#else
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  vec3 shadow_n = n;  // the shadow lookup keeps the surface's own normal
  if (u_bump > 0.0) n = bumped(n, height);
  float ndl = max(dot(n, u_to_sun), 0.0);
  float lit = dot(shadow_n, u_to_sun) > 0.0 ? sunlit(shadow_n) : 1.0;
  vec3 view = normalize(u_eye - v_world);
  vec3 h = normalize(u_to_sun + view);
  float specular = pow(max(dot(n, h), 0.0), mix(8.0, 96.0, u_gloss)) * u_gloss * 0.4 * step(0.0, ndl);
  vec3 ambient = mix(u_ground, u_ambient, n.y * 0.5 + 0.5);
  vec3 color = base.rgb * (ambient + u_sun_color * ndl * lit) + u_sun_color * specular * lit * ndl + u_emission;
#endif
  if (u_fog_distance > 0.0) {
    vec3 ray = v_world - u_eye;
    // Clear air nearby, thickening to full fog at the fog distance.
    float fog = smoothstep(u_fog_distance * 0.25, u_fog_distance, length(ray));
    color = mix(color, sky_color(ray / max(length(ray), 1e-4), u_to_sun, vec3(0.0)), fog);
  }
  if (u_gamma_out != 0) color = to_srgb(color);
  o_color = vec4(color, base.a * u_alpha_scale);
}
)";
  return s;
}

// The instance colour travels in the fourth values of the normal columns, for skinned instances
// too, whose other values there go unread. It is used as it comes, so it must already be linear,
// whereas the vertex tint is converted from sRGB here.
std::string flat_vertex_source(bool skinned) {
  return mesh_header(skinned) + R"(
uniform mat4 u_view_proj;
out vec3 v_normal;
out vec3 v_color;
void main() {
  mesh_setup();
  v_normal = world_normal();
  v_color = vec3(i_n0.w, i_n1.w, i_n2.w) * pow(a_color.rgb, vec3(2.2));
  gl_Position = u_view_proj * vec4(world_position(), 1.0);
}
)";
}

// Takes the surface shader's ambient and diffuse terms without texture, shadow, highlight or fog.
// The normal is flipped on back faces so that both sides of a thin mesh are lit.
std::string flat_fragment_source() {
  std::string s = version_header();
  s += kColorSpace;
  s += R"(
in vec3 v_normal;
in vec3 v_color;
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
uniform vec3 u_ambient;
uniform vec3 u_ground;
uniform int u_gamma_out;
out vec4 o_color;
void main() {
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  vec3 ambient = mix(u_ground, u_ambient, n.y * 0.5 + 0.5);
  vec3 color = v_color * (ambient + u_sun_color * max(dot(n, u_to_sun), 0.0));
  if (u_gamma_out != 0) color = to_srgb(color);
  o_color = vec4(color, 1.0);
}
)";
  return s;
}

// Uses the same placement functions as the surface shader, so the recorded depth follows the drawn
// shape, bones included.
std::string depth_vertex_source(bool skinned) {
  return mesh_header(skinned) + R"(
uniform mat4 u_view_proj;
void main() {
  mesh_setup();
  gl_Position = u_view_proj * vec4(world_position(), 1.0);
}
)";
}

// Depth is written without any help from the shader, which suits a target with no colour buffer.
// Nothing is discarded, so texture alpha cuts no holes here.
std::string depth_fragment_source() {
  return version_header() + R"(
void main() {}
)";
}

// The quad's corners are added after the centre has been moved into view space, which keeps every
// particle facing the camera. The size scales the corners in world units, as long as u_view does
// not scale. Inputs 4 and 5 are those set by point_particles().
std::string particle_vertex_source() {
  return version_header() + R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 4) in vec4 i_position_size;
layout(location = 5) in vec4 i_color;
uniform mat4 u_view;
uniform mat4 u_proj;
out vec2 v_uv;
out vec4 v_color;
void main() {
  vec4 p = u_view * vec4(i_position_size.xyz, 1.0);
  p.xy += a_position.xy * i_position_size.w;
  v_uv = a_uv;
  v_color = i_color;
  gl_Position = u_proj * p;
}
)";
}

std::string particle_fragment_source() {
  std::string s = version_header();
  s += kColorSpace;
  s += R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_main_tex;
uniform int u_has_texture;
uniform vec4 u_color;
uniform vec3 u_sun_color;
uniform vec3 u_ambient;
uniform int u_gamma_out;
out vec4 o_color;
void main() {
  vec4 c = v_color * u_color;
  if (u_has_texture != 0) {
    vec4 t = texture(u_main_tex, v_uv);
    c *= vec4(to_linear(t.rgb), t.a);
  } else {
    float d = length(v_uv - 0.5) * 2.0;
    c.a *= pow(clamp(1.0 - d, 0.0, 1.0), 1.5);
  }
  vec3 color = c.rgb * (u_ambient + u_sun_color * 0.6);
  if (u_gamma_out != 0) color = to_srgb(color);
  o_color = vec4(color, c.a);
}
)";
  return s;
}

// One oversized triangle made from the vertex number alone: draw three vertices with no
// attributes. Vertices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3), so the visible part
// covers the screen with v_uv from 0 to 1 and has no diagonal seam.
std::string fullscreen_vertex_source() {
  return version_header() + R"(
out vec2 v_uv;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  v_uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
}

// The same triangle with depth exactly 1. Against a depth buffer cleared to 1 the test must accept
// equal values (GL_LEQUAL), since GL_LESS would reject the whole sky.
std::string sky_vertex_source() {
  return version_header() + R"(
out vec2 v_ndc;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  v_ndc = p;
  gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: only where nothing else was drawn
}
)";
}

// Unprojects the pixel's far-plane point, including the divide by w, and takes the direction from
// the eye. The sun's disc is full within about 1.4 degrees of its centre and gone by 1.7. At 12
// times the sun colour it can far exceed 1, which only a float target keeps for the bloom. The
// output is linear, with no gamma switch.
std::string sky_fragment_source() {
  std::string s = version_header();
  s += kSky;
  s += R"(
in vec2 v_ndc;
uniform mat4 u_inv_view_proj;
uniform vec3 u_eye;
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
out vec4 o_color;
void main() {
  vec4 far = u_inv_view_proj * vec4(v_ndc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - u_eye);
  o_color = vec4(sky_color(dir, u_to_sun, u_sun_color), 1.0);
}
)";
  return s;
}

std::string bright_fragment_source() {
  return version_header() + R"(
in vec2 v_uv;
uniform sampler2D u_src;
uniform float u_threshold;
out vec4 o_color;
void main() {
  vec3 c = texture(u_src, v_uv).rgb;
  float brightness = max(c.r, max(c.g, c.b));
  float knee = u_threshold * 0.5;
  float soft = clamp(brightness - u_threshold + knee, 0.0, 2.0 * knee);
  soft = soft * soft / (4.0 * knee + 1e-4);
  float weight = max(soft, brightness - u_threshold) / max(brightness, 1e-4);
  o_color = vec4(c * weight, 1.0);
}
)";
}

// Blurs along one axis, so a full blur takes two passes, with u_direction one texel long in each.
// The fractional offsets need a linearly filtered source: 1.38 lies between texels 1 and 2 and
// reads both at once. The weights sum to 1, which preserves overall brightness.
std::string blur_fragment_source() {
  return version_header() + R"(
in vec2 v_uv;
uniform sampler2D u_src;
uniform vec2 u_direction;
out vec4 o_color;
void main() {
  // Nine Gaussian taps folded into five bilinear ones.
  vec3 c = texture(u_src, v_uv).rgb * 0.2270270270;
  c += texture(u_src, v_uv + u_direction * 1.3846153846).rgb * 0.3162162162;
  c += texture(u_src, v_uv - u_direction * 1.3846153846).rgb * 0.3162162162;
  c += texture(u_src, v_uv + u_direction * 3.2307692308).rgb * 0.0702702703;
  c += texture(u_src, v_uv - u_direction * 3.2307692308).rgb * 0.0702702703;
  o_color = vec4(c, 1.0);
}
)";
}

// Bloom is added in linear light before the curve, so u_src must not be gamma-encoded already. The
// curve maps 0 to 0 and 1 to about 0.80; very large values approach 2.51 / 2.43, just above 1, and
// are clamped.
std::string composite_fragment_source() {
  std::string s = version_header();
  s += kColorSpace;
  s += R"(
in vec2 v_uv;
uniform sampler2D u_src;
uniform sampler2D u_bloom;
uniform int u_bloom_on;
uniform float u_intensity;
out vec4 o_color;
void main() {
  vec3 c = texture(u_src, v_uv).rgb;
  if (u_bloom_on != 0) c += texture(u_bloom, v_uv).rgb * u_intensity;
  // A filmic curve: highlights roll off instead of clipping, shadows keep their colour.
  c = clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
  o_color = vec4(to_srgb(c), 1.0);
}
)";
  return s;
}

// Positions are in the units of u_screen with the origin at the bottom left: on a 1280 x 720
// screen, (640, 360) maps to the centre. v_mode is interpolated, so all corners of a triangle
// should carry the same mode. The attribute locations are the UI's own and do not match the mesh
// layout.
std::string ui_vertex_source() {
  return version_header() + R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_mode;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out float v_mode;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_mode = a_mode;
  gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";
}

// Above 0.5 the mode treats the texture's red channel as coverage and lets the vertex colour
// supply the rgb. Colours pass through without conversion, so they must be ready for the screen,
// and alpha is not multiplied into them.
std::string ui_fragment_source() {
  return version_header() + R"(
in vec2 v_uv;
in vec4 v_color;
in float v_mode;
uniform sampler2D u_main_tex;
out vec4 o_color;
void main() {
  vec4 t = texture(u_main_tex, v_uv);
  if (v_mode > 0.5) t = vec4(1.0, 1.0, 1.0, t.r);
  o_color = t * v_color;
}
)";
}

}  // namespace fr::gl
