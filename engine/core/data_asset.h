#pragma once
/// Data assets: plain typed records loaded from files under assets/ by resource path, with the
/// same field tables as components. Owned by the World's asset store, which keeps them for the
/// life of the World; hold them through Ref<T>.

#include <string>

#include "engine/core/handle.h"

namespace eng {

struct TypeInfo;

class DataAsset : public Tracked {
 public:
  virtual const TypeInfo& typeInfo() const = 0;
  /// The resource path it was loaded from ("" for one made in memory).
  const std::string& resourcePath() const { return resourcePath_; }
  /// The file name part of the resource path (the asset's name).
  std::string name() const;

 private:
  friend class AssetStore;
  std::string resourcePath_;
};

}  // namespace eng
