// Lint rules for the interface. The import boundaries keep the layers one-way:
// pages use components, stores and lib; components use stores and lib; lib uses nothing above it.
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

const noPages = { group: ["**/pages/**", "../pages", "../../pages"], message: "Only the router imports pages." };
const noStores = { group: ["**/stores/**", "../stores", "../../stores"], message: "lib/ is below the stores." };
const noComponents = { group: ["**/components/**"], message: "lib/ and stores/ are below the components." };

export default tseslint.config(
  { ignores: ["dist", "node_modules"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "warn",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
    },
  },
  {
    files: ["src/lib/**/*.{ts,tsx}"],
    rules: { "no-restricted-imports": ["error", { patterns: [noPages, noStores, noComponents] }] },
  },
  {
    files: ["src/stores/**/*.{ts,tsx}"],
    rules: { "no-restricted-imports": ["error", { patterns: [noPages, noComponents] }] },
  },
  {
    files: ["src/components/**/*.{ts,tsx}", "src/hooks/**/*.{ts,tsx}", "src/i18n/**/*.{ts,tsx}"],
    rules: { "no-restricted-imports": ["error", { patterns: [noPages] }] },
  },
);
