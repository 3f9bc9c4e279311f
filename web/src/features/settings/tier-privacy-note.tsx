import { useTranslation } from "react-i18next";
import type { ModelTier } from "../../lib/ipc";

// What the chosen tier means for the user's documents.
export function TierPrivacyNote({ tier }: { tier: ModelTier }) {
  const { t } = useTranslation("settings");
  return (
    <div className="rounded-box border border-line p-4">
      <p className="font-doc font-semibold">{t(`modelAccess.privacyNote.${tier}.headline`)}</p>
      <p className="mt-1 text-ink-2">{t(`modelAccess.privacyNote.${tier}.body`)}</p>
    </div>
  );
}
