/*
 * Creates a short message from a template, places it, lets it rise and fade, and destroys it.
 * MakeToast instantiates the template in the current world and passes the request to Show, which
 * sizes the background, sets the text and position and starts the FadeOutAndDestroy routine. That
 * routine moves the toast from the position Show gave it, so placing has to come before starting
 * it. The copy's root is remembered before Show, because the routine destroys it at the end.
 */
#include "ui/toast.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace ui {

namespace {
constexpr const char* kTemplatePath = "Utilities/Toast";
constexpr float kBackgroundHeight = 80.0f;
constexpr float kRise = 100.0f;  // per stage, canvas units
constexpr float kFadeSeconds = 0.3f;

/// The offset from the canvas centre for a toast rectangle of w × h.
eng::Vec2 OffsetFor(ToastPos pos, float w, float h) {
  // A 1080 × 1920 rectangle gives x = 216 and y = 768.
  const float x = w / 5.0f, y = h * 2.0f / 5.0f;
  switch (pos) {
    case ToastPos::CENTER:
      return {0, 0};
    case ToastPos::TOP:
      return {0, y};
    case ToastPos::TOP_LEFT:
      return {x, y};
    case ToastPos::LEFT:
      return {x, 0};
    case ToastPos::BOTTOM_LEFT:
      return {x, -y};
    case ToastPos::BOTTOM:
      return {0, -y};
    case ToastPos::BOTTOM_RIGHT:
      return {-x, -y};
    case ToastPos::RIGHT:
      return {-x, 0};
    case ToastPos::TOP_RIGHT:
      return {-x, y};
  }
  return {0, -y};  // a value outside the list sits where BOTTOM does
}
}  // namespace

ENGINE_REGISTER(Toast)
void Toast::Reflect(eng::TypeBuilder<Toast>& t) {
  t.Field("toastBg", &Toast::toastBg).Field("toastText", &Toast::toastText);
}

Toast* Toast::MakeToast(const ToastObj& toastObj) {
  eng::World* world = eng::World::Current();
  const eng::GameObject* tmpl = world ? world->LoadTemplate(kTemplatePath) : nullptr;
  if (!tmpl) {
    eng::log::Error("没有获取到 Toast 预制体");
    return nullptr;
  }
  eng::GameObject* copy = world->Instantiate(tmpl);
  Toast* toast = copy ? copy->GetComponentInChildren<Toast>() : nullptr;
  if (!toast) {
    eng::log::Error("Toast 预制体上没有找到 Toast 脚本");
    return nullptr;
  }
  // The Toast component may sit on a child of the copy, so the root is kept to destroy the whole
  // copy and not just that child.
  toast->copyRoot_ = copy;
  toast->Show(toastObj);
  return toast;
}

void Toast::Show(const ToastObj& toastObj) {
  auto* own = GetComponent<eng::ui::RectTransform>();
  if (!own) {
    eng::log::Error("Toast 上没有 RectTransform");
    return;
  }
  // The size is taken before the background is resized: the background may be this same rectangle,
  // and the offset must come from the original size.
  const eng::ui::Rect area = own->rect();
  const float w = area.width, h = area.height;

  if (eng::ui::RectTransform* bg = toastBg ? toastBg->rectTransform() : nullptr) {
    switch (toastObj.length) {
      case ToastLength::LENGTH_LONG:
        bg->SetSizeWithCurrentAnchors(eng::ui::RectAxis::Horizontal, w);
        bg->SetSizeWithCurrentAnchors(eng::ui::RectAxis::Vertical, kBackgroundHeight);
        break;
      case ToastLength::LENGTH_SHORT:
        bg->SetSizeWithCurrentAnchors(eng::ui::RectAxis::Horizontal, w * 0.5f);
        bg->SetSizeWithCurrentAnchors(eng::ui::RectAxis::Vertical, kBackgroundHeight);
        break;
    }
  }
  if (toastText) toastText->SetText(toastObj.text);

  // The background is usually the toast's own image. One on a child moves with the toast; only
  // one outside the toast's subtree needs placing itself (placing a child too would double
  // the offset).
  const eng::Vec2 offset = OffsetFor(toastObj.pos, w, h);
  if (eng::ui::RectTransform* bg = toastBg ? toastBg->rectTransform() : nullptr;
      bg && !bg->gameObject()->IsChildOf(gameObject()))
    bg->SetAnchoredPosition(offset);
  own->SetAnchoredPosition(offset);

  eng::StartRoutine(this, FadeOutAndDestroy(toastObj.duration, own), "FadeOutAndDestroy");
}

// Rises by kRise over the given duration at full opacity, then by kRise again while fading out.
// Show passes the toast's own rectangle as bgNode.
eng::Routine Toast::FadeOutAndDestroy(float duration, eng::Ref<eng::ui::RectTransform> bgNode) {
  auto* group = GetComponent<eng::ui::CanvasGroup>();
  const eng::Ref<eng::ui::CanvasGroup> fade(
      group ? group : gameObject()->AddComponent<eng::ui::CanvasGroup>());
  const eng::Vec2 start = bgNode ? bgNode->anchoredPosition() : eng::Vec2(0.0f);
  const eng::Vec2 middle = start + eng::Vec2(0.0f, kRise);
  const eng::Vec2 end = middle + eng::Vec2(0.0f, kRise);
  auto place = [&bgNode](eng::Vec2 p) {
    if (bgNode) bgNode->SetAnchoredPosition(p);
  };

  float elapsed = 0.0f;
  // A duration of zero or less skips this stage, so the division by it is not reached. With a
  // duration of 2, an elapsed 0.5 places the toast 25 units up.
  while (elapsed < duration) {
    place(start + (middle - start) * std::clamp(elapsed / duration, 0.0f, 1.0f));
    elapsed += world().time().deltaTime();
    co_await eng::NextFrame();
  }
  // The last frame seldom lands exactly on the duration, so the end of the stage is set outright.
  place(middle);

  elapsed = 0.0f;
  while (elapsed < kFadeSeconds) {
    // Halfway, at 0.15 s, f is 0.5: alpha is 0.5 and the toast is 150 units above its start.
    const float f = std::clamp(elapsed / kFadeSeconds, 0.0f, 1.0f);
    if (fade) fade->SetAlpha(1.0f - f);
    place(middle + (end - middle) * f);
    elapsed += world().time().deltaTime();
    co_await eng::NextFrame();
  }
  if (fade) fade->SetAlpha(0.0f);
  place(end);
  eng::Destroy(copyRoot_ ? copyRoot_.get() : gameObject());
}

}  // namespace ui
