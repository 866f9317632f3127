#pragma once
/// For the GL test programs: the GL flavour a run asks for, and the check that a renderer draws
/// with it. ctest runs each GL test program twice, as it is (GL 3.3 core) and with the
/// environment variable SCOPESHOT_GL_API=gles3 (OpenGL ES 3).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/render/render.h"

namespace testsupport {

/// The flavour named by SCOPESHOT_GL_API ("gl33" or "gles3"); GL 3.3 core when it is unset.
inline eng::GlApi TestGlApi() {
  eng::GlApi api = eng::GlApi::Gl33Core;
  if (const char* name = std::getenv("SCOPESHOT_GL_API"); name && !eng::ParseGlApi(name, api))
    ADD_FAILURE() << "SCOPESHOT_GL_API=" << name << " names no GL flavour";
  return api;
}

/// A real window of `width` x `height` pixels that does not wait for the display, with the run's
/// GL flavour.
inline eng::RendererOptions GlWindowOptions(int width, int height, eng::GlApi api = TestGlApi()) {
  eng::RendererOptions o;
  o.headless = false;
  o.width = width;
  o.height = height;
  o.vsync = false;
  o.api = api;
  return o;
}

/// Success when `renderer` draws through a GL context of the flavour `api`: a run that asked for
/// GLES must not pass on a desktop context, nor on the software drawing.
inline ::testing::AssertionResult DrawsWithGl(const eng::Renderer& renderer,
                                              eng::GlApi api = TestGlApi()) {
  if (renderer.headless())
    return ::testing::AssertionFailure() << "no GL context: " << renderer.description();
  if (renderer.gles() != (api == eng::GlApi::Gles3))
    return ::testing::AssertionFailure()
           << "asked for " << eng::GlApiName(api) << ", got " << renderer.description();
  return ::testing::AssertionSuccess() << renderer.description();
}

/// For tests that run on both flavours in one program:
///   INSTANTIATE_TEST_SUITE_P(, Suite, testsupport::kBothGlApis, testsupport::GlApiParamName);
inline const auto kBothGlApis = ::testing::Values(eng::GlApi::Gl33Core, eng::GlApi::Gles3);
inline std::string GlApiParamName(const ::testing::TestParamInfo<eng::GlApi>& info) {
  return eng::GlApiName(info.param);
}

}  // namespace testsupport
