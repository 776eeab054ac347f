import { HashRouter, Navigate, Route, Routes } from "react-router-dom";
import { Shell } from "./components/shell/Shell";
import AnalyzerPage from "./pages/analyzer/AnalyzerPage";
import BindsPage from "./pages/binds/BindsPage";
import ConstructorPage from "./pages/constructor/ConstructorPage";
import DashboardPage from "./pages/dashboard/DashboardPage";
import HardwarePage from "./pages/hardware/HardwarePage";
import OptimizerPage from "./pages/optimizer/OptimizerPage";
import ProsPage from "./pages/pros/ProsPage";
import SettingsPage from "./pages/settings/SettingsPage";

// Hash routing: the page is served both from the desktop's custom scheme and from loopback
// HTTP, and neither server knows the interface's routes.
export default function App() {
  return (
    <HashRouter>
      <Routes>
        <Route element={<Shell />}>
          <Route index element={<DashboardPage />} />
          <Route path="constructor" element={<ConstructorPage />} />
          <Route path="binds" element={<BindsPage />} />
          <Route path="pros" element={<ProsPage />} />
          <Route path="analyzer" element={<AnalyzerPage />} />
          <Route path="hardware" element={<HardwarePage />} />
          <Route path="optimizer" element={<OptimizerPage />} />
          <Route path="settings" element={<SettingsPage />} />
          <Route path="*" element={<Navigate to="/" replace />} />
        </Route>
      </Routes>
    </HashRouter>
  );
}
