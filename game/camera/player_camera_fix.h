// Keeps the rig's camera out of walls: probes backwards from the pivot along the camera's line
// with a sphere as wide as the camera's near plane and slides the camera in front of the nearest
// solid obstacle, at once inwards and slowly back out.
#pragma once

#include <string>
#include <vector>

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace game {

class PlayerCameraFix : public fr::Behaviour {
 public:
  // Orders hits nearest first; equal distances compare equal.
  struct RayHitComparer {
    int Compare(const fr::RaycastHit& x, const fr::RaycastHit& y) const {
      return x.distance < y.distance ? -1 : (y.distance < x.distance ? 1 : 0);
    }
    bool operator()(const fr::RaycastHit& x, const fr::RaycastHit& y) const {
      return Compare(x, y) < 0;
    }
  };

  struct Ray {
    fr::Vec3 origin{0, 0, 0};
    fr::Vec3 direction{0, 0, 1};
    static void fields(fr::Fields<Ray>& f) {
      f.field("origin", &Ray::origin);
      f.field("direction", &Ray::direction);
    }
  };

  static void declare(fr::Fields<PlayerCameraFix>& f);

  void start() override;
  void late_update() override;

  // An obstacle was avoided in the last frame.
  bool protecting() const { return protecting_; }

  float clipMoveTime = 0.05f;
  float returnTime = 0.4f;
  float sphereCastRadius = 0.1f;
  float closestDistance = 0.5f;

 private:
  bool protecting_ = false;

 public:
  std::string dontClipTag = "Player";
  fr::Ref<fr::GameObject> m_Cam;
  fr::Ref<fr::GameObject> m_Pivot;
  float m_OriginalDist = 0;
  // Where the rig will stand and which way it will look a moment from now, the way it is
  // turning; written every frame by the camera, unused while lookAhead is false.
  bool lookAhead = false;
  fr::Vec3 aheadRig{0, 0, 0};
  fr::Vec3 aheadForward{0, 0, 1};

 private:
  float m_MoveVelocity = 0;
  float m_CurrentDist = 0;
  Ray m_Ray;
  std::vector<fr::RaycastHit> m_Hits;
  RayHitComparer m_RayHitComparer;

 public:
  fr::LayerMask mask;

 private:
  // Not a trigger, and not on a rigid body that carries dontClipTag.
  bool Solid(const fr::Collider& collider) const;
  // The probe sphere's radius: the near plane's reach of the camera, at least sphereCastRadius.
  float ProbeRadius();
  // How far behind the pivot the camera may stand with the pivot looking along forward, and
  // whether a solid obstacle sets that distance (false: the wanted distance).
  float Probe(fr::Vec3 pivot, fr::Vec3 forward, float radius, bool& obstacle);

  std::vector<fr::Collider*> overlaps_;
};

}  // namespace game
