/*
 * Turns a camera's fields and transform into view and projection matrices, maps world points to
 * the viewport and picks the main camera. The matrices are worked out afresh on each call, so a
 * changed field or a moved object needs no update step. An enabled camera enters the world's
 * render registry and leaves it when disabled.
 */
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/render_registry.h"
#include "platform/render.h"
#include "platform/world.h"

namespace fr {

void Camera::declare(Fields<Camera>& f) {
  f.field("fieldOfView", &Camera::field_of_view)
      .field("nearClipPlane", &Camera::near_clip_plane)
      .field("farClipPlane", &Camera::far_clip_plane)
      .field("depth", &Camera::depth)
      .field("clearColor", &Camera::clear_color)
      .field("sky", &Camera::sky)
      .field("skyColor", &Camera::sky_color)
      .field("fogDistance", &Camera::fog_distance)
      .field("targetTexture", &Camera::target_texture)
      .field("targetTextureSize", &Camera::target_texture_size)
      .field("orthographic", &Camera::orthographic)
      .field("orthographicSize", &Camera::orthographic_size)
      .field("cullingMask", &Camera::culling_mask)
      .field("flatColors", &Camera::flat_colors);
}

std::string Camera::validate() const {
  // The tests are negated so that NaN, which fails every comparison, is rejected too.
  if (!(near_clip_plane > 0)) return "nearClipPlane must be positive";
  if (!(far_clip_plane > near_clip_plane)) return "farClipPlane must be beyond nearClipPlane";
  if (!orthographic && !(field_of_view > 0 && field_of_view < 180)) {
    return "fieldOfView must lie between 0 and 180 degrees";
  }
  if (orthographic && !(orthographic_size > 0)) return "orthographicSize must be positive";
  if (!target_texture.empty() && (target_texture_size.x < 1 || target_texture_size.y < 1 ||
                                  target_texture_size.x > 4096 || target_texture_size.y > 4096)) {
    return "targetTextureSize must lie between 1 and 4096 pixels";
  }
  return {};
}

Mat4 Camera::view_matrix() const {
  // The game's space is left-handed with the camera looking along +Z; OpenGL's view space looks
  // down -Z, so the camera's own Z axis is mirrored.
  const Transform& t = transform();
  // Only position and rotation go in, so the object's scale does not distort the view.
  const Mat4 camera_to_world = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
  return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(camera_to_world);
}

Mat4 Camera::projection_matrix(float aspect) const {
  // Keeps the planes positive and apart whatever the fields hold, since equal planes would divide
  // by zero in the matrix. The overload below takes its planes as given.
  const float near = std::max(near_clip_plane, 1e-4f);
  const float far = std::max(far_clip_plane, near * 1.001f);
  return projection_matrix(aspect, near, far);
}

Mat4 Camera::projection_matrix(float aspect, float near, float far) const {
  if (orthographic) {
    // The size is half the height: 5 at aspect 2 shows 20 by 10 units.
    const float h = orthographic_size, w = orthographic_size * aspect;
    return glm::ortho(-w, w, -h, h, near, far);
  }
  return glm::perspective(vertical_fov(aspect), aspect, near, far);
}

float Camera::vertical_fov(float aspect) const {
  const float fov = std::clamp(field_of_view, 0.01f, 179.0f) * kDeg2Rad;
  // On a view taller than wide the field of view is kept across the width and the vertical angle
  // grows instead: 60 degrees at aspect 0.5 becomes 2 * atan(0.577 / 0.5), about 98.
  if (!(aspect > 0 && aspect < 1)) return fov;
  return std::min(2 * std::atan(std::tan(fov / 2) / aspect), 179.0f * kDeg2Rad);
}

Vec3 Camera::world_to_viewport_point(Vec3 world, float aspect) const {
  const Vec4 view = view_matrix() * Vec4(world, 1);
  const Vec4 clip = projection_matrix(aspect) * view;
  // In perspective w is 0 in the camera's own plane, hence the floor. Behind the camera w is
  // negative and x and y come out mirrored, so callers must check that the returned z, the
  // distance ahead, is positive.
  const float w = std::abs(clip.w) > 1e-8f ? clip.w : 1e-8f;
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -view.z};
}

void Camera::on_enable() {
  if (RenderRegistry* r = render_registry(world())) r->add(*this);
}

void Camera::on_disable() {
  if (RenderRegistry* r = render_registry(world())) r->remove(*this);
}

void Bloom::declare(Fields<Bloom>& f) {
  f.field("intensity", &Bloom::intensity).field("threshold", &Bloom::threshold);
}

Camera* main_camera(const World& world) {
  if (GameObject* o = world.main_camera()) {
    // The world's own choice counts only while active; otherwise the first active tagged camera is
    // taken.
    if (Camera* c = o->get_component<Camera>(); c && c->active_and_enabled()) return c;
  }
  for (GameObject* o : world.find_all_with_tag("MainCamera")) {
    if (Camera* c = o->get_component<Camera>(); c && c->active_and_enabled()) return c;
  }
  return nullptr;
}

}  // namespace fr
