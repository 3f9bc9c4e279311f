import { useTranslation } from "react-i18next";

// Always in view, never in the way: it takes no pointer input, and the main
// area keeps room at its foot for it.
export function BetaBadge() {
  const { t } = useTranslation();
  return (
    <div
      className="pointer-events-none fixed right-3 bottom-2 rounded-full border border-line bg-base-200 px-2 py-0.5 font-record text-[10px] leading-[1.2] uppercase tracking-wider text-ink-2"
      title={t("beta.title")}
    >
      {t("beta.label")}
    </div>
  );
}
