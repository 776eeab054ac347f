import { lazy, Suspense, useSyncExternalStore } from "react";
import { HashRouter, Navigate, Route, Routes } from "react-router-dom";
import { ReopenScreen } from "./components/shell/ReopenScreen";
import { Shell } from "./components/shell/Shell";
import { access } from "./lib/client";

// Each page is its own chunk, loaded on its first visit.
const DashboardPage = lazy(() => import("./pages/dashboard/DashboardPage"));
const ConstructorPage = lazy(() => import("./pages/constructor/ConstructorPage"));
const BindsPage = lazy(() => import("./pages/binds/BindsPage"));
const ProsPage = lazy(() => import("./pages/pros/ProsPage"));
const AnalyzerPage = lazy(() => import("./pages/analyzer/AnalyzerPage"));
const HardwarePage = lazy(() => import("./pages/hardware/HardwarePage"));
const OptimizerPage = lazy(() => import("./pages/optimizer/OptimizerPage"));
const SettingsPage = lazy(() => import("./pages/settings/SettingsPage"));

const page = (element: JSX.Element) => <Suspense fallback={null}>{element}</Suspense>;

// Hash routing: the page is served both from the desktop's custom scheme and from loopback
// HTTP, and neither server knows the interface's routes.
export default function App() {
  // Without access nothing of the shell mounts, so no page starts a command.
  const lost = useSyncExternalStore(access.subscribe, access.isLost);
  if (lost) return <ReopenScreen />;
  return (
    <HashRouter>
      <Routes>
        <Route element={<Shell />}>
          <Route index element={page(<DashboardPage />)} />
          <Route path="constructor" element={page(<ConstructorPage />)} />
          <Route path="binds" element={page(<BindsPage />)} />
          <Route path="pros" element={page(<ProsPage />)} />
          <Route path="analyzer" element={page(<AnalyzerPage />)} />
          <Route path="hardware" element={page(<HardwarePage />)} />
          <Route path="optimizer" element={page(<OptimizerPage />)} />
          <Route path="settings" element={page(<SettingsPage />)} />
          <Route path="*" element={<Navigate to="/" replace />} />
        </Route>
      </Routes>
    </HashRouter>
  );
}
