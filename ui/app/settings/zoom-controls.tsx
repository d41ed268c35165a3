import { useTranslation } from "react-i18next";
import { useAppSettings } from "../../base/api/read-hooks";
import { useSetUiZoom } from "../../base/api/write-hooks";
import { Button } from "../../base/kit/button";
import { applyWebViewZoom } from "../../base/zoom/use-zoom-shortcuts";
import { clampZoom, settingToZoom, ZOOM_MAX, ZOOM_MIN, ZOOM_STEP, zoomToSetting } from "../../base/zoom/zoom";

/**
 * Zoom out, the shown factor, zoom in and reset. Unlike the shortcuts, a click
 * stores first and scales the view only once the store succeeded.
 */
export function ZoomControls() {
  const { t } = useTranslation();
  const { data: settings } = useAppSettings();
  const { mutateAsync: storeZoom } = useSetUiZoom();
  const shown = settingToZoom(settings?.ui_zoom);

  const zoomTo = async (target: number) => {
    const factor = clampZoom(target);
    try {
      await storeZoom(zoomToSetting(factor));
    } catch {
      return;
    }
    await applyWebViewZoom(factor);
  };

  return (
    <div className="flex items-center gap-2">
      <Button
        variant="outline"
        size="icon-sm"
        aria-label={t("zoom_out")}
        title={t("zoom_out")}
        disabled={shown <= ZOOM_MIN}
        onClick={() => void zoomTo(shown - ZOOM_STEP)}
      >
        −
      </Button>
      <span className="w-12 text-center text-sm tabular-nums" data-testid="zoom-value">
        {Math.round(shown * 100)}%
      </span>
      <Button
        variant="outline"
        size="icon-sm"
        aria-label={t("zoom_in")}
        title={t("zoom_in")}
        disabled={shown >= ZOOM_MAX}
        onClick={() => void zoomTo(shown + ZOOM_STEP)}
      >
        +
      </Button>
      {shown !== 1 && (
        <Button variant="ghost" size="sm" onClick={() => void zoomTo(1)}>
          {t("zoom_reset")}
        </Button>
      )}
    </div>
  );
}
