import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

// The native build packs dist/ into the executable and serves it under a
// strict content-security policy: the output must hold no inline script and
// nothing that needs eval.
export default defineConfig({
  plugins: [react(), tailwindcss()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    // The whole front end loads from memory inside the executable; one larger
    // entry module costs nothing there.
    chunkSizeWarningLimit: 1024,
  },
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
