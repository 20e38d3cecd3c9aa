// Keys made of the bits of a query's floats: two keys are the same only when every input is the
// same to the bit, so an answer remembered under one is the answer the same computation gives.
#pragma once

#include <cstdint>
#include <cstring>

#include <btBulletCollisionCommon.h>

namespace fr {

template <class Key>
struct KeyWriter {
  Key& key;
  int at = 0;
  void put(uint32_t w) { key[static_cast<size_t>(at++)] = w; }
  // The float's bits (the web build's C++ library has no std::bit_cast).
  void put(btScalar f) {
    uint32_t w = 0;
    std::memcpy(&w, &f, sizeof w);
    put(w);
  }
  void put(const btVector3& v) {
    put(v.x());
    put(v.y());
    put(v.z());
  }
  void put(const btTransform& t) {
    put(t.getOrigin());
    for (int r = 0; r < 3; ++r)
      put(t.getBasis()[r]);
  }
  // What the support function of a box, sphere or capsule reads; false for other shapes.
  bool put_shape(const btCollisionShape& s) {
    const int type = s.getShapeType();
    if (type != BOX_SHAPE_PROXYTYPE && type != SPHERE_SHAPE_PROXYTYPE &&
        type != CAPSULE_SHAPE_PROXYTYPE) {
      return false;
    }
    const auto& c = static_cast<const btConvexInternalShape&>(s);
    // The type and the axis in one word, never 0.
    const int axis =
        type == CAPSULE_SHAPE_PROXYTYPE ? static_cast<const btCapsuleShape&>(s).getUpAxis() : 0;
    put(0x80000000u | static_cast<uint32_t>(type) | static_cast<uint32_t>(axis) << 16);
    put(c.getImplicitShapeDimensions());
    put(c.getMargin());
    put(c.getLocalScaling());
    return true;
  }
};

// Whether two keys are the same, word by word without an early way out: a remembered cast is
// found by this compare, and a call of the library's memcmp cost more than the compare itself.
template <class Key>
bool same_key(const Key& a, const Key& b) {
  static_assert(sizeof(Key) % sizeof(uint64_t) == 0);
  uint64_t diff = 0;
  for (size_t i = 0; i < sizeof(Key); i += sizeof(uint64_t)) {
    uint64_t x = 0, y = 0;
    std::memcpy(&x, reinterpret_cast<const char*>(a.data()) + i, sizeof x);
    std::memcpy(&y, reinterpret_cast<const char*>(b.data()) + i, sizeof y);
    diff |= x ^ y;
  }
  return diff == 0;
}

}  // namespace fr
