// The costumes view: principals and extras, each opening its wardrobe.

import { ChevronRightIcon } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useExtras, usePrincipals } from "../base/api/read-hooks";
import type { Character } from "../base/api/types";
import { Badge } from "../base/kit/badge";
import { ListRow } from "../base/kit/list-row";
import { LoadingView } from "../base/kit/loading-view";
import { Tabs, TabsList, TabsTrigger } from "../base/kit/tabs";
import { useOpenProject } from "../base/api/open-project";

type CastTab = "principals" | "extras";

export function CostumesScreen() {
  const { t } = useTranslation();
  const { setActiveView } = useOpenProject();
  const [tab, setTab] = useState<CastTab>("principals");
  const principals = usePrincipals();
  const extras = useExtras();
  const list = tab === "principals" ? principals : extras;

  return (
    <div className="flex h-full flex-col" data-view="costumes">
      <header className="px-8 pt-8 pb-4">
        <h1 className="font-heading text-2xl font-semibold tracking-tight">{t("costumes_title")}</h1>
        <p className="mt-1 text-sm text-muted-foreground">{t("costumes_subtitle")}</p>
        <Tabs value={tab} onValueChange={(value) => setTab(value as CastTab)} className="mt-4">
          <TabsList>
            <TabsTrigger value="principals">{t("char_principals")}</TabsTrigger>
            <TabsTrigger value="extras">{t("char_extras")}</TabsTrigger>
          </TabsList>
        </Tabs>
      </header>
      <div className="min-h-0 flex-1 overflow-auto px-8 pb-8">
        {list.isLoading || !list.data ? (
          <LoadingView />
        ) : list.data.length === 0 ? (
          <p className="py-10 text-center text-sm text-muted-foreground">
            {t(tab === "principals" ? "char_no_principals" : "char_no_extras")}
          </p>
        ) : (
          <div className="grid max-w-3xl gap-1.5" role="list">
            {list.data.map((character) => (
              <CharacterRow
                key={character.id}
                character={character}
                showQuantity={tab === "extras"}
                onOpen={() => setActiveView({ view: "character-costumes", characterId: character.id })}
              />
            ))}
          </div>
        )}
      </div>
    </div>
  );
}

function CharacterRow({ character, showQuantity, onOpen }: { character: Character; showQuantity: boolean; onOpen: () => void }) {
  // The row opens by keyboard as well: Tab reaches it, Enter or Space opens it.
  return (
    <div
      role="listitem"
      tabIndex={0}
      className="rounded-md outline-none focus-visible:ring-3 focus-visible:ring-ring/50"
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === " ") {
          event.preventDefault();
          onOpen();
        }
      }}
    >
      <ListRow
        className="px-3 py-2.5 transition-colors hover:bg-muted/60"
        onClick={onOpen}
        identifier={
          <span className="w-10 shrink-0 font-mono text-xs text-muted-foreground">
            {character.role_number ? `#${character.role_number}` : ""}
          </span>
        }
        content={
          <div className="flex min-w-0 items-center gap-2">
            <span className="truncate text-sm font-medium">{character.character_name}</span>
            {showQuantity && (
              <Badge variant="outline" className="h-4.5 px-1.5">
                ×{character.quantity}
              </Badge>
            )}
            {character.actor_name && (
              <span className="truncate text-sm text-muted-foreground">({character.actor_name})</span>
            )}
            <ChevronRightIcon aria-hidden className="ml-auto size-4 shrink-0 text-muted-foreground" />
          </div>
        }
      />
    </div>
  );
}
