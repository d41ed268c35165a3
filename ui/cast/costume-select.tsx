// The choice of the costume a character wears in one scene, shared by the
// costume screens and the continuity screen. It always shows the stored
// assignment: a choice is sent, and the select follows once the assignments
// have been read again (or stays where it was when the write failed).

import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { Costume, CostumeAssignment } from "../base/api/types";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../base/kit/select";
import { cn } from "../base/lib/cn";

/** The select value that means "no costume". */
export const NO_COSTUME_VALUE = "__none__";

export type CostumeWrite = (vars: { sceneId: number; costumeId: number }) => void;

export type CostumeChoice = { action: "set"; costumeId: number } | { action: "remove"; costumeId: number } | null;

/** What choosing `value` asks of the backend, given the scene's assignment: nothing when it changes nothing. */
export function costumeChoice(value: string, assignment: Pick<CostumeAssignment, "costume_id"> | null): CostumeChoice {
  if (value === NO_COSTUME_VALUE) return assignment ? { action: "remove", costumeId: assignment.costume_id } : null;
  const costumeId = Number(value);
  if (!Number.isInteger(costumeId) || assignment?.costume_id === costumeId) return null;
  return { action: "set", costumeId };
}

interface CostumeSelectProps {
  sceneId: number;
  costumes: readonly Costume[];
  assignment: CostumeAssignment | null;
  onSet: CostumeWrite;
  onRemove: CostumeWrite;
  className?: string;
}

/**
 * Long continuities show hundreds of these, so the list of a select is built
 * only while it is open; closed, the trigger shows the stored costume's name.
 */
export function CostumeSelect({ sceneId, costumes, assignment, onSet, onRemove, className }: CostumeSelectProps) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const label = assignment ? (costumes.find((c) => c.id === assignment.costume_id)?.name ?? "") : t("costumes_scene_none");
  const choose = (value: string) => {
    const choice = costumeChoice(value, assignment);
    if (choice?.action === "set") onSet({ sceneId, costumeId: choice.costumeId });
    if (choice?.action === "remove") onRemove({ sceneId, costumeId: choice.costumeId });
  };
  return (
    <Select
      value={assignment ? String(assignment.costume_id) : NO_COSTUME_VALUE}
      onValueChange={choose}
      open={open}
      onOpenChange={setOpen}
      disabled={costumes.length === 0}
    >
      {/* A name longer than the cell ends in an ellipsis; the tooltip holds all of it. */}
      <SelectTrigger size="sm" aria-label={t("continuity_col_costume")} title={label} className={cn("w-full min-w-0", className)}>
        <SelectValue className="min-w-0">
          <span className="truncate">{label}</span>
        </SelectValue>
      </SelectTrigger>
      {open && (
        <SelectContent>
          <SelectItem value={NO_COSTUME_VALUE}>{t("costumes_scene_none")}</SelectItem>
          {costumes.map((costume) => (
            <SelectItem key={costume.id} value={String(costume.id)}>
              {costume.name}
            </SelectItem>
          ))}
        </SelectContent>
      )}
    </Select>
  );
}
