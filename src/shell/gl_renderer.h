#pragma once

// Whether the page should be drawn through GL. The engine composites the page
// with GL by default. On a machine whose GL is a software rasteriser (no GPU
// driver: a virtual machine, a remote desktop, a bare X server), every GL
// texture and its rasterising live in the page's own process: a long PDF
// scrolled through then holds about twice the memory it holds when the engine
// draws the page on the processor without GL, and scrolls no faster.
//
//   probe_gl_renderer         the renderer name of the display's GL, read from
//                             a throw-away context of a hidden window; none
//                             when the display offers no GL context. Main
//                             thread only, after gtk_init.
//   is_software_rasteriser    whether a renderer name is one of the software
//                             rasterisers (llvmpipe, softpipe, swrast, the
//                             Windows basic render driver under WSL,
//                             SwiftShader). A GPU driver built with LLVM
//                             ("AMD Radeon ... LLVM 15") is not one.

#include <optional>
#include <string>
#include <string_view>

namespace pelr::shell {

std::optional<std::string> probe_gl_renderer();

bool is_software_rasteriser(std::string_view renderer);

}  // namespace pelr::shell
