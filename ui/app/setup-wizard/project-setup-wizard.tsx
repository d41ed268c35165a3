// The set-up of a new project: start empty, or fill it in three spreadsheet
// steps (principals, extras, scenes). The project file already exists and is
// open; the wizard ends by opening the project view.

import { FileTextIcon, UploadIcon } from "lucide-react";
import { type ReactNode, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { SceneBulkTable } from "../../scenes/scene-bulk-table";
import type { AppSettings, ProjectMeta } from "../../base/api/types";
import type { AppDispatch } from "../app-state";
import { CharacterBulkTable } from "../../cast/character-bulk-table";
import { rowsSavedOnRequest } from "../close-guard";
import { nextSetupStep, type SetupEvent, type SetupStep } from "./setup-steps";

interface ProjectSetupWizardProps {
  meta: ProjectMeta;
  settings: AppSettings;
  dispatch: AppDispatch;
}

const STEP_ROWS = 20;

export function ProjectSetupWizard({ meta, settings, dispatch }: ProjectSetupWizardProps) {
  const { t } = useTranslation();
  const [step, setStep] = useState<SetupStep>("mode-select");
  // Nothing is saved before a step's button: closing asks about rows not saved yet.
  useEffect(() => rowsSavedOnRequest(), []);

  const advance = (event: SetupEvent) => {
    const next = nextSetupStep(step, event);
    // The settings and meta received with the creation: the project is the one just made.
    if (next === "finish") dispatch({ type: "OPEN_SUCCESS", settings, meta });
    else setStep(next);
  };

  return (
    <div className="h-full bg-background text-foreground" data-view="project-setup">
      {step === "mode-select" && <SetupModeSelect onChoose={advance} />}
      {step === "principals" && (
        <CharacterBulkTable
          key="principals"
          type="principals"
          title={t("setup_principals_heading")}
          subtitle={t("setup_principals_subtitle")}
          actionLabel={t("setup_continue")}
          minRows={STEP_ROWS}
          autoSave={false}
          onComplete={() => advance("saved")}
        />
      )}
      {step === "extras" && (
        <CharacterBulkTable
          key="extras"
          type="extras"
          title={t("setup_extras_heading")}
          subtitle={t("setup_extras_subtitle")}
          actionLabel={t("setup_continue")}
          minRows={STEP_ROWS}
          autoSave={false}
          onComplete={() => advance("saved")}
        />
      )}
      {step === "scenes" && (
        <SceneBulkTable
          title={t("setup_scenes_heading")}
          subtitle={<ScenesSubtitle />}
          actionLabel={t("setup_finish")}
          minRows={STEP_ROWS}
          onComplete={() => advance("saved")}
        />
      )}
    </div>
  );
}

const SHORTHAND_EXAMPLES = ["I/T", "A/N", "I+A/M"];

function ScenesSubtitle() {
  const { t } = useTranslation();
  return (
    <>
      {t("setup_scenes_subtitle")} {t("setup_scenes_shorthand_hint")}{" "}
      {SHORTHAND_EXAMPLES.map((example, i) => (
        <span key={example}>
          {i > 0 && ", "}
          <code className="font-mono">{example}</code>
        </span>
      ))}
      .
    </>
  );
}

function SetupModeSelect({ onChoose }: { onChoose(event: SetupEvent): void }) {
  const { t } = useTranslation();
  return (
    <div className="flex min-h-full items-center justify-center p-8">
      <div className="w-full max-w-2xl">
        <div className="mb-8 text-center">
          <h1 className="font-heading text-3xl font-bold tracking-tight">{t("setup_heading")}</h1>
          <p className="mt-2 text-muted-foreground">{t("setup_subtitle")}</p>
        </div>
        <div className="grid gap-4 sm:grid-cols-2">
          <ModeCard
            icon={<FileTextIcon />}
            title={t("setup_empty_title")}
            description={t("setup_empty_desc")}
            onClick={() => onChoose("empty")}
          />
          <ModeCard
            icon={<UploadIcon />}
            title={t("setup_import_title")}
            description={t("setup_import_desc")}
            onClick={() => onChoose("import")}
          />
        </div>
      </div>
    </div>
  );
}

function ModeCard({
  icon,
  title,
  description,
  onClick,
}: {
  icon: ReactNode;
  title: string;
  description: string;
  onClick(): void;
}) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="group flex flex-col items-start gap-3 rounded-xl border bg-surface p-6 text-left shadow-xs transition-all outline-none hover:-translate-y-0.5 hover:border-accent-subtle-border hover:bg-accent-subtle hover:shadow-md focus-visible:ring-3 focus-visible:ring-ring/50"
    >
      <span className="flex size-11 items-center justify-center rounded-lg bg-muted text-foreground transition-colors group-hover:bg-background [&_svg]:size-5">
        {icon}
      </span>
      <span className="text-base font-semibold">{title}</span>
      <span className="text-sm text-muted-foreground">{description}</span>
    </button>
  );
}
