#pragma once
/// Mesh renderers draw a built-in shape with a material; materials carry named colour
/// properties ("_BaseColor", "_EmissionColor").
///
/// Materials are shared until written: `sharedMaterial()` reads the material the renderer was
/// given (an asset, or its own); `material()` gives the renderer its own copy on first use, so
/// writing it leaves every other renderer that shared the original unchanged. A copied object
/// (Instantiate) copies an own material too.
///
/// File forms of the "material" field: {"asset": "Materials/Enemy"} (a shared Material data
/// asset) or an inline object {"shader": "Unlit", "_BaseColor": [1, 0, 0, 1]} (the renderer's own).
///
/// A material may carry a texture ("_MainTex": a PNG by resource path) that multiplies the base
/// colour. Meshes have no texture coordinates: the texture is projected in world space along
/// the axis the surface faces most, repeating "_MainTexScale" times per metre, so that a ground
/// plane or a wall of any size keeps the same grain. A texture that cannot be loaded is logged
/// once and the material draws plain.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/data_asset.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/shapes.h"

namespace eng {

enum class MaterialShader {
  Lit,    ///< base colour lit by the directional and ambient light, plus emission
  Unlit,  ///< base colour as is, plus emission
};

class Material : public DataAsset {
  ENGINE_DATA_ASSET(Material, DataAsset)

 public:
  MaterialShader shader = MaterialShader::Lit;
  Color baseColor{1.0f};
  Color emissionColor{0.0f, 0.0f, 0.0f, 1.0f};
  /// Resource path of a PNG under the assets folder ("Textures/Grass"); empty: none.
  std::string texture;
  /// Repeats of the texture per metre of world space.
  float textureScale = 1.0f;

  /// True for the colour properties this material has ("_BaseColor", "_EmissionColor", "_Color"
  /// as another name of the base colour).
  bool HasColor(std::string_view property) const;
  /// The named colour; black (with a warning) for an unknown name.
  Color GetColor(std::string_view property) const;
  /// Sets the named colour; an unknown name changes nothing (warning).
  void SetColor(std::string_view property, const Color& c);
  /// A copy with the same values (not tied to any asset file).
  std::unique_ptr<Material> Clone() const;

 private:
  Color* Property(std::string_view property);
  const Color* Property(std::string_view property) const;
};

/// The material slot of a renderer: a shared material or the renderer's own copy.
struct MaterialSlot {
  Ref<Material> shared;
  std::unique_ptr<Material> own;
};

class MeshRenderer : public Component {
  ENGINE_COMPONENT(MeshRenderer, Component)

 public:
  // The flags first: they fill the end of the component's own fields.
  /// Casts a shadow when the scene's light has shadows on (lit materials and solid shapes only:
  /// planes, quads and unlit materials never cast).
  bool castShadows = true;

 private:
  bool registered_ = false;

 public:
  Shape shape = Shape::Box;

  /// The material drawn with: the renderer's own copy if it has one, else the shared one, else
  /// the default material (white, lit). Never null; do not write through it.
  const Material& sharedMaterial() const;
  /// Shares `m` (an asset or another renderer's material); drops the own copy.
  void SetSharedMaterial(Material* m);
  /// The renderer's own material, made on first use as a copy of the shared one.
  Material& material();
  bool hasOwnMaterial() const { return slot_.own != nullptr; }
  /// Changes whenever the renderer starts drawing with another material (SetSharedMaterial, the
  /// first material()); writing the colours of the same material leaves it alone. For code that
  /// mirrors this renderer's material elsewhere and wants to know when to look again.
  uint32_t materialVersion() const { return materialVersion_; }

 protected:
  void Awake() override;
  void OnDestroy() override;
  void OnDoomed() override;

 private:
  friend class Renderer;
  uint32_t materialVersion_ = 0;
  MaterialSlot slot_;
};

}  // namespace eng
