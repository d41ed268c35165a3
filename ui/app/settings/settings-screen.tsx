// The settings view: the open project's name, the appearance of the whole
// interface, and the per-project table and print options. Every choice is
// written the moment it is clicked; there is no save button.

import { type ReactNode, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import {
  useContinuityPrintMode,
  useCostumeSheetPrintMode,
  useSceneTableSettings,
} from "../../base/api/project-settings-hooks";
import type { PrintMode } from "../../base/api/types";
import type { AppDispatch } from "../app-state";
import { useRenameProject } from "../use-rename-project";
import { LANGUAGE_OPTIONS } from "../language-toggle";
import { setLanguage } from "../../base/i18n";
import { Button } from "../../base/kit/button";
import { ChoiceGroup } from "../../base/kit/choice-group";
import { ErrorLine, Form, FormField } from "../../base/kit/form";
import { Input } from "../../base/kit/input";
import { useOpenProject } from "../../base/api/open-project";
import { type Theme, useTheme } from "../theme";
import { visibleHideableColumns } from "../../scenes/scene-table-columns";
import { ZoomControls } from "./zoom-controls";

const THEMES: Theme[] = ["light", "dark", "system"];
const PRINT_MODES: PrintMode[] = ["notes", "costume", "both"];

export function SettingsScreen({ dispatch }: { dispatch: AppDispatch }) {
  const { t } = useTranslation();
  return (
    <div className="mx-auto max-w-5xl px-8 py-8">
      <h1 className="font-heading text-2xl font-semibold tracking-tight">{t("settings_heading")}</h1>
      <div className="mt-6 gap-5 lg:columns-2">
        <Section title={t("settings_project")}>
          <ProjectRename dispatch={dispatch} />
        </Section>
        <Section title={t("settings_appearance")}>
          <Appearance />
        </Section>
        <Section title={t("settings_scenes_table")}>
          <ScenesTable />
        </Section>
        <Section title={t("settings_continuity")}>
          <PrintContent />
        </Section>
      </div>
    </div>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  const id = useId();
  return (
    <section aria-labelledby={id} className="mb-5 break-inside-avoid rounded-xl border bg-surface p-5">
      <h2 id={id} className="mb-4 text-xs font-medium tracking-wider text-muted-foreground uppercase">
        {title}
      </h2>
      <div className="grid gap-5">{children}</div>
    </section>
  );
}

// The control inside names itself with the same text, so the legend is plain text.
function Field({ legend, children }: { legend: string; children: ReactNode }) {
  return (
    <div className="grid justify-items-start gap-2">
      <span className="text-sm font-medium">{legend}</span>
      {children}
    </div>
  );
}

function ProjectRename({ dispatch }: { dispatch: AppDispatch }) {
  const { t } = useTranslation();
  const { meta, path: projectPath } = useOpenProject();
  const inputId = useId();
  const [text, setText] = useState(meta.title);
  const { rename, renaming, error: renameError, clearError } = useRenameProject((renamed, settings) =>
    dispatch({ type: "PROJECT_RENAMED", settings, meta: renamed }),
  );
  const trimmed = text.trim();
  const canRename = !renaming && trimmed !== "" && projectPath !== null && trimmed !== meta.title.trim();

  const submit = async () => {
    if (!canRename || projectPath === null) return;
    await rename(projectPath, trimmed);
  };

  // Escape gives up the name being typed, as in every form: the saved title comes back.
  const cancel = () => {
    setText(meta.title);
    clearError();
  };

  return (
    <Form className="grid gap-2" onSubmit={() => void submit()} onCancel={cancel}>
      <FormField label={t("settings_project_name")} htmlFor={inputId}>
        <div className="flex gap-2">
          <Input
            id={inputId}
            value={text}
            disabled={renaming}
            aria-invalid={renameError ? true : undefined}
            onChange={(event) => {
              setText(event.target.value);
              clearError();
            }}
          />
          <Button type="submit" variant="outline" disabled={!canRename}>
            {t("settings_rename_save")}
          </Button>
        </div>
      </FormField>
      {renameError && <ErrorLine>{renameError}</ErrorLine>}
    </Form>
  );
}

function Appearance() {
  const { t, i18n } = useTranslation();
  const { theme, setTheme } = useTheme();
  return (
    <>
      <Field legend={t("settings_theme")}>
        <ChoiceGroup
          label={t("settings_theme")}
          choices={THEMES.map((value) => ({ value, label: t(`settings_theme_${value}`) }))}
          value={theme}
          onChange={setTheme}
        />
      </Field>
      <Field legend={t("settings_language")}>
        <ChoiceGroup
          label={t("settings_language")}
          choices={LANGUAGE_OPTIONS.map(({ code, name }) => ({ value: code, label: name }))}
          value={LANGUAGE_OPTIONS.find(({ code }) => code === i18n.language)?.code}
          onChange={(code) => void setLanguage(code)}
        />
      </Field>
      <Field legend={t("settings_zoom_label")}>
        <ZoomControls />
      </Field>
    </>
  );
}

function ScenesTable() {
  const { t } = useTranslation();
  const { splitChars, toggleSplit, isHidden, toggleColumn } = useSceneTableSettings();
  return (
    <>
      <label className="flex items-start gap-2.5 text-sm">
        <input type="checkbox" className="mt-0.5 size-4 accent-primary" checked={splitChars} onChange={toggleSplit} />
        {t("settings_split_character_columns")}
      </label>
      <div className="grid gap-2">
        <span className="text-sm text-muted-foreground">{t("settings_hide_columns_label")}</span>
        {visibleHideableColumns(splitChars).map(({ column }) => (
          <label key={column.name} className="flex items-center gap-2.5 text-sm">
            <input
              type="checkbox"
              className="size-4 accent-primary"
              checked={!isHidden(column.name)}
              onChange={() => toggleColumn(column.name)}
            />
            {t(column.tKey)}
          </label>
        ))}
      </div>
    </>
  );
}

function PrintContent() {
  const { t } = useTranslation();
  const continuity = useContinuityPrintMode();
  const costumeSheet = useCostumeSheetPrintMode();
  const choices = PRINT_MODES.map((value) => ({ value, label: t(`print_mode_${value}`) }));
  return (
    <>
      <Field legend={t("settings_continuity_print_mode")}>
        <ChoiceGroup
          label={t("settings_continuity_print_mode")}
          choices={choices}
          value={continuity.mode}
          disabled={!continuity.ready}
          onChange={continuity.setMode}
        />
      </Field>
      <Field legend={t("settings_costume_print_mode")}>
        <ChoiceGroup
          label={t("settings_costume_print_mode")}
          choices={choices}
          value={costumeSheet.mode}
          disabled={!costumeSheet.ready}
          onChange={costumeSheet.setMode}
        />
      </Field>
    </>
  );
}
