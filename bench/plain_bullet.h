#pragma once
/// Plain Bullet as the benchmarks' references run it: one dynamics world with its default
/// configuration, and the overlap filter that keeps one figure's bodies from pairing.

#include <btBulletDynamicsCommon.h>

namespace bench {

/// Bodies with the same figure id (user index 3, 0 for none) never pair.
struct FigureFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const int fa = static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserIndex3();
    return fa == 0 ||
           fa != static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserIndex3();
  }
};

/// The parts of a Bullet dynamics world, in the order they must be built. The filter is not
/// installed: a reference that pairs as our layer does installs it.
struct PlainBulletWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  FigureFilter filter;

  void UseFigureFilter() { world.getPairCache()->setOverlapFilterCallback(&filter); }
};

}  // namespace bench
