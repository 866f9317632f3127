/*
 * Makes, toggles and destroys scene objects for the pool logic in the header, and keeps the
 * registry of pools by template name. Acquire and Release reach these handlers through virtual
 * calls.
 */
#include "framework/object_pool.h"

namespace fw {

namespace detail {
eng::World* PoolWorld() {
  eng::World* world = eng::World::Current();
  if (!world) eng::log::Error("Object pool: there is no World to make objects in");
  return world;
}
}  // namespace detail

PerWorld<std::map<std::string, std::unique_ptr<GameObjectPool>>> GameObjectPool::allPool;
int32_t GameObjectPool::poolCount = 0;

GameObjectPool* GameObjectPool::CreatePool(eng::GameObject* _template, int32_t _capacity) {
  // Since poolCount stays 0, pools without a template share one key, as do templates of equal
  // name. A repeated call therefore returns the existing pool with its lists and createdCount
  // kept.
  const std::string key =
      _template ? _template->name() : "GameObject - " + std::to_string(poolCount);
  auto& pools = *allPool;
  auto it = pools.find(key);
  if (it == pools.end()) it = pools.emplace(key, std::make_unique<GameObjectPool>()).first;
  GameObjectPool* pool = it->second.get();
  pool->template_ = _template;
  // Lowering this destroys nothing: with 8 made and a capacity of 5, Acquire merely stops
  // creating.
  pool->Capacity = _capacity;
  return pool;
}

eng::GameObject* GameObjectPool::CreateHandle(eng::GameObject* _parent) {
  if (eng::GameObject* tmpl = template_.get()) return tmpl->world().Instantiate(tmpl, _parent);
  eng::log::Info(kPoolNoTemplate);
  eng::World* world = _parent ? &_parent->world() : detail::PoolWorld();
  return world ? world->CreateObject("New Game Object", _parent) : nullptr;
}

eng::GameObject* GameObjectPool::AcquireHandle(eng::GameObject* obj) {
  if (obj && obj->IsAlive()) obj->SetActive(true);
  return obj;
}

void GameObjectPool::ReleaseHandle(eng::GameObject* obj) {
  if (obj && obj->IsAlive()) obj->SetActive(false);
}

// createdCount is left alone: after 10 made at capacity 10, the next Acquire finds both lists
// empty and returns nullptr.
void GameObjectPool::DestroyHandle() {
  for (auto& ref : waitAcquireQueue) eng::Destroy(ref.get());
  for (auto& ref : acquiredQueue) eng::Destroy(ref.get());
  waitAcquireQueue.clear();
  acquiredQueue.clear();
}

}  // namespace fw
