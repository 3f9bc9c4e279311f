/*
 * Runs is_software_rasteriser over renderer strings as OpenGL drivers report them and checks which
 * ones count as drawing on the CPU.
 */
#include "shell/gl_renderer.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace pelr::shell {
namespace {

TEST(GlRenderer, OnlySoftwareRasterisersAreSoftware) {
  struct Case {
    std::string_view renderer;
    bool software;
  };
  for (const auto& c : std::vector<Case>{
           {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
           {"softpipe", true},
           {"Mesa DRI swrast", true},
           {"Software Rasterizer", true},
           {"D3D12 (Microsoft Basic Render Driver)", true},
           {"Google SwiftShader", true},
           {"LLVMPIPE (LLVM 17.0.0, 128 bits)", true},
           // GPU drivers, some of them built with LLVM.
           {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
           {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
           {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
           {"virgl (Intel(R) Iris(R) Xe Graphics)", false},
           {"SVGA3D; build: RELEASE;  LLVM;", false},
           {"", false},
       }) {
    // The word LLVM alone must not decide: "llvmpipe (LLVM 15.0.6, 256 bits)" is software, while
    // the Radeon string with the same "LLVM 15.0.6" is not. Letter case makes no difference, and
    // an empty string counts as hardware.
    EXPECT_EQ(is_software_rasteriser(c.renderer), c.software) << c.renderer;
  }
}

}  // namespace
}  // namespace pelr::shell
