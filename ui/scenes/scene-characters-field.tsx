// The scene's characters inside the edit form. For a stored scene each choice
// is written at once, independently of the form's Save and Cancel; the badges
// follow the choice before the backend has answered, and a failure shows its
// error here. A scene not stored yet has nothing to write to: the form holds
// its choices and stores them with the scene.

import { type ReactNode, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { useAllCharacters, useSceneCharacters } from "../base/api/read-hooks";
import type { Character } from "../base/api/types";
import { useAssignCharacterToScene, useRemoveCharacterFromScene } from "../base/api/write-hooks";
import { useSaveError } from "../base/api/use-save-error";
import { ErrorLine } from "../base/kit/form";
import { CharacterMultiPicker } from "../shared/character-multi-picker";

const NO_CHARACTERS: Character[] = [];

export function SceneCharactersField({ sceneId }: { sceneId: number }) {
  const { data: sceneCharacters = NO_CHARACTERS } = useSceneCharacters(sceneId);
  const assign = useAssignCharacterToScene();
  const remove = useRemoveCharacterFromScene();
  const { saveError, saveOpts } = useSaveError();
  // Choices sent and not yet answered; the stored list takes over once they settle.
  const [adding, setAdding] = useState<ReadonlySet<number>>(new Set());
  const [removing, setRemoving] = useState<ReadonlySet<number>>(new Set());

  const selectedIds = useMemo(() => {
    const ids = sceneCharacters.map((character) => character.id).filter((id) => !removing.has(id));
    for (const id of adding) if (!ids.includes(id)) ids.push(id);
    return ids;
  }, [sceneCharacters, adding, removing]);

  const without = (set: ReadonlySet<number>, id: number) => new Set([...set].filter((other) => other !== id));

  const onAdd = (characterId: number) => {
    setAdding((set) => new Set(set).add(characterId));
    setRemoving((set) => without(set, characterId));
    assign.mutate(
      { sceneId, characterId },
      { ...saveOpts(), onSettled: () => setAdding((set) => without(set, characterId)) },
    );
  };

  const onRemove = (characterId: number) => {
    setRemoving((set) => new Set(set).add(characterId));
    setAdding((set) => without(set, characterId));
    remove.mutate(
      { sceneId, characterId },
      { ...saveOpts(), onSettled: () => setRemoving((set) => without(set, characterId)) },
    );
  };

  return (
    <SceneCharactersPicker selectedIds={selectedIds} onAdd={onAdd} onRemove={onRemove}>
      {saveError && <ErrorLine>{saveError}</ErrorLine>}
    </SceneCharactersPicker>
  );
}

interface SceneCharactersPickerProps {
  selectedIds: readonly number[];
  onAdd(characterId: number): void;
  onRemove(characterId: number): void;
  children?: ReactNode;
}

/** The field with the choice held by its owner: a new scene's characters, kept by its form. */
export function SceneCharactersPicker({ selectedIds, onAdd, onRemove, children }: SceneCharactersPickerProps) {
  const { t } = useTranslation();
  const { data: allCharacters = NO_CHARACTERS } = useAllCharacters();
  return (
    <div className="grid gap-1.5">
      <span className="text-sm leading-none font-medium">{t("scene_characters")}</span>
      <CharacterMultiPicker allCharacters={allCharacters} selectedIds={selectedIds} onAdd={onAdd} onRemove={onRemove} />
      {children}
    </div>
  );
}
