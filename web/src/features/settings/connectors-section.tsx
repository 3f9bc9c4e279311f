import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Badge } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import { TextField } from "../../components/ui/text-field";
import { errorText } from "../../lib/error-text";
import { openUrl, type Connector } from "../../lib/ipc";
import { connectorSuggestions } from "./connector-suggestions";
import {
  useAddConnector,
  useConnectors,
  useDeleteConnectorToken,
  useListConnectorTools,
  useRemoveConnector,
  useSetConnectorEnabled,
  useSetConnectorToken,
} from "./connectors-api";

// The user's MCP connectors: suggestions, the add form and one row each. The
// front end checks presence only; every other rule and its message is the
// native side's.
export function ConnectorsSection() {
  const { t } = useTranslation("settings");
  const connectors = useConnectors();
  const add = useAddConnector();
  const [name, setName] = useState("");
  const [url, setUrl] = useState("");
  const [header, setHeader] = useState("");

  const listed = new Set((connectors.data ?? []).map((c) => c.name));
  const suggestions = connectorSuggestions.filter((s) => !listed.has(s.id));
  const canAdd = !add.isPending && name.trim() !== "" && url.trim() !== "";

  const onAdd = () => {
    const tokenHeader = header.trim() === "" ? null : header.trim();
    add.mutate(
      { name: name.trim(), url: url.trim(), tokenHeader },
      {
        onSuccess: () => {
          setName("");
          setUrl("");
          setHeader("");
        },
      },
    );
  };

  return (
    <section className="flex flex-col gap-4 rounded-box border border-line p-4" aria-labelledby="connectors-heading">
      <div>
        <h3 id="connectors-heading" className="font-medium">
          {t("connectors.heading")}
        </h3>
        <p className="mt-1">{t("connectors.intro")}</p>
        <p className="mt-1 text-warning">{t("connectors.notYetUsed")}</p>
        <p className="mt-1 text-sm text-ink-2">{t("connectors.whereItGoes")}</p>
      </div>

      {suggestions.length > 0 && (
        <div className="flex flex-col gap-2">
          <p className="text-xs font-medium uppercase text-ink-2">{t("connectors.suggested")}</p>
          <p className="text-sm text-ink-2">{t("connectors.suggestedNote")}</p>
          <ul className="flex flex-col gap-2">
            {suggestions.map((s) => {
              const label = t(`connectors.catalog.${s.id}.name`);
              return (
                <li key={s.id} className="flex flex-wrap items-center gap-2" data-testid="connector-suggestion">
                  <span className="font-medium">{label}</span>
                  <Badge size="sm">{t(`connectors.catalog.${s.id}.jurisdiction`)}</Badge>
                  <span className="min-w-0 flex-1 text-sm text-ink-2">{t(`connectors.catalog.${s.id}.what`)}</span>
                  <Button
                    size="sm"
                    variant="ghost"
                    disabled={add.isPending}
                    aria-label={t("connectors.getKeyFor", { name: label })}
                    onClick={() => void openUrl(s.keyPage)}
                  >
                    {t("connectors.getKey")}
                  </Button>
                  <Button
                    size="sm"
                    disabled={add.isPending}
                    aria-label={t("connectors.addNamed", { name: label })}
                    onClick={() => add.mutate({ name: s.id, url: s.url, tokenHeader: s.tokenHeader })}
                  >
                    {t("connectors.add")}
                  </Button>
                </li>
              );
            })}
          </ul>
        </div>
      )}

      <div className="flex flex-col gap-2 @[40rem]:flex-row @[40rem]:items-end">
        <TextField
          label={t("connectors.nameLabel")}
          placeholder={t("connectors.namePlaceholder")}
          value={name}
          disabled={add.isPending}
          onChange={(event) => setName(event.target.value)}
        />
        <TextField
          label={t("connectors.urlLabel")}
          placeholder={t("connectors.urlPlaceholder")}
          value={url}
          disabled={add.isPending}
          onChange={(event) => setUrl(event.target.value)}
        />
        <TextField
          label={t("connectors.headerLabel")}
          placeholder={t("connectors.headerPlaceholder")}
          value={header}
          disabled={add.isPending}
          onChange={(event) => setHeader(event.target.value)}
        />
        <Button size="sm" disabled={!canAdd} loading={add.isPending} onClick={onAdd}>
          {t("connectors.add")}
        </Button>
      </div>
      {add.isError && (
        <p role="alert" className="text-sm text-error">
          {errorText(add.error, "")}
        </p>
      )}

      {connectors.isPending ? (
        <p className="text-ink-2">{t("connectors.loading")}</p>
      ) : connectors.isError ? (
        <p role="alert" className="text-error">
          {t("connectors.listFailed", { error: errorText(connectors.error, "") })}
        </p>
      ) : connectors.data.length === 0 ? (
        <p className="text-ink-2">{t("connectors.empty")}</p>
      ) : (
        <ul className="divide-y divide-line">
          {connectors.data.map((connector) => (
            <ConnectorRow key={connector.name} connector={connector} />
          ))}
        </ul>
      )}
    </section>
  );
}

function ConnectorRow({ connector }: { connector: Connector }) {
  const { t } = useTranslation("settings");
  const [token, setToken] = useState("");
  const enable = useSetConnectorEnabled();
  const remove = useRemoveConnector();
  const saveToken = useSetConnectorToken();
  const clearToken = useDeleteConnectorToken();
  const tools = useListConnectorTools();
  const [saveTokenFailure, setSaveTokenFailure] = useState<string>();
  const busy = enable.isPending || remove.isPending || saveToken.isPending || clearToken.isPending;
  const { name, tokenHeader } = connector;

  const onSaveToken = () => {
    // The token leaves the page as it is sent, whatever the answer.
    const typed = token.trim();
    setToken("");
    setSaveTokenFailure(undefined);
    saveToken.mutate(
      { name, token: typed },
      {
        onError: (error) => setSaveTokenFailure(errorText(error, "")),
        onSettled: () => saveToken.reset(),
      },
    );
  };

  return (
    <li className="flex flex-col gap-2 py-3" data-testid="connector-row" data-connector={name}>
      <div className="flex flex-wrap items-center gap-2">
        <label className="flex items-center gap-2 font-medium">
          <input
            type="checkbox"
            className="checkbox checkbox-sm"
            checked={connector.enabled}
            disabled={busy}
            onChange={(event) => enable.mutate({ name, enabled: event.target.checked })}
          />
          {name}
        </label>
        {connector.origin === "required" && <Badge size="sm">{t("connectors.required")}</Badge>}
        {connector.token === "set" && (
          <Badge size="sm" variant="success">
            {t("connectors.tokenSet")}
          </Badge>
        )}
        {connector.token === "unavailable" && (
          <Badge size="sm" variant="warning">
            {t("connectors.tokenUnavailable")}
          </Badge>
        )}
        <span className="font-record break-all text-xs text-ink-2">{connector.url}</span>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <input
          type="password"
          autoComplete="off"
          className="input input-sm min-w-0 flex-1"
          aria-label={
            tokenHeader === null
              ? t("connectors.tokenFor", { name })
              : t("connectors.tokenForHeader", { name, header: tokenHeader })
          }
          placeholder={tokenHeader ?? t("connectors.tokenPlaceholder")}
          value={token}
          disabled={busy}
          onChange={(event) => setToken(event.target.value)}
        />
        <Button size="sm" variant="ghost" disabled={busy || token.trim() === ""} onClick={onSaveToken}>
          {t("connectors.saveToken")}
        </Button>
        {connector.token === "set" && (
          <Button size="sm" variant="ghost" disabled={busy} onClick={() => clearToken.mutate(name)}>
            {t("connectors.clearToken")}
          </Button>
        )}
        <Button size="sm" variant="ghost" disabled={busy || tools.isPending} onClick={() => tools.mutate(name)}>
          {tools.isPending ? t("connectors.checking") : t("connectors.showTools")}
        </Button>
        {connector.origin !== "required" && (
          <Button size="sm" variant="ghost" disabled={busy} onClick={() => remove.mutate(name)}>
            {t("connectors.remove")}
          </Button>
        )}
      </div>
      {tools.isError && (
        <p role="alert" className="text-sm text-error">
          {t("connectors.checkFailed", { error: errorText(tools.error, "") })}
        </p>
      )}
      {tools.isSuccess &&
        (tools.data.length === 0 ? (
          <p className="text-sm text-warning">{t("connectors.noTools")}</p>
        ) : (
          <ul className="flex flex-wrap gap-1" aria-label={t("connectors.showTools")} data-testid="connector-tools">
            {tools.data.map((tool, index) => (
              <li key={`${index}-${tool}`}>
                <Badge size="sm">{tool}</Badge>
              </li>
            ))}
          </ul>
        ))}
      {enable.isError && (
        <p role="alert" className="text-sm text-error">
          {errorText(enable.error, "")}
        </p>
      )}
      {remove.isError && (
        <p role="alert" className="text-sm text-error">
          {errorText(remove.error, "")}
        </p>
      )}
      {saveTokenFailure !== undefined && (
        <p role="alert" className="text-sm text-error">
          {saveTokenFailure}
        </p>
      )}
    </li>
  );
}
