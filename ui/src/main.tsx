import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
// The client first: it takes the serve token out of the address before the router reads it.
import "./lib/client";
import "./i18n";
import "./index.css";
import App from "./App";
import { applyTheme, useThemeStore } from "./stores/theme";

// Before the first paint, so a light theme does not flash dark.
applyTheme(useThemeStore.getState().theme);

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
