import { useState, type Dispatch, type SetStateAction } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { errorText } from "../../lib/error-text";
import type { ProposedRoute, RoutingIntent } from "../../lib/ipc";
import { useProposeRouting, type useSetRoleSelection } from "./api";
import { ModelPicker } from "./model-picker";
import { providerDisplayName } from "./providers";
import { savableDrafts, withoutJobs, withProposals, type RoutingDrafts } from "./routing-drafts";

const intents: RoutingIntent[] = ["powerful", "balanced", "budget"];

type SetRole = ReturnType<typeof useSetRoleSelection>;

// Asks a model of the user's choice to route every job, fills the rows'
// drafts with its proposals (nothing is stored), and saves every savable
// draft in one go.
export function PlannerPanel({
  available,
  drafts,
  setDrafts,
  setRole,
}: {
  available: string[];
  drafts: RoutingDrafts;
  setDrafts: Dispatch<SetStateAction<RoutingDrafts>>;
  setRole: SetRole;
}) {
  const { t } = useTranslation("settings");
  const [provider, setProvider] = useState(available[0] ?? "");
  const [model, setModel] = useState("");
  const [intent, setIntent] = useState<RoutingIntent>("balanced");
  const [proposed, setProposed] = useState<ProposedRoute[]>();
  const propose = useProposeRouting();
  const busy = setRole.isPending;
  const running = propose.isPending;
  const locked = busy || running;
  const savable = savableDrafts(drafts);

  const suggest = () => {
    setProposed(undefined);
    propose.mutate(
      { provider, model, intent },
      {
        onSuccess: (routes) => {
          setProposed(routes);
          setDrafts((current) => withProposals(current, provider, routes));
        },
      },
    );
  };

  // One save after another, in draft order; a failure (shown as a toast)
  // does not stop the rest. Every attempted job then shows its stored routing.
  const saveAll = async () => {
    for (const [role, draft] of savable) {
      try {
        await setRole.mutateAsync({ role, selection: { provider: draft.provider, model: draft.model.trim() } });
      } catch {
        // The toast says why; the next job is still saved.
      }
    }
    setDrafts((current) =>
      withoutJobs(
        current,
        savable.map(([role]) => role),
      ),
    );
  };

  return (
    <div className="flex flex-col gap-3 rounded-box bg-primary/5 p-4" data-testid="planner">
      <h3 className="font-medium">{t("autoRoute.heading")}</h3>
      <p className="text-sm text-ink-2">{t("autoRoute.intro")}</p>
      <div className="grid grid-cols-1 gap-2 @[42rem]:grid-cols-3">
        <select
          className="select select-sm w-full"
          aria-label={t("autoRoute.plannerProvider")}
          value={provider}
          disabled={locked}
          onChange={(event) => {
            setProvider(event.target.value);
            setModel("");
          }}
        >
          {available.map((id) => (
            <option key={id} value={id}>
              {providerDisplayName(id)}
            </option>
          ))}
        </select>
        <ModelPicker
          job="conversation"
          provider={provider}
          value={model}
          disabled={locked}
          label={t("autoRoute.plannerModel")}
          onChange={setModel}
        />
        <select
          className="select select-sm w-full"
          aria-label={t("autoRoute.intentLabel")}
          value={intent}
          disabled={locked}
          onChange={(event) => setIntent(event.target.value as RoutingIntent)}
        >
          {intents.map((value) => (
            <option key={value} value={value}>
              {t(`autoRoute.intent.${value}`)}
            </option>
          ))}
        </select>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <Button size="sm" loading={running} disabled={busy || provider === "" || model === ""} onClick={suggest}>
          {running ? t("autoRoute.running") : t("autoRoute.suggest")}
        </Button>
        {savable.length > 0 && (
          <Button variant="ghost" size="sm" disabled={locked} onClick={() => void saveAll()}>
            {t("autoRoute.saveAll", { count: savable.length })}
          </Button>
        )}
      </div>
      {propose.isError && (
        <p role="alert" className="text-sm text-error">
          {t("autoRoute.failed", { error: errorText(propose.error, "") })}
        </p>
      )}
      {proposed !== undefined && proposed.length === 0 && (
        <p className="text-sm text-warning">{t("autoRoute.nothingUsable")}</p>
      )}
    </div>
  );
}
