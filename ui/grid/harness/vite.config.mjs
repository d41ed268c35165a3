// The grid harness page: `npx vite build --config grid/harness/vite.config.mjs` from ui/ writes
// it to e2e/bench/.pages/grid, or to QUILLORY_PAGE_OUT. The interface benchmark and the grid's
// browser tests serve it; it is never part of the shipped interface.
import process from "node:process";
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
    outDir: process.env.QUILLORY_PAGE_OUT ?? here("../../../e2e/bench/.pages/grid"),
    emptyOutDir: true,
    chunkSizeWarningLimit: 2000,
    minify: process.env.QUILLORY_PAGE_MINIFY !== "0",
  },
});
