// One character's costumes: the wardrobe, and the costume worn in each scene.

import { ArrowLeftIcon } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { useAllCharacters, useCharacterCostumes, useCharacterSceneCostumes } from "../base/api/read-hooks";
import type { Costume, CostumeInput } from "../base/api/types";
import { useDeleteCostume, useUpsertCostume } from "../base/api/write-hooks";
import { Button } from "../base/kit/button";
import { ConfirmDeleteDialog } from "../base/kit/confirm-delete-dialog";
import { ErrorLine } from "../base/kit/form";
import { LoadingView } from "../base/kit/loading-view";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "../base/kit/tabs";
import { useSaveError } from "../base/api/use-save-error";
import { useConfirmDelete } from "../base/kit/use-confirm-delete";
import { useStableCallback } from "../base/lib/use-latest";
import { useOpenProject } from "../base/api/open-project";
import { CostumeSceneAssignments, type WriteEvents } from "./costume-scene-assignments";
import { type Editing, Wardrobe } from "./costume-wardrobe";

type CostumeTab = "wardrobe" | "scenes";

/** The view is keyed by the character, so another character starts afresh on the wardrobe tab. */
export function CharacterCostumesScreen({ characterId }: { characterId: number }) {
  const { t } = useTranslation();
  const { setActiveView } = useOpenProject();
  const characters = useAllCharacters();
  const costumes = useCharacterCostumes(characterId);
  const assignments = useCharacterSceneCostumes(characterId);
  const upsert = useUpsertCostume(characterId);
  const remove = useDeleteCostume(characterId);
  const { saveError, saveOpts } = useSaveError();

  const [tab, setTab] = useState<CostumeTab>("wardrobe");
  const [editing, setEditing] = useState<Editing>(null);
  const deletion = useConfirmDelete<Costume>({
    remove: (costume) => remove.mutateAsync(costume.id),
  });

  const character = characters.data?.find((c) => c.id === characterId);
  const wardrobe = costumes.data;

  // Editing ends when the costume being edited leaves the wardrobe.
  if (typeof editing === "number" && wardrobe && !wardrobe.some((c) => c.id === editing)) setEditing(null);

  // The rows' writes report to the same line as the wardrobe's.
  const onSuccess = useStableCallback(() => saveOpts().onSuccess());
  const onError = useStableCallback((error: unknown) => saveOpts().onError(error));
  const events = useMemo<WriteEvents>(() => ({ onSuccess, onError }), [onSuccess, onError]);

  const save = (input: CostumeInput) => upsert.mutate(input, saveOpts(() => setEditing(null)));
  const asked = deletion.shown;
  const assignedCount = asked ? (assignments.data ?? []).filter((a) => a.costume_id === asked.id).length : 0;

  return (
    <div className="flex h-full flex-col" data-view="character-costumes">
      <header className="grid gap-2 px-8 pt-6 pb-3">
        <div>
          <Button variant="ghost" size="sm" className="-ml-2" onClick={() => setActiveView({ view: "costumes" })}>
            <ArrowLeftIcon />
            {t("costumes_back")}
          </Button>
        </div>
        {characters.isLoading ? (
          <LoadingView />
        ) : character ? (
          <div>
            <h1 className="font-heading text-2xl font-semibold tracking-tight">
              {character.role_number ? `#${character.role_number} · ` : ""}
              {character.character_name}
            </h1>
            {character.actor_name && <p className="text-sm text-muted-foreground">{character.actor_name}</p>}
          </div>
        ) : (
          <p className="text-sm text-muted-foreground">{t("costumes_character_not_found")}</p>
        )}
        {saveError && (
          <ErrorLine className="rounded-md border border-destructive/30 bg-destructive/10 px-3 py-2">{saveError}</ErrorLine>
        )}
      </header>
      <Tabs value={tab} onValueChange={(value) => setTab(value as CostumeTab)} className="min-h-0 flex-1 px-8 pb-8">
        <TabsList>
          <TabsTrigger value="wardrobe">{t("costumes_tab_wardrobe")}</TabsTrigger>
          <TabsTrigger value="scenes">{t("costumes_tab_scenes")}</TabsTrigger>
        </TabsList>
        <TabsContent value="wardrobe" className="min-h-0 overflow-auto pt-2">
          <Wardrobe
            characterId={characterId}
            costumes={wardrobe}
            editing={editing}
            onEdit={setEditing}
            onSave={save}
            onDelete={deletion.ask}
            isSaving={upsert.isPending}
          />
        </TabsContent>
        <TabsContent value="scenes" className="flex min-h-0 flex-col pt-2">
          <CostumeSceneAssignments
            characterId={characterId}
            costumes={wardrobe ?? []}
            assignments={assignments.data}
            events={events}
          />
        </TabsContent>
      </Tabs>
      <ConfirmDeleteDialog {...deletion.dialog} title={t("costumes_delete_title")}>
        {asked &&
          (assignedCount > 0
            ? t("costumes_delete_body_assigned", { name: asked.name, count: assignedCount })
            : t("costumes_delete_body", { name: asked.name }))}
      </ConfirmDeleteDialog>
    </div>
  );
}
