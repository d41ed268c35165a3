import { useQueryClient } from "@tanstack/react-query";
import { useMemo, useState } from "react";
import { forgetListLeftovers } from "../../grid/list-saves";
import { closeProject, getAppSettings } from "../../base/api/commands";
import type { AppSettings, ProjectMeta } from "../../base/api/types";
import type { AppDispatch } from "../app-state";
import { closeGuardCalls } from "../close-guard";
import { closeOpenProject } from "../lifecycle";
import { mutationsInFlight } from "../../base/api/pending-writes";
import type { ActiveView } from "../../base/api/active-view";
import { type OpenProject, OpenProjectProvider } from "../../base/api/open-project";
import { Sidebar } from "./sidebar";
import { ViewRouter } from "./view-router";

interface ProjectViewProps {
  meta: ProjectMeta;
  settings: AppSettings;
  dispatch: AppDispatch;
}

export function ProjectView({ meta, settings, dispatch }: ProjectViewProps) {
  const queryClient = useQueryClient();
  const [activeView, setActiveView] = useState<ActiveView>({ view: "scenes" });
  const project = useMemo<OpenProject>(
    () => ({ meta, path: settings.last_opened_path, settings, activeView, setActiveView }),
    [meta, settings, activeView],
  );

  const onClose = () =>
    void closeOpenProject(
      {
        ...closeGuardCalls(mutationsInFlight(queryClient)),
        closeProject,
        clearCache: () => {
          queryClient.clear();
          forgetListLeftovers();
        },
        getAppSettings,
      },
      dispatch,
    );

  return (
    <OpenProjectProvider value={project}>
      {/* In print the height limit and the scrolling go, so that a layout in the
          main area flows over as many pages as it needs. */}
      <div className="flex h-full bg-background text-foreground print:block print:h-auto">
        <Sidebar onClose={onClose} />
        <main className="min-w-0 flex-1 overflow-auto print:overflow-visible">
          <ViewRouter activeView={activeView} dispatch={dispatch} />
        </main>
      </div>
    </OpenProjectProvider>
  );
}
