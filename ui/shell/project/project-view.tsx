import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { closeProject, getAppSettings } from "../api/commands";
import type { ProjectMeta } from "../api/types";
import type { AppDispatch } from "../app/app-state";
import { closeOpenProject } from "../app/lifecycle";
import type { ActiveView } from "./active-view";
import { Sidebar } from "./sidebar";
import { ViewRouter } from "./view-router";

interface ProjectViewProps {
  meta: ProjectMeta;
  projectPath: string | null;
  dispatch: AppDispatch;
}

export function ProjectView({ meta, projectPath, dispatch }: ProjectViewProps) {
  const queryClient = useQueryClient();
  const [activeView, setActiveView] = useState<ActiveView>({ view: "scenes" });

  const onClose = () =>
    void closeOpenProject({ closeProject, clearCache: () => queryClient.clear(), getAppSettings }, dispatch);

  return (
    // In print the height limit and the scrolling go, so that a layout in the
    // main area flows over as many pages as it needs.
    <div className="flex h-full bg-background text-foreground print:block print:h-auto">
      <Sidebar projectTitle={meta.title} activeView={activeView} setActiveView={setActiveView} onClose={onClose} />
      <main className="min-w-0 flex-1 overflow-auto print:overflow-visible">
        <ViewRouter
          activeView={activeView}
          setActiveView={setActiveView}
          projectTitle={meta.title}
          meta={meta}
          projectPath={projectPath}
          dispatch={dispatch}
        />
      </main>
    </div>
  );
}
