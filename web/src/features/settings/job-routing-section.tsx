import { useRouterState } from "@tanstack/react-router";
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Badge } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import { useFreshSelect } from "../../lib/use-fresh-select";
import { focusIfNowhere } from "../../lib/use-landing-focus";
import type { ModelRole, RoleAssignment } from "../../lib/ipc";
import { useModelRoles, useProviderKeyStates, useSetRoleSelection } from "./api";
import { ModelPicker } from "./model-picker";
import { PlannerPanel } from "./planner-panel";
import { providerDisplayName } from "./providers";
import { draftOf, isSavable, withDraft, type RoutingDrafts } from "./routing-drafts";

// The section's place on the page: a link that ends in it lands here.
export const jobRoutingAnchor = "job-routing";

// Which provider and model each job runs on, with a planner that proposes
// them. Shown once the routing is read and at least one provider has a key.
// One routing change runs at a time: while it runs, every control here waits.
export function JobRoutingSection() {
  const { t } = useTranslation("settings");
  const roles = useModelRoles();
  const keyStates = useProviderKeyStates();
  const setRole = useSetRoleSelection();
  const [drafts, setDrafts] = useState<RoutingDrafts>(new Map());
  const hash = useRouterState({ select: (state) => state.location.hash });
  // The section shows once its reads are in, after the page has opened at its
  // top; only then can it be brought into view (a frame later, after the
  // settings area has reset its scroll for the new page).
  const landHere = useCallback(
    (section: HTMLElement | null) => {
      if (section && hash === jobRoutingAnchor) requestAnimationFrame(() => section.scrollIntoView({ block: "start" }));
    },
    [hash],
  );

  const available = (keyStates.data ?? []).filter((k) => k.status.status === "set").map((k) => k.provider);
  if (!roles.data || available.length === 0) return null;
  const busy = setRole.isPending;

  return (
    <section
      ref={landHere}
      id={jobRoutingAnchor}
      className="flex scroll-mt-4 flex-col gap-4 rounded-box border border-line p-4"
      aria-labelledby="job-routing-heading"
    >
      <h2 id="job-routing-heading" className="font-doc text-lg">
        {t("modelRoles.heading")}
      </h2>
      <p className="text-ink-2">{t("modelRoles.intro")}</p>
      <div className="flex flex-wrap items-center gap-2">
        <span className="text-sm">{t("modelRoles.available")}</span>
        {available.map((provider) => (
          <Badge key={provider} variant="success" size="sm">
            {providerDisplayName(provider)}
          </Badge>
        ))}
      </div>
      <PlannerPanel available={available} drafts={drafts} setDrafts={setDrafts} setRole={setRole} />
      <ul className="flex flex-col divide-y divide-line">
        {roles.data.map((assignment) => (
          <RoutingRow
            key={assignment.role}
            assignment={assignment}
            available={available}
            drafts={drafts}
            busy={busy}
            onDraft={(role, draft) => setDrafts((current) => withDraft(current, role, draft))}
            onSave={(role, provider, model) => setRole.mutate({ role, selection: { provider, model: model.trim() } })}
            onClear={(role) => {
              setRole.mutate({ role, selection: null });
              setDrafts((current) => withDraft(current, role, { provider: "", model: "" }));
            }}
          />
        ))}
      </ul>
      <p className="text-sm text-ink-2">{t("modelRoles.modelNote")}</p>
    </section>
  );
}

function RoutingRow({
  assignment,
  available,
  drafts,
  busy,
  onDraft,
  onSave,
  onClear,
}: {
  assignment: RoleAssignment;
  available: string[];
  drafts: RoutingDrafts;
  busy: boolean;
  onDraft: (role: ModelRole, draft: { provider: string; model: string }) => void;
  onSave: (role: ModelRole, provider: string, model: string) => void;
  onClear: (role: ModelRole) => void;
}) {
  const { t } = useTranslation("settings");
  const { role } = assignment;
  const draft = draftOf(drafts, assignment);
  const job = t(`modelRoles.jobs.${role}`);
  const pinned = assignment.source === "pinned";
  const providerSelect = useRef<HTMLSelectElement>(null);
  const providerFresh = useFreshSelect(draft.provider);
  const wasPinned = useRef(pinned);
  // Clear leaves with the route it cleared: the keyboard goes on to choosing
  // the job's provider again rather than to the page.
  useEffect(() => {
    if (wasPinned.current && !pinned) focusIfNowhere(providerSelect.current);
    wasPinned.current = pinned;
  }, [pinned]);
  return (
    <li
      className="grid grid-cols-1 gap-2 py-3 @[42rem]:grid-cols-[14rem_1fr_1fr_auto]"
      data-testid="routing-row"
      data-role={role}
    >
      <div className="flex flex-col">
        <span className="font-medium">{job}</span>
        {!pinned && <span className="text-sm text-warning">{t("modelRoles.unrouted")}</span>}
        {draft.reason !== undefined && draft.reason !== "" && (
          <span className="text-sm text-ink-2">{draft.reason}</span>
        )}
      </div>
      <select
        key={providerFresh.key}
        ref={providerSelect}
        className="select select-sm w-full"
        aria-label={t("modelRoles.providerFor", { job })}
        value={draft.provider}
        disabled={busy}
        onChange={(event) => {
          providerFresh.picked(event.target.value);
          onDraft(role, { provider: event.target.value, model: "" });
        }}
      >
        <option value="">{t("modelRoles.chooseProvider")}</option>
        {available.map((provider) => (
          <option key={provider} value={provider}>
            {providerDisplayName(provider)}
          </option>
        ))}
      </select>
      <ModelPicker
        job={role}
        provider={draft.provider}
        value={draft.model}
        disabled={busy}
        label={t("modelRoles.modelFor", { job })}
        onChange={(model) => onDraft(role, { provider: draft.provider, model })}
      />
      <div className="flex items-center gap-1">
        <Button
          variant="ghost"
          size="sm"
          disabled={busy || !isSavable(draft)}
          onClick={() => onSave(role, draft.provider, draft.model)}
        >
          {t("modelRoles.route")}
        </Button>
        {pinned ? (
          <Button variant="ghost" size="sm" disabled={busy} onClick={() => onClear(role)}>
            {t("modelRoles.clear")}
          </Button>
        ) : (
          <Badge variant="warning" size="sm">
            {t("modelRoles.source.providerDefault")}
          </Badge>
        )}
      </div>
    </li>
  );
}
