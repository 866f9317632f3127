// Toasts: size and place by length and position, the rise, the fade and the end; missing
// template or component.

#include "ui/toast.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "tests/support/level_world.h"

namespace {

using ui::Toast;
using ui::ToastLength;
using ui::ToastObj;
using ui::ToastPos;

/// A World with the level services on a 540 x 960 screen, whose toast canvas is 1080 x 1920
/// units.
struct ToastWorld {
  eng::World world;
  explicit ToastWorld(const std::string& root = SCOPESHOT_ASSETS)
      : world(eng::WorldOptions{root, 1}) {
    testsupport::InstallLevelServices(world, 540, 960);
  }
  void Frames(int n) { world.RunFrames(n, 1.0 / 60.0); }
};
constexpr float kW = 1080, kH = 1920;

eng::ui::RectTransform* RectOf(const Toast* t) {
  return t->GetComponent<eng::ui::RectTransform>();
}

TEST(Toast, ADefaultToastSitsLowRisesFadesAndGoes) {
  ToastWorld tw;
  Toast* toast = Toast::MakeToast({.text = "已复制"});
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->toastText->text, "已复制");
  const eng::Ref<eng::ui::RectTransform> rect(RectOf(toast));
  const eng::Ref<eng::GameObject> copy(toast->gameObject()->root());
  EXPECT_NEAR(rect->rect().width, kW / 2, 0.01f);
  EXPECT_NEAR(rect->rect().height, 80, 0.01f);
  const eng::Vec2 start = rect->anchoredPosition();
  EXPECT_NEAR(start.x, 0, 1e-3f);
  EXPECT_NEAR(start.y, -2 * kH / 5, 1e-3f);

  // Frame by frame: height above the start and the fade group's alpha while the toast lives.
  std::vector<float> rise, alpha;
  for (int i = 0; i < 400 && copy; ++i) {
    tw.Frames(1);
    if (!copy) break;
    rise.push_back(rect->anchoredPosition().y - start.y);
    alpha.push_back(toast->GetComponent<eng::ui::CanvasGroup>()->alpha);
  }
  ASSERT_FALSE(copy) << "destroyed, the whole copy";
  // Alive for 2.3 s: 2 s of rising, 0.3 s of fading.
  EXPECT_NEAR(static_cast<double>(rise.size()) / 60.0, 2.3, 3.0 / 60);
  EXPECT_NEAR(rise[59], 50, 1.0f) << "half way up after 1 s";
  EXPECT_FLOAT_EQ(alpha[100], 1.0f) << "no fading while it rises";
  // The fade begins at 100 units up and ends near 200, fully faded.
  size_t fadeStart = 0;
  while (fadeStart < alpha.size() && alpha[fadeStart] >= 1.0f) ++fadeStart;
  ASSERT_LT(fadeStart, alpha.size());
  EXPECT_NEAR(rise[fadeStart - 1], 100, 1e-3f);
  EXPECT_NEAR(static_cast<double>(alpha.size() - fadeStart + 1) / 60.0, 0.3, 1.5 / 60);
  EXPECT_GT(rise.back(), 190.0f);
  EXPECT_LE(rise.back(), 200.0f);
  EXPECT_LT(alpha.back(), 0.1f);
  for (size_t i = 1; i < rise.size(); ++i) EXPECT_GT(rise[i], rise[i - 1]) << "frame " << i;
}

TEST(Toast, LengthSetsTheWidthAndPosPlacesItByFifthsOfTheCanvas) {
  const struct {
    ToastPos pos;
    ToastLength length;
    eng::Vec2 offset;  // as fractions of the canvas size
    eng::Vec2 size;    // canvas units
  } cases[] = {
      {ToastPos::CENTER, ToastLength::LENGTH_LONG, {0, 0}, {kW, 80}},
      {ToastPos::TOP, ToastLength::LENGTH_SHORT, {0, 0.4f}, {kW / 2, 80}},
      {ToastPos::TOP_LEFT, ToastLength::LENGTH_SHORT, {0.2f, 0.4f}, {kW / 2, 80}},
      {ToastPos::LEFT, ToastLength::LENGTH_SHORT, {0.2f, 0}, {kW / 2, 80}},
      {ToastPos::BOTTOM_LEFT, ToastLength::LENGTH_SHORT, {0.2f, -0.4f}, {kW / 2, 80}},
      {ToastPos::BOTTOM_RIGHT, ToastLength::LENGTH_SHORT, {-0.2f, -0.4f}, {kW / 2, 80}},
      {ToastPos::RIGHT, ToastLength::LENGTH_SHORT, {-0.2f, 0}, {kW / 2, 80}},
      {ToastPos::TOP_RIGHT, ToastLength::LENGTH_SHORT, {-0.2f, 0.4f}, {kW / 2, 80}},
      // Out of the lists: placed as BOTTOM; an unknown length keeps the canvas-wide rectangle.
      {static_cast<ToastPos>(9), ToastLength::LENGTH_SHORT, {0, -0.4f}, {kW / 2, 80}},
      {static_cast<ToastPos>(-1), static_cast<ToastLength>(0), {0, -0.4f}, {kW, kH}},
  };
  ToastWorld tw;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "pos " << static_cast<int>(c.pos) << ", length " << static_cast<int>(c.length));
    Toast* toast = Toast::MakeToast({.text = "提示", .pos = c.pos, .length = c.length});
    ASSERT_NE(toast, nullptr);
    eng::ui::RectTransform* rect = RectOf(toast);
    EXPECT_NEAR(rect->anchoredPosition().x, c.offset.x * kW, 1e-2f);
    EXPECT_NEAR(rect->anchoredPosition().y, c.offset.y * kH, 1e-2f);
    EXPECT_NEAR(rect->rect().width, c.size.x, 1e-2f);
    EXPECT_NEAR(rect->rect().height, c.size.y, 1e-2f);
    // The bar is the toast's own rectangle: drawn where the toast is, not offset again.
    EXPECT_EQ(toast->toastBg->rectTransform(), rect);
  }
}

TEST(Toast, DurationSetsHowLongItRises) {
  ToastWorld tw;
  Toast* toast = Toast::MakeToast({.text = "长", .duration = 0.5f});
  ASSERT_NE(toast, nullptr);
  const eng::Ref<eng::ui::RectTransform> rect(RectOf(toast));
  const eng::Ref<eng::GameObject> copy(toast->gameObject()->root());
  tw.Frames(16);
  EXPECT_NEAR(rect->anchoredPosition().y + 2 * kH / 5, 50, 4.0f) << "half way up after 0.25 s";
  int frames = 16;
  while (copy && frames < 200) {
    tw.Frames(1);
    ++frames;
  }
  EXPECT_NEAR(frames / 60.0, 0.8, 2.0 / 60);
}

TEST(Toast, AMissingTemplateOrComponentIsLoggedAndShowsNothing) {
  {
    ToastWorld tw(SCOPESHOT_FIXTURES "/hud");
    eng::LogCapture log;
    EXPECT_EQ(Toast::MakeToast({.text = "无"}), nullptr);
    EXPECT_TRUE(log.Contains("没有获取到 Toast 预制体", eng::LogLevel::Error)) << log.Text();
    EXPECT_EQ(tw.world.activeScene().rootCount(), 0);
  }
  {
    ToastWorld tw(SCOPESHOT_FIXTURES "/hud/bare");
    eng::LogCapture log;
    EXPECT_EQ(Toast::MakeToast({.text = "无"}), nullptr);
    EXPECT_TRUE(log.Contains("Toast 预制体上没有找到 Toast 脚本", eng::LogLevel::Error))
        << log.Text();
    tw.Frames(200);
    EXPECT_EQ(tw.world.activeScene().rootCount(), 1) << "the copy stays";
  }
}

}  // namespace
