import { useTranslation } from "react-i18next";
import type { DraftWarning } from "../../lib/ipc";

// The blanks to fill in (a banner with their count) and the other things to
// check (a list of each kind and the text around it), each only when there
// are some.
export function DraftWarnings({ warnings }: { warnings: DraftWarning[] }) {
  const { t } = useTranslation("drafting");
  const fill = warnings.filter((warning) => warning.kind === "lawyerToConfirm");
  const check = warnings.filter((warning) => warning.kind !== "lawyerToConfirm");
  return (
    <>
      {fill.length > 0 && (
        <div className="alert alert-info flex-col items-start gap-1" data-testid="fill-banner">
          <p className="font-medium">{t("fill.banner", { count: fill.length })}</p>
          <p className="text-sm">{t("fill.bannerBody")}</p>
        </div>
      )}
      {check.length > 0 && (
        <div role="alert" className="alert alert-warning flex-col items-start gap-1" data-testid="check-box">
          <p className="font-medium">{t("fill.checkHeading", { count: check.length })}</p>
          <ul className="list-disc pl-5 text-sm">
            {check.map((warning, index) => (
              <li key={index}>
                {t(`warnings.kind.${warning.kind}`)}: {warning.snippet}
              </li>
            ))}
          </ul>
        </div>
      )}
    </>
  );
}
