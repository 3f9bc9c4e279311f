import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Badge, type BadgeVariant } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import { Card, CardBody, CardTitle } from "../../components/ui/card";
import { TextField } from "../../components/ui/text-field";
import { errorText } from "../../lib/error-text";
import type { KeyStatus, ProviderKeyState } from "../../lib/ipc";
import { useDeleteProviderKey, useProviderKeyStates, useSetProviderKey } from "./api";
import { providerDisplayName, providerKeyVariable } from "./providers";

// The provider keys: one row per provider, in the order the native side
// lists them. Shown on the model access screen and on the first-run screen.
export function ProviderKeyCard() {
  const { t } = useTranslation("settings");
  const keyStates = useProviderKeyStates();
  return (
    <Card>
      <CardBody>
        <CardTitle>{t("modelAccess.providerKey.heading")}</CardTitle>
        {keyStates.isPending ? (
          <p className="text-ink-2">{t("modelAccess.providerKey.loading")}</p>
        ) : keyStates.isError ? (
          <div role="alert" className="alert alert-error">
            {t("modelAccess.providerKey.error", { error: errorText(keyStates.error, "") })}
          </div>
        ) : (
          <ul className="divide-y divide-line">
            {keyStates.data.map((state) => (
              <KeyRow key={state.provider} state={state} />
            ))}
          </ul>
        )}
      </CardBody>
    </Card>
  );
}

function badgeOf(status: KeyStatus): { text: string; variant: BadgeVariant } {
  switch (status.status) {
    case "set":
      return status.source === "keychain"
        ? { text: "modelAccess.providerKey.status.setKeychain", variant: "success" }
        : { text: "modelAccess.providerKey.status.setEnv", variant: "success" };
    case "notSet":
      return { text: "modelAccess.providerKey.status.notSet", variant: "flagged" };
    case "unavailable":
      return { text: "modelAccess.providerKey.status.unavailable", variant: "warning" };
  }
}

// One provider's key. The typed key lives only in this row's field: a key
// the provider refused stays there under the refusal, to be corrected; a
// saved key is emptied from it. The change that carried a key is dropped
// once it settles, so no copy of it stays anywhere else in the page.
function KeyRow({ state }: { state: ProviderKeyState }) {
  const { t } = useTranslation("settings");
  const [typed, setTyped] = useState("");
  const [failure, setFailure] = useState<string>();
  const [confirming, setConfirming] = useState(false);
  const save = useSetProviderKey();
  const remove = useDeleteProviderKey();
  const name = providerDisplayName(state.provider);
  const { status } = state;
  const unavailable = status.status === "unavailable";
  const badge = badgeOf(status);

  // Enter in the field sends the key, as the Save button does.
  const onSave = (event: FormEvent) => {
    event.preventDefault();
    if (unavailable || typed === "" || save.isPending) return;
    setFailure(undefined);
    save.mutate(
      { provider: state.provider, key: typed },
      {
        onSuccess: () => {
          setTyped("");
          toast.success(t("modelAccess.providerKey.saved"));
        },
        onError: (error) => setFailure(errorText(error, "")),
        onSettled: () => save.reset(),
      },
    );
  };

  const onRemove = () => {
    if (!confirming) {
      setConfirming(true);
      return;
    }
    remove.mutate(state.provider, { onSuccess: () => setConfirming(false) });
  };

  return (
    <li className="flex flex-col gap-2 py-3" data-testid="key-row" data-provider={state.provider}>
      <div className="flex flex-wrap items-center gap-2">
        <span className="font-medium">{name}</span>
        <Badge variant={badge.variant} size="sm">
          {t(badge.text as "modelAccess.providerKey.status.notSet")}
        </Badge>
      </div>
      {status.status === "set" && (
        <p className="text-sm text-ink-2">
          {status.source === "env"
            ? t("modelAccess.providerKey.sourceHintEnv", { envVar: providerKeyVariable(state.provider) })
            : t("modelAccess.providerKey.sourceHintKeychain")}
        </p>
      )}
      {status.status === "unavailable" && <p className="text-sm text-ink-3">{status.detail}</p>}
      <form className="flex flex-wrap items-end gap-2" onSubmit={onSave}>
        <div className="min-w-0 flex-1">
          <TextField
            id={`provider-key-${state.provider}`}
            type="password"
            autoComplete="off"
            label={t("modelAccess.providerKey.inputLabel", { provider: name })}
            placeholder={t("modelAccess.providerKey.inputPlaceholder")}
            hint={t("modelAccess.providerKey.inputHint")}
            value={typed}
            disabled={unavailable}
            onChange={(event) => setTyped(event.target.value)}
          />
        </div>
        <Button type="submit" size="sm" loading={save.isPending} disabled={unavailable || typed === ""}>
          {save.isPending ? t("modelAccess.providerKey.saving") : t("modelAccess.providerKey.save")}
        </Button>
        {status.status === "set" && (
          <Button size="sm" variant={confirming ? "outline" : "ghost"} loading={remove.isPending} onClick={onRemove}>
            {remove.isPending
              ? t("modelAccess.providerKey.removing")
              : confirming
                ? t("modelAccess.providerKey.removeConfirm")
                : t("modelAccess.providerKey.remove")}
          </Button>
        )}
      </form>
      {failure !== undefined && (
        <div role="alert" className="alert alert-error py-2 text-sm">
          {t("modelAccess.providerKey.saveFailed", { error: failure })}
        </div>
      )}
    </li>
  );
}
