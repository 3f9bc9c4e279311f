import { Link } from "@tanstack/react-router";
import { KeyRound } from "lucide-react";
import { useTranslation } from "react-i18next";
import { useProviderKeyStates } from "../features/settings/api";
import { jobRoutingAnchor } from "../features/settings/job-routing-section";
import { useSystemStatus } from "../features/system/api";
import { readiness } from "./readiness";

// Tells the user, under the header, why nothing can run yet and where to fix it.
export function ReadinessBanner() {
  const { t } = useTranslation();
  const status = useSystemStatus();
  const keyStates = useProviderKeyStates();
  const state = readiness(status.data?.ai, keyStates.data);
  if (!state) return null;

  const prefix = `readiness.${state.form}` as const;
  return (
    <div
      role="status"
      className="flex items-start gap-3 border-b border-warning bg-warning/15 px-4 py-2 short:py-1"
      data-readiness={state.form}
    >
      <KeyRound size={16} className="mt-0.5 shrink-0" aria-hidden="true" />
      {/* On a short window the title runs into the body, in smaller type. */}
      <div className="min-w-0 flex-1">
        <p className="font-semibold short:inline short:pr-2">{t(`${prefix}.title`)}</p>
        <p className="text-ink-2 short:inline short:text-xs">
          {state.form === "wrongProvider" ? t(`${prefix}.body`, { provider: state.provider }) : t(`${prefix}.body`)}
        </p>
      </div>
      {/* "Route them" leads to the routing itself, further down the page. */}
      <Link
        to="/settings/model-access"
        hash={state.form === "unrouted" ? jobRoutingAnchor : undefined}
        className="link link-primary shrink-0"
      >
        {t(`${prefix}.action`)}
      </Link>
    </div>
  );
}
