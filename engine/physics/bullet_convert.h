// Conversions between the game's vectors and rotations and Bullet's.
#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "platform/math.h"

namespace fr {

inline btVector3 to_bt(Vec3 v) {
  return btVector3(v.x, v.y, v.z);
}
// Bullet's constructor takes w last, while Quat's takes it first, as to_quat below does; mixing up
// the orders would compile and give wrong rotations.
inline btQuaternion to_bt(Quat q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Vec3 to_vec(const btVector3& v) {
  // The casts keep this valid when Bullet is built with double precision scalars.
  return Vec3(static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z()));
}
inline Quat to_quat(const btQuaternion& q) {
  return Quat(static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
              static_cast<float>(q.z()));
}
inline btTransform to_bt(Vec3 position, Quat rotation) {
  return btTransform(to_bt(rotation), to_bt(position));
}

}  // namespace fr
