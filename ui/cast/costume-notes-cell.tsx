// The two-line notes cells of the costume and continuity screens. A cell's
// text and saving live in its screen's NotesDrafts, so that a row drawn again
// after scrolling away shows what it showed and keeps its saving in order.

import { type ChangeEvent, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { registerFlush } from "../base/api/pending-writes";
import type { CostumeAssignment } from "../base/api/types";
import { cn } from "../base/lib/cn";
import { useStableCallback } from "../base/lib/use-latest";
import { type NotesCommitterEvents, NotesDrafts, type NotesWrite } from "./costume-notes";

/** A screen's notes cells; all of them commit when the screen goes and when the project or window closes. */
export function useNotesDrafts(events: NotesCommitterEvents): NotesDrafts {
  const onSaved = useStableCallback(() => events.onSaved());
  const onFailed = useStableCallback((error: unknown) => events.onFailed(error));
  const [drafts] = useState(() => new NotesDrafts({ onSaved, onFailed }));
  useEffect(() => registerFlush(() => drafts.commitAll()), [drafts]);
  useEffect(() => () => void drafts.commitAll(), [drafts]);
  return drafts;
}

export interface NotesCell {
  value: string;
  onChange(event: ChangeEvent<HTMLTextAreaElement>): void;
  onFocus(): void;
  onBlur(): void;
}

/**
 * One scene's cell: it commits when it loses the focus. With `follow`, a
 * change of the stored state (costume or notes) shows the stored notes again,
 * unless the cell is being edited; without, the cell keeps its own text.
 */
export function useNotesCell(
  drafts: NotesDrafts,
  sceneId: number,
  stored: string | null,
  write: NotesWrite | null,
  follow?: { seen: string },
): NotesCell {
  // The draft belongs to `drafts`, which outlives the row; render reads only its first text.
  const [draft] = useState(() => drafts.draft(sceneId, stored, follow?.seen));
  const [value, setValue] = useState(draft.text);
  const focused = useRef(false);

  useEffect(() => {
    drafts.setWrite(draft, write);
  });

  const seen = follow?.seen;
  useEffect(() => {
    if (seen === undefined) return;
    const shown = drafts.follow(draft, seen, stored, focused.current);
    if (shown !== null) setValue(shown);
  }, [drafts, draft, seen, stored]);

  return {
    value,
    onChange: (event) => {
      drafts.type(draft, event.target.value);
      setValue(event.target.value);
    },
    onFocus: () => {
      focused.current = true;
    },
    onBlur: () => {
      focused.current = false;
      void drafts.commit(draft);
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
  // The frame's padding lies outside the text area, so that its clip edge falls between two lines:
  // a third line never shows half in the padding.
  return (
    <div
      className={cn(
        "rounded-md border border-transparent px-2 py-1 transition-colors",
        "hover:border-input focus-within:border-ring focus-within:ring-3 focus-within:ring-ring/50",
        disabled && "opacity-50 hover:border-transparent",
      )}
    >
      <textarea
        rows={2}
        aria-label={label}
        title={cell.value || undefined}
        value={cell.value}
        placeholder={placeholder}
        disabled={disabled}
        onChange={cell.onChange}
        onFocus={cell.onFocus}
        onBlur={cell.onBlur}
        className="block w-full resize-none bg-transparent p-0 text-sm leading-snug break-words outline-none placeholder:text-muted-foreground disabled:cursor-not-allowed"
      />
    </div>
  );
}

export type AssignmentNotesWrite = (vars: { sceneId: number; costumeId: number; notes: string | null }) => Promise<unknown>;

interface AssignmentNotesCellProps {
  drafts: NotesDrafts;
  sceneId: number;
  assignment: CostumeAssignment | null;
  writeNotes: AssignmentNotesWrite;
}

/** The notes of a scene's costume choice; unusable while the scene has no costume. */
export function AssignmentNotesCell({ drafts, sceneId, assignment, writeNotes }: AssignmentNotesCellProps) {
  const { t } = useTranslation();
  const write: NotesWrite | null = assignment
    ? (notes) => writeNotes({ sceneId, costumeId: assignment.costume_id, notes })
    : null;
  const stored = assignment?.notes ?? null;
  const cell = useNotesCell(drafts, sceneId, stored, write, {
    seen: JSON.stringify([assignment?.costume_id ?? null, stored]),
  });
  return (
    <NotesTextArea
      cell={cell}
      label={t("costumes_notes")}
      placeholder={assignment ? t("costumes_scene_notes_placeholder") : undefined}
      disabled={!assignment}
    />
  );
}
