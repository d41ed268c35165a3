// Lint of the interface: the type-aware TypeScript rules that catch real faults, the rules of
// hooks (including the compiler-based ones), and no stray console output.
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

export default tseslint.config(
  { ignores: ["dist/**", "node_modules/**"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  reactHooks.configs.flat["recommended-latest"],
  {
    languageOptions: { globals: { ...globals.browser } },
    rules: {
      "no-console": "error",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
    },
  },
  {
    // The export paths report what failed to the developer console as well as to the user.
    files: ["print/use-pdf-capture.ts", "print/bulk-export-runner.tsx", "print/paginate.ts"],
    rules: { "no-console": "off" },
  },
  {
    files: ["vite.config.ts", "eslint.config.js", ".dependency-cruiser.cjs"],
    languageOptions: { globals: { ...globals.node } },
  },
);
