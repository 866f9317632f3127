#pragma once
// A component with a panel: a window at a fixed place with one button, for the panel tests.
// `on` is its wantsGUI answer: off, it stays a panel hook that asks for nothing.

#include <imgui.h>

#include "engine/core/object.h"
#include "engine/core/reflect.h"

class ButtonPanel : public eng::Component {
  ENGINE_COMPONENT(ButtonPanel, eng::Component)

 public:
  bool wantsGUI() const override { return on; }
  void OnGUI() override {
    ++frames;
    ImGui::SetNextWindowPos(ImVec2(8, 8));
    ImGui::SetNextWindowSize(ImVec2(140, 70));
    ImGui::Begin("面板", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
    if (ImGui::Button("开火")) ++clicks;
    buttonMin = ImGui::GetItemRectMin();
    buttonMax = ImGui::GetItemRectMax();
    ImGui::End();
  }
  bool on = true;
  int frames = 0;
  int clicks = 0;
  ImVec2 buttonMin, buttonMax;
};
