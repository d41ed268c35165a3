// One scene of a character's continuity: the scene, its synopsis, the other
// characters, the costume worn and the actor notes, the last two edited in place.

import { memo } from "react";
import { useTranslation } from "react-i18next";
import type { Costume, CostumeAssignment, SceneWithCoCharacters } from "../base/api/types";
import { Badge } from "../base/kit/badge";
import { cn } from "../base/lib/cn";
import type { DetailsById, LocationsById } from "../print/page-model";
import type { NotesDrafts } from "./costume-notes";
import { NotesTextArea, useNotesCell } from "./costume-notes-cell";
import { SceneEnumBadges } from "./costume-scene-assignments";
import { CostumeSelect, type CostumeWrite } from "./costume-select";

/** The widths of the continuity screen's five columns, header and rows alike. */
export const CONTINUITY_GRID_COLUMNS = "16% 28% 20% 18% 18%";

export type ActorNotesWrite = (vars: { sceneId: number; actorNotes: string | null }) => Promise<unknown>;

/** The location and the location detail that the scene names and that are known, joined by " / ". */
export function screenLocationText(
  scene: SceneWithCoCharacters["scene"],
  locationsById: LocationsById,
  detailsById: DetailsById,
): string {
  const location = scene.location_id !== null ? locationsById.get(scene.location_id) : undefined;
  const detail = scene.location_detail_id !== null ? detailsById.get(scene.location_detail_id) : undefined;
  return [location?.name, detail?.name].filter((name) => name !== undefined).join(" / ");
}

interface ContinuitySceneRowProps {
  entry: SceneWithCoCharacters;
  characterId: number;
  locationsById: LocationsById;
  detailsById: DetailsById;
  costumes: readonly Costume[];
  assignment: CostumeAssignment | null;
  onSet: CostumeWrite;
  onRemove: CostumeWrite;
  writeNotes: ActorNotesWrite;
  drafts: NotesDrafts;
}

export const ContinuitySceneRow = memo(function ContinuitySceneRow({
  entry,
  characterId,
  locationsById,
  detailsById,
  costumes,
  assignment,
  onSet,
  onRemove,
  writeNotes,
  drafts,
}: ContinuitySceneRowProps) {
  const { scene } = entry;
  const where = screenLocationText(scene, locationsById, detailsById);
  const principals = entry.co_principals.filter((c) => c.id !== characterId);
  const others = entry.co_extras.filter((c) => c.id !== characterId);
  return (
    <div
      data-testid="scene-row"
      data-scene-id={scene.id}
      className="grid items-start border-b px-1 py-2 text-sm"
      style={{ gridTemplateColumns: CONTINUITY_GRID_COLUMNS }}
    >
      <div className="min-w-0 px-2">
        <div className="flex flex-wrap items-center gap-1.5">
          <span className="font-mono font-semibold" data-testid="scene-number">
            {scene.scene_number}
          </span>
          <SceneEnumBadges scene={scene} />
        </div>
        {scene.title && (
          <div className="mt-0.5 truncate text-xs" title={scene.title}>
            {scene.title}
          </div>
        )}
        {where !== "" && (
          <div className="mt-0.5 truncate text-xs text-muted-foreground" title={where}>
            {where}
          </div>
        )}
      </div>
      <div className="line-clamp-3 min-w-0 px-2 break-words text-muted-foreground" title={scene.synopsis ?? undefined}>
        {scene.synopsis}
      </div>
      <div className="flex min-w-0 flex-col gap-1 px-2" data-testid="co-characters">
        {principals.length > 0 && (
          <div className="flex flex-wrap gap-1">
            {principals.map((c) => (
              <NameBadge key={c.id} name={c.character_name} className="border-accent-subtle-border bg-accent-subtle text-foreground" />
            ))}
          </div>
        )}
        {others.length > 0 && (
          <div className="flex flex-wrap gap-1">
            {others.map((c) => (
              <NameBadge key={c.id} name={c.character_name} variant="outline" className="border-dashed text-muted-foreground" />
            ))}
          </div>
        )}
      </div>
      <div className="min-w-0 px-2">
        <CostumeSelect sceneId={scene.id} costumes={costumes} assignment={assignment} onSet={onSet} onRemove={onRemove} />
      </div>
      <div className="min-w-0 px-1">
        <ActorNotesCell drafts={drafts} sceneId={scene.id} actorNotes={entry.actor_notes} writeNotes={writeNotes} />
      </div>
    </div>
  );
});

/** A character's badge: a name wider than the column ends in an ellipsis, with the whole name as its tooltip. */
function NameBadge({ name, variant = "secondary", className }: { name: string; variant?: "secondary" | "outline"; className: string }) {
  return (
    <Badge variant={variant} title={name} className={cn("max-w-full min-w-0 justify-start", className)}>
      <span className="truncate">{name}</span>
    </Badge>
  );
}

interface ActorNotesCellProps {
  drafts: NotesDrafts;
  sceneId: number;
  actorNotes: string | null;
  writeNotes: ActorNotesWrite;
}

/** Starts with the stored notes and keeps its own text from then on, while the screen is shown. */
function ActorNotesCell({ drafts, sceneId, actorNotes, writeNotes }: ActorNotesCellProps) {
  const { t } = useTranslation();
  const cell = useNotesCell(drafts, sceneId, actorNotes, (notes) => writeNotes({ sceneId, actorNotes: notes }));
  return <NotesTextArea cell={cell} label={t("continuity_col_notes")} placeholder={t("continuity_notes_placeholder")} />;
}
