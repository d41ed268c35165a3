// The locations with their details, each with the scenes that use it. Names
// are created, renamed and deleted here; scenes choose them elsewhere. A failed
// save shows the backend's message at the top, a failed deletion in its dialog.

import { MapPinIcon, PencilIcon, PlusIcon, Trash2Icon } from "lucide-react";
import { memo, useId, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { useAllLocationDetails, useLocations, useScenes } from "../base/api/read-hooks";
import type { Location, LocationDetail, Scene } from "../base/api/types";
import {
  useCreateLocation,
  useCreateLocationDetail,
  useDeleteLocation,
  useDeleteLocationDetail,
  useUpdateLocation,
  useUpdateLocationDetail,
} from "../base/api/write-hooks";
import { Button } from "../base/kit/button";
import { ConfirmDeleteDialog } from "../base/kit/confirm-delete-dialog";
import { ErrorLine, Form, FormActions, FormField } from "../base/kit/form";
import { Input } from "../base/kit/input";
import { ListRow } from "../base/kit/list-row";
import { LoadingView } from "../base/kit/loading-view";
import { useConfirmDelete } from "../base/kit/use-confirm-delete";
import { useSaveError } from "../base/api/use-save-error";
import { useLatest } from "../base/lib/use-latest";
import { groupScenesByPlace, type ScenesByPlace, sceneNumbersText } from "./locations";
import { SceneCountLine } from "./scene-count-line";

const NO_SCENES: Scene[] = [];
const NO_DETAILS: LocationDetail[] = [];

export function LocationsView() {
  const { t } = useTranslation();
  return (
    <div data-view="locations" className="flex h-full flex-col">
      <div className="border-b px-8 py-4">
        <h1 className="font-heading text-2xl font-semibold tracking-tight">{t("nav_locations")}</h1>
      </div>
      <div className="min-h-0 flex-1 overflow-auto">
        <LocationsScreen />
      </div>
    </div>
  );
}

type EditingLocation = null | "new" | number;
interface EditingDetail {
  locationId: number;
  detailId: number | "new";
}

export function LocationsScreen() {
  const { t } = useTranslation();
  const locationsQuery = useLocations();
  const { data: details = NO_DETAILS } = useAllLocationDetails();
  const { data: scenes = NO_SCENES } = useScenes();
  const createLocation = useCreateLocation();
  const updateLocation = useUpdateLocation();
  const deleteLocation = useDeleteLocation();
  const createDetail = useCreateLocationDetail();
  const updateDetail = useUpdateLocationDetail();
  const deleteDetail = useDeleteLocationDetail();
  const { saveError, saveOpts } = useSaveError();

  const [editingLocation, setEditingLocation] = useState<EditingLocation>(null);
  const [editingDetail, setEditingDetail] = useState<EditingDetail | null>(null);
  // The dialog bodies keep their text while the dialogs fade out.
  const [deleteBody, setDeleteBody] = useState("");

  const locations = locationsQuery.data;
  const groups = useMemo(() => groupScenesByPlace(scenes), [scenes]);
  const detailsByLocation = useMemo(() => {
    const map = new Map<number, LocationDetail[]>();
    for (const detail of details) {
      const list = map.get(detail.location_id);
      if (list) list.push(detail);
      else map.set(detail.location_id, [detail]);
    }
    return map;
  }, [details]);
  const locationsById = useMemo(
    () => new Map((locations ?? []).map((location) => [location.id, location.name])),
    [locations],
  );

  // A deletion that succeeds clears a save's failure line, as a save that succeeds does.
  const { onSuccess: clearSaveError } = saveOpts();
  const locationDeletion = useConfirmDelete({
    remove: (location: Location) => deleteLocation.mutateAsync(location.id, { onSuccess: clearSaveError }),
  });
  const detailDeletion = useConfirmDelete({
    remove: ({ id, location_id: locationId }: LocationDetail) =>
      deleteDetail.mutateAsync({ id, locationId }, { onSuccess: clearSaveError }),
  });

  const saveLocation = (location: Location | null, name: string, notes: string | null) => {
    const done = saveOpts(() => setEditingLocation(null));
    if (location) updateLocation.mutate({ id: location.id, name, notes }, done);
    else createLocation.mutate({ name, notes }, done);
  };
  const saveDetail = (locationId: number, detail: LocationDetail | null, name: string) => {
    const done = saveOpts(() => setEditingDetail(null));
    if (detail) updateDetail.mutate({ id: detail.id, name, locationId }, done);
    else createDetail.mutate({ locationId, name }, done);
  };
  const askLocationDelete = (location: Location) => {
    const used = groups.byLocation.get(location.id) ?? NO_SCENES;
    setDeleteBody(
      used.length > 0 ? t("loc_delete_scenes", { scenes: sceneNumbersText(used) }) : t("loc_delete_no_scenes"),
    );
    locationDeletion.ask(location);
  };
  const askDetailDelete = (detail: LocationDetail) => {
    const used = groups.byDetail.get(detail.id) ?? NO_SCENES;
    setDeleteBody(
      used.length > 0
        ? t("loc_detail_delete_scenes", { scenes: sceneNumbersText(used) })
        : t("loc_detail_delete_no_scenes"),
    );
    detailDeletion.ask(detail);
  };

  // One object of stable functions for the memoised blocks; each calls the latest render's handler.
  const latest = useLatest<BlockActions>({
    editLocation: (id) => setEditingLocation(id),
    closeLocationForm: () => setEditingLocation(null),
    saveLocation,
    askLocationDelete,
    editDetail: (locationId, detailId) => setEditingDetail({ locationId, detailId }),
    closeDetailForm: () => setEditingDetail(null),
    saveDetail,
    askDetailDelete,
  });
  const blockActions = useMemo<BlockActions>(
    () => ({
      editLocation: (id) => latest.current.editLocation(id),
      closeLocationForm: () => latest.current.closeLocationForm(),
      saveLocation: (location, name, notes) => latest.current.saveLocation(location, name, notes),
      askLocationDelete: (location) => latest.current.askLocationDelete(location),
      editDetail: (locationId, detailId) => latest.current.editDetail(locationId, detailId),
      closeDetailForm: () => latest.current.closeDetailForm(),
      saveDetail: (locationId, detail, name) => latest.current.saveDetail(locationId, detail, name),
      askDetailDelete: (detail) => latest.current.askDetailDelete(detail),
    }),
    [latest],
  );

  // A form whose location went away (deleted here or pruned by a scene edit) closes.
  if (typeof editingLocation === "number" && locations && !locations.some((l) => l.id === editingLocation)) {
    setEditingLocation(null);
  }

  if (locationsQuery.isLoading) return <LoadingView />;
  if (!locations) return <p className="p-8 text-center text-sm text-muted-foreground">{t("error_loading_data")}</p>;

  const pending =
    createLocation.isPending || updateLocation.isPending || createDetail.isPending || updateDetail.isPending;

  return (
    <div className="mx-auto grid max-w-3xl gap-3 px-8 py-6">
      {saveError && <ErrorLine>{saveError}</ErrorLine>}
      {locations.length === 0 && editingLocation !== "new" && (
        <p className="py-10 text-center text-sm text-muted-foreground">{t("loc_empty")}</p>
      )}

      {locations.map((location) => (
        <LocationBlock
          key={location.id}
          location={location}
          details={detailsByLocation.get(location.id) ?? NO_DETAILS}
          groups={groups}
          locationsById={locationsById}
          editingLocation={editingLocation === location.id}
          editingDetail={editingDetail?.locationId === location.id ? editingDetail.detailId : null}
          // Only the block with an open form waits on a save.
          pending={pending && (editingLocation === location.id || editingDetail?.locationId === location.id)}
          actions={blockActions}
        />
      ))}

      {editingLocation === "new" ? (
        <div className="rounded-lg border bg-surface p-3">
          <LocationForm
            location={null}
            onSave={(name, notes) => saveLocation(null, name, notes)}
            onCancel={() => setEditingLocation(null)}
            isSaving={pending}
          />
        </div>
      ) : (
        <Button variant="outline" className="justify-self-start" onClick={() => setEditingLocation("new")}>
          <PlusIcon />
          {t("loc_add")}
        </Button>
      )}

      <ConfirmDeleteDialog {...locationDeletion.dialog} title={t("loc_delete_title")}>
        {deleteBody}
      </ConfirmDeleteDialog>
      <ConfirmDeleteDialog {...detailDeletion.dialog} title={t("loc_detail_delete_title")}>
        {deleteBody}
      </ConfirmDeleteDialog>
    </div>
  );
}

interface BlockActions {
  editLocation(id: number): void;
  closeLocationForm(): void;
  saveLocation(location: Location | null, name: string, notes: string | null): void;
  askLocationDelete(location: Location): void;
  editDetail(locationId: number, detailId: number | "new"): void;
  closeDetailForm(): void;
  saveDetail(locationId: number, detail: LocationDetail | null, name: string): void;
  askDetailDelete(detail: LocationDetail): void;
}

interface LocationBlockProps {
  location: Location;
  details: readonly LocationDetail[];
  groups: ScenesByPlace;
  locationsById: ReadonlyMap<number, string>;
  editingLocation: boolean;
  editingDetail: number | "new" | null;
  pending: boolean;
  actions: BlockActions;
}

// Memoised: opening one form re-renders one block, not every location of the production.
const LocationBlock = memo(function LocationBlock({
  location,
  details,
  groups,
  locationsById,
  editingLocation,
  editingDetail,
  pending,
  actions,
}: LocationBlockProps) {
  const { t } = useTranslation();
  const scenesWithoutDetail = groups.withoutDetail.get(location.id) ?? NO_SCENES;
  return (
    <section
      data-testid="location-block"
      aria-label={location.name}
      className="overflow-hidden rounded-lg border bg-surface [contain-intrinsic-size:auto_8rem] [content-visibility:auto]"
    >
      {editingLocation ? (
        <div className="p-3">
          <LocationForm
            location={location}
            onSave={(name, notes) => actions.saveLocation(location, name, notes)}
            onCancel={actions.closeLocationForm}
            isSaving={pending}
          />
        </div>
      ) : (
        <ListRow
          className="rounded-none border-0 px-3 py-2.5 hover:bg-muted/40"
          onClick={() => actions.editLocation(location.id)}
          identifier={<MapPinIcon className="size-4 shrink-0 text-muted-foreground" />}
          content={
            <div className="flex min-w-0 items-baseline gap-2">
              <span className="font-medium">{location.name}</span>
              {location.notes && (
                <span className="min-w-0 truncate text-sm text-muted-foreground italic">{location.notes}</span>
              )}
            </div>
          }
          actions={
            <RowActions
              editLabel={t("edit")}
              deleteLabel={t("loc_delete_title")}
              onEdit={() => actions.editLocation(location.id)}
              onDelete={() => actions.askLocationDelete(location)}
            />
          }
        />
      )}

      <div className="grid gap-1 border-t bg-muted/40 py-2 pr-3 pl-9 dark:bg-muted/20">
        {details.map((detail) => {
          const detailScenes = groups.byDetail.get(detail.id) ?? NO_SCENES;
          return (
            <div key={detail.id} className="grid gap-1">
              {editingDetail === detail.id ? (
                <LocationDetailForm
                  detail={detail}
                  onSave={(name) => actions.saveDetail(location.id, detail, name)}
                  onCancel={actions.closeDetailForm}
                  isSaving={pending}
                />
              ) : (
                <ListRow
                  className="border-0 px-2 py-1 text-sm hover:bg-background/60"
                  onClick={() => actions.editDetail(location.id, detail.id)}
                  identifier={<span className="text-muted-foreground">–</span>}
                  content={<span>{detail.name}</span>}
                  actions={
                    <RowActions
                      editLabel={t("edit")}
                      deleteLabel={t("loc_detail_delete_title")}
                      onEdit={() => actions.editDetail(location.id, detail.id)}
                      onDelete={() => actions.askDetailDelete(detail)}
                    />
                  }
                />
              )}
              {detailScenes.length > 0 && (
                <div className="pb-1 pl-6">
                  <SceneCountLine scenes={detailScenes} locationsById={locationsById} />
                </div>
              )}
            </div>
          );
        })}
        {editingDetail === "new" ? (
          <LocationDetailForm
            detail={null}
            onSave={(name) => actions.saveDetail(location.id, null, name)}
            onCancel={actions.closeDetailForm}
            isSaving={pending}
          />
        ) : (
          <Button
            variant="ghost"
            size="xs"
            className="justify-self-start text-muted-foreground"
            onClick={() => actions.editDetail(location.id, "new")}
          >
            <PlusIcon />
            {t("loc_detail_add")}
          </Button>
        )}
      </div>

      {scenesWithoutDetail.length > 0 && (
        <div className="border-t px-3 py-2">
          <SceneCountLine scenes={scenesWithoutDetail} locationsById={locationsById} />
        </div>
      )}
    </section>
  );
});

function RowActions({
  editLabel,
  deleteLabel,
  onEdit,
  onDelete,
}: {
  editLabel: string;
  deleteLabel: string;
  onEdit(): void;
  onDelete(): void;
}) {
  return (
    <>
      <Button
        variant="ghost"
        size="icon-sm"
        aria-label={editLabel}
        onClick={(event) => {
          event.stopPropagation();
          onEdit();
        }}
      >
        <PencilIcon />
      </Button>
      <Button
        variant="ghost"
        size="icon-sm"
        aria-label={deleteLabel}
        onClick={(event) => {
          event.stopPropagation();
          onDelete();
        }}
      >
        <Trash2Icon />
      </Button>
    </>
  );
}

interface LocationFormProps {
  location: Location | null;
  onSave(name: string, notes: string | null): void;
  onCancel(): void;
  isSaving: boolean;
}

export function LocationForm({ location, onSave, onCancel, isSaving }: LocationFormProps) {
  const { t } = useTranslation();
  const id = useId();
  const [name, setName] = useState(location?.name ?? "");
  const [notes, setNotes] = useState(location?.notes ?? "");
  const canSave = name.trim() !== "" && !isSaving;

  const submit = () => {
    if (canSave) onSave(name.trim(), notes.trim() || null);
  };

  return (
    <Form onSubmit={submit} onCancel={onCancel} className="grid gap-3" data-testid="location-form">
      <div className="grid grid-cols-2 gap-3">
        <FormField label={t("loc_name")} htmlFor={`${id}-name`}>
          <Input
            id={`${id}-name`}
            value={name}
            onChange={(event) => setName(event.target.value)}
            placeholder={t("loc_name_placeholder")}
            autoFocus
          />
        </FormField>
        <FormField label={t("loc_notes")} htmlFor={`${id}-notes`}>
          <Input
            id={`${id}-notes`}
            value={notes}
            onChange={(event) => setNotes(event.target.value)}
            placeholder={t("loc_notes_placeholder")}
          />
        </FormField>
      </div>
      <FormActions onCancel={onCancel} submitDisabled={!canSave} size="sm" />
    </Form>
  );
}

interface LocationDetailFormProps {
  detail: LocationDetail | null;
  onSave(name: string): void;
  onCancel(): void;
  isSaving: boolean;
}

export function LocationDetailForm({ detail, onSave, onCancel, isSaving }: LocationDetailFormProps) {
  const { t } = useTranslation();
  const id = useId();
  const [name, setName] = useState(detail?.name ?? "");
  const canSave = name.trim() !== "" && !isSaving;

  const submit = () => {
    if (canSave) onSave(name.trim());
  };

  return (
    <Form
      onSubmit={submit}
      onCancel={onCancel}
      className="grid gap-2 rounded-md bg-background p-2 pl-4 dark:bg-input/20"
      data-testid="location-detail-form"
    >
      <FormField label={t("loc_detail_name")} htmlFor={`${id}-name`}>
        <Input
          id={`${id}-name`}
          value={name}
          onChange={(event) => setName(event.target.value)}
          placeholder={t("loc_detail_name_placeholder")}
          autoFocus
        />
      </FormField>
      <FormActions onCancel={onCancel} submitDisabled={!canSave} size="sm" />
    </Form>
  );
}
