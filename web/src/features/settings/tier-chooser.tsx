import { useTranslation } from "react-i18next";
import { Badge } from "../../components/ui/badge";
import type { ModelTier } from "../../lib/ipc";
import { useSetModelTier } from "./api";

export const modelTiers: ModelTier[] = ["desktopByok", "serverManagedSingle", "serverManagedTeam"];

// One card per tier; choosing another tier stores it. The stored tier shows
// again once the settings have been read back.
export function TierChooser({ stored }: { stored: ModelTier }) {
  const { t } = useTranslation("settings");
  const setTier = useSetModelTier();
  return (
    <fieldset className="flex flex-col gap-3">
      <legend className="mb-2 font-medium">{t("modelAccess.tierChooser.legend")}</legend>
      <div className="grid grid-cols-1 gap-3 @[42rem]:grid-cols-3">
        {modelTiers.map((tier) => {
          const checked = tier === stored;
          return (
            <label
              key={tier}
              className={`flex cursor-pointer flex-col gap-1 rounded-box border p-4 ${
                checked ? "border-primary outline-2 outline-primary" : "border-line"
              }`}
            >
              <input
                type="radio"
                name="model-tier"
                className="sr-only"
                value={tier}
                checked={checked}
                disabled={setTier.isPending}
                aria-label={t(`modelAccess.tierChooser.${tier}.name`)}
                onChange={() => {
                  if (tier !== stored) setTier.mutate(tier);
                }}
              />
              <span className="flex items-center justify-between gap-2">
                <span className="font-medium">{t(`modelAccess.tierChooser.${tier}.name`)}</span>
                {tier !== "desktopByok" && (
                  <Badge variant="flagged" size="sm">
                    {t("modelAccess.tierChooser.availabilityBadge")}
                  </Badge>
                )}
              </span>
              <span className="text-sm text-ink-2">{t(`modelAccess.tierChooser.${tier}.tagline`)}</span>
              <span className="text-sm">{t(`modelAccess.tierChooser.${tier}.description`)}</span>
            </label>
          );
        })}
      </div>
      {stored !== "desktopByok" && (
        <p className="rounded-box border border-dashed border-line p-3 text-ink-2">
          {t("modelAccess.tierChooser.notYetFunctionalBanner")}
        </p>
      )}
    </fieldset>
  );
}
