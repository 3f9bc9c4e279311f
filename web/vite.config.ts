import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";

// The PDF renderer fetches these by name at run time, under one fixed folder
// (/pdfjs/) beside /assets/: its standard fonts, the WebAssembly decoders of scanned
// pictures (JPEG 2000, JBIG2, fax-coded) and of colour profiles, and its
// default colour profile. They are copied from the installed package so that they always
// match the renderer's version. The decoders' JavaScript stand-in is left
// out: the webview runs WebAssembly, and it would only add a script to the
// policy.
const pdfRendererFolders = ["standard_fonts", "wasm", "iccs"];

function pdfRendererFiles(): Plugin {
  const root = fileURLToPath(new URL("node_modules/pdfjs-dist/", import.meta.url));
  return {
    name: "pdf-renderer-files",
    apply: "build",
    generateBundle() {
      for (const folder of pdfRendererFolders) {
        for (const name of readdirSync(join(root, folder))) {
          if (name.endsWith(".js")) continue;
          this.emitFile({
            type: "asset",
            fileName: `pdfjs/${folder}/${name}`,
            source: readFileSync(join(root, folder, name)),
          });
        }
      }
    },
  };
}

// The native build packs dist/ into the executable and serves it under a
// strict content-security policy: the output must hold no inline script and
// nothing that needs eval.
export default defineConfig({
  plugins: [react(), tailwindcss(), pdfRendererFiles()],
  // The renderer's worker is a module (pdf-worker.ts imports the package's).
  worker: { format: "es" },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    // The whole front end loads from memory inside the executable; one larger
    // entry module costs nothing there.
    chunkSizeWarningLimit: 1024,
  },
  // A test reads the native side's list of activity kinds, beside web/.
  server: { fs: { allow: [".", "../src/settings"] } },
  test: {
    environment: "jsdom",
    setupFiles: ["src/test/setup.ts"],
    include: ["src/**/*.test.{ts,tsx}", "tests/**/*.test.ts"],
    css: false,
    testTimeout: 30_000,
    pool: "threads",
    reporters: ["default"],
  },
});
