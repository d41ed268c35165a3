// The benchmark's own page: `npx vite build --config grid/bench/vite.config.mjs`
// from ui/ writes it to e2e/bench/.pages/grid, where the benchmark serves it.
import { fileURLToPath } from "node:url";
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vite";

const here = (path) => fileURLToPath(new URL(path, import.meta.url));

export default defineConfig({
  root: here("."),
  base: "./",
  plugins: [react(), tailwindcss()],
  build: {
    outDir: here("../../../e2e/bench/.pages/grid"),
    emptyOutDir: true,
    chunkSizeWarningLimit: 2000,
    minify: process.env.BENCH_MINIFY !== "0",
  },
});
