// The root: holds the application state, runs the start-up sequence once, keeps
// the zoom shortcuts alive in every phase and shows the screen of the phase.

import { useEffect, useReducer, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { ProjectSetupWizard } from "./setup-wizard/project-setup-wizard";
import { clearLastOpened, getAppSettings, openProject } from "../base/api/commands";
import { appReducer, initialAppState } from "./app-state";
import { errorMessage } from "../base/api/errors";
import { runStartup } from "./lifecycle";
import { Dashboard } from "./dashboard/dashboard";
import { ProjectView } from "./project/project-view";
import { ErrorLine } from "../base/kit/form";
import { applyWebViewZoom, useZoomShortcuts } from "../base/zoom/use-zoom-shortcuts";

export function App() {
  const [state, dispatch] = useReducer(appReducer, initialAppState);
  const [startupError, setStartupError] = useState<unknown>(undefined);
  useZoomShortcuts();

  // Strict mode runs effects twice in development; the sequence must run once.
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    runStartup({ getAppSettings, openProject, clearLastOpened, applyZoom: applyWebViewZoom }, dispatch).catch(
      (error: unknown) => setStartupError(error ?? "unknown error"),
    );
  }, []);

  switch (state.phase) {
    case "loading":
      return startupError === undefined ? <LoadingScreen /> : <StartupErrorScreen error={startupError} />;
    case "dashboard":
      return <Dashboard settings={state.settings} dispatch={dispatch} />;
    case "project-setup":
      return <ProjectSetupWizard meta={state.meta} settings={state.settings} dispatch={dispatch} />;
    case "project":
      return <ProjectView meta={state.meta} settings={state.settings} dispatch={dispatch} />;
  }
}

export function LoadingScreen() {
  const { t } = useTranslation();
  return (
    <div
      className="flex min-h-full items-center justify-center bg-background text-foreground"
      data-testid="loading-screen"
    >
      <p className="text-sm text-muted-foreground">{t("loading")}</p>
    </div>
  );
}

/** The settings file could not be read: its error, instead of a window that stays on "Loading…". */
function StartupErrorScreen({ error }: { error: unknown }) {
  const { t } = useTranslation();
  return (
    <div className="flex min-h-full items-center justify-center bg-background p-8 text-foreground">
      <ErrorLine className="max-w-xl text-center">
        {t("startup_settings_failed", { error: errorMessage(error) })}
      </ErrorLine>
    </div>
  );
}
