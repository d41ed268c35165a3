// The two-line notes cells of the costume and continuity screens. A cell keeps
// its own text while it is edited and commits it through a NotesCommitter.

import { type ChangeEvent, useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { registerFlush } from "../shell/app/pending-writes";
import type { CostumeAssignment } from "../shell/api/types";
import { cn } from "../shell/lib/cn";
import { NotesCommitter, type NotesCommitterEvents, type NotesWrite } from "./costume-notes";

export interface NotesCell {
  value: string;
  onChange(event: ChangeEvent<HTMLTextAreaElement>): void;
  onFocus(): void;
  onBlur(): void;
  /** Shows the stored notes again, unless the cell is being edited. */
  takeStored(stored: string | null): void;
}

/**
 * A cell's text and its commits: on blur, when the cell goes away, and when
 * the project or window closes while a text is still in the cell.
 */
export function useNotesCell(stored: string | null, write: NotesWrite | null, events: NotesCommitterEvents): NotesCell {
  const [value, setValue] = useState(stored ?? "");
  const text = useRef(value);
  const focused = useRef(false);
  const latest = useRef({ write, events });
  latest.current = { write, events };
  const [committer] = useState(
    () =>
      new NotesCommitter(stored, {
        onSaved: () => latest.current.events.onSaved(),
        onFailed: (error) => latest.current.events.onFailed(error),
      }),
  );
  const commit = useCallback(() => committer.commit(text.current, latest.current.write), [committer]);

  useEffect(() => registerFlush(commit), [commit]);
  useEffect(() => () => void commit(), [commit]);

  return {
    value,
    onChange: (event) => {
      text.current = event.target.value;
      setValue(event.target.value);
    },
    onFocus: () => {
      focused.current = true;
    },
    onBlur: () => {
      focused.current = false;
      void commit();
    },
    takeStored: (next) => {
      if (focused.current) return;
      text.current = next ?? "";
      setValue(next ?? "");
      committer.reset(next);
    },
  };
}

interface NotesTextAreaProps {
  cell: NotesCell;
  placeholder?: string;
  disabled?: boolean;
  label: string;
}

export function NotesTextArea({ cell, placeholder, disabled, label }: NotesTextAreaProps) {
  return (
    <textarea
      rows={2}
      aria-label={label}
      value={cell.value}
      placeholder={placeholder}
      disabled={disabled}
      onChange={cell.onChange}
      onFocus={cell.onFocus}
      onBlur={cell.onBlur}
      className={cn(
        "w-full resize-none rounded-md border border-transparent bg-transparent px-2 py-1 text-sm leading-snug transition-colors outline-none placeholder:text-muted-foreground",
        "hover:border-input focus-visible:border-ring focus-visible:ring-3 focus-visible:ring-ring/50",
        "disabled:cursor-not-allowed disabled:opacity-50 disabled:hover:border-transparent",
      )}
    />
  );
}

interface AssignmentNotesCellProps {
  assignment: CostumeAssignment | null;
  writeNotes: (vars: { sceneId: number; costumeId: number; notes: string | null }) => Promise<unknown>;
  events: NotesCommitterEvents;
}

/** The notes of a scene's costume choice; unusable while the scene has no costume. */
export function AssignmentNotesCell({ assignment, writeNotes, events }: AssignmentNotesCellProps) {
  const { t } = useTranslation();
  const write: NotesWrite | null = assignment
    ? (notes) => writeNotes({ sceneId: assignment.scene_id, costumeId: assignment.costume_id, notes })
    : null;
  const cell = useNotesCell(assignment?.notes ?? null, write, events);
  const { takeStored } = cell;
  const costumeId = assignment?.costume_id ?? null;
  const storedNotes = assignment?.notes ?? null;
  // A change of costume or of the stored notes shows the stored notes, unless the cell is being edited.
  const seen = useRef({ costumeId, storedNotes });
  useEffect(() => {
    if (seen.current.costumeId === costumeId && seen.current.storedNotes === storedNotes) return;
    seen.current = { costumeId, storedNotes };
    takeStored(storedNotes);
  }, [costumeId, storedNotes, takeStored]);

  return (
    <NotesTextArea
      cell={cell}
      label={t("costumes_notes")}
      placeholder={assignment ? t("costumes_scene_notes_placeholder") : undefined}
      disabled={!assignment}
    />
  );
}
