// Trigger pairs at rest. Bullet's test of a pair of convex colliders is a pure function of their
// shapes and placements, and the contact points of a pair that nothing pushes apart (one of them
// is a trigger) are read by nobody but the trigger events. When both placements are the same to
// the bit as at the pair's last test, the points are left as that test left them: testing again
// would find the same point and refresh the same points to the same values. A character standing
// in a trigger box then costs no GJK and EPA each step.
#pragma once

#include <cstdint>

#include <btBulletCollisionCommon.h>

namespace fr {

class RestingPairs : public btCollisionAlgorithmCreateFunc {
 public:
  // The configuration's room for the pair algorithm, which is larger than Bullet's own.
  static btDefaultCollisionConstructionInfo construction_info();
  // Takes the place of Bullet's convex pair test wherever the configuration uses it. The
  // dispatcher must not outlive this.
  void install(btDefaultCollisionConfiguration& config, btCollisionDispatcher& dispatcher);

  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                 const btCollisionObjectWrapper* body0,
                                                 const btCollisionObjectWrapper* body1) override;

  // Off: every pair is tested each step (for comparisons).
  void set_enabled(bool on) { enabled_ = on; }
  // How many pair tests were left out.
  uint64_t recalled() const { return recalled_; }

 private:
  friend class RestingPairAlgorithm;
  btConvexPenetrationDepthSolver* depth_solver_ = nullptr;
  int perturbations_ = 0;
  int perturbation_threshold_ = 0;
  bool enabled_ = true;
  uint64_t recalled_ = 0;
};

}  // namespace fr
