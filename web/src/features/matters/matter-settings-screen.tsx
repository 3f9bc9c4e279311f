import { useNavigate } from "@tanstack/react-router";
import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { NativeText } from "../../components/ui/native-text";
import { errorText } from "../../lib/error-text";
import type { MatterDetails, MatterSummary } from "../../lib/ipc";
import { useCloseMatter, useDeleteMatter, useEditMatter, useMatter, useReopenMatter } from "./api";
import { DeleteMatterModal } from "./delete-matter-modal";
import { parseMatterDetails, type MatterFormErrors } from "./matter-details";
import { MatterDetailsForm } from "./matter-details-form";
import { useMatterId } from "./matter-layout";
import { dayOf } from "../../lib/when";

export default function MatterSettingsScreen() {
  const { t } = useTranslation("matters");
  const matterId = useMatterId();
  const summary = useMatter(matterId);

  if (summary.isPending) return <p className="p-6">{t("detail.loading")}</p>;
  if (summary.isError) {
    return (
      <p role="alert" className="p-6 text-error">
        <NativeText text={t("detail.error", { error: errorText(summary.error, "") })} />
      </p>
    );
  }
  // Keyed by the matter so that moving straight to another matter's settings
  // starts a fresh form instead of saving this one's details onto that matter.
  return <MatterSettings key={summary.data.matter.id} summary={summary.data} />;
}

function MatterSettings({ summary }: { summary: MatterSummary }) {
  const { t } = useTranslation("matters");
  const { matter } = summary;
  return (
    <section className="flex max-w-3xl flex-col gap-8 p-6">
      <header>
        <h2 className="font-doc text-xl">{t("settings.heading")}</h2>
        <p className="text-ink-2">{t("settings.intro")}</p>
      </header>
      <Section heading={t("settings.detailsHeading")}>
        <DetailsEditor summary={summary} />
      </Section>
      <Section heading={t("settings.fixedHeading")}>
        <p className="text-ink-2">{t("settings.fixedIntro")}</p>
        <dl className="grid grid-cols-2 gap-3">
          <div>
            <dt className="font-record text-xs uppercase tracking-wide text-ink-3">
              {t("settings.matterNumberLabel")}
            </dt>
            <dd className="font-record">{matter.matterNumber}</dd>
          </div>
          <div>
            <dt className="font-record text-xs uppercase tracking-wide text-ink-3">{t("settings.openedOnLabel")}</dt>
            <dd>{dayOf(matter.openedOn)}</dd>
          </div>
        </dl>
      </Section>
      <Section heading={t("settings.dangerHeading")}>
        <StatusAndRemoval summary={summary} />
      </Section>
    </section>
  );
}

function Section({ heading, children }: { heading: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-3">
      <h3 className="font-medium">{heading}</h3>
      {children}
    </section>
  );
}

// The form takes the matter's values once, when the tab opens: a later
// refresh of the matter does not overwrite what is being typed.
function DetailsEditor({ summary }: { summary: MatterSummary }) {
  const { t } = useTranslation("matters");
  const { matter } = summary;
  const edit = useEditMatter(matter.id);
  const [value, setValue] = useState<MatterDetails>(() => ({
    title: matter.title,
    client: matter.client,
    governingLaw: matter.governingLaw,
    jurisdictions: [...matter.jurisdictions],
  }));
  const [errors, setErrors] = useState<MatterFormErrors>({});
  const [saved, setSaved] = useState(false);

  const change = (next: MatterDetails) => {
    setSaved(false);
    setValue(next);
  };

  const save = async () => {
    setSaved(false);
    const parsed = parseMatterDetails(value);
    if (!parsed.ok) {
      setErrors(parsed.errors);
      return;
    }
    setErrors({});
    try {
      await edit.mutateAsync(parsed.details);
      setSaved(true);
    } catch {
      // Shown as a toast.
    }
  };

  return (
    <form
      noValidate
      className="flex flex-col gap-4"
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
    >
      <MatterDetailsForm value={value} errors={errors} onChange={change} />
      <div className="flex items-center gap-3">
        <Button type="submit" loading={edit.isPending}>
          {edit.isPending ? t("settings.saving") : t("settings.save")}
        </Button>
        {saved && (
          <span role="status" className="text-success">
            {t("settings.saved")}
          </span>
        )}
      </div>
    </form>
  );
}

function StatusAndRemoval({ summary }: { summary: MatterSummary }) {
  const { t } = useTranslation("matters");
  const { matter } = summary;
  const navigate = useNavigate();
  const close = useCloseMatter();
  const reopen = useReopenMatter();
  const remove = useDeleteMatter();
  const [asking, setAsking] = useState(false);

  const confirmDelete = async () => {
    setAsking(false);
    try {
      await remove.mutateAsync(matter.id);
      await navigate({ to: "/matters" });
    } catch {
      // Shown as a toast; the user stays on this tab.
    }
  };

  const closed = matter.status === "closed";
  return (
    <div className="flex flex-col divide-y divide-line rounded-box border border-line">
      {closed ? (
        <Row
          title={t("settings.reopenTitle")}
          body={t("settings.reopenBody")}
          action={
            <Button variant="outline" size="sm" disabled={reopen.isPending} onClick={() => reopen.mutate(matter.id)}>
              {t("settings.reopenButton")}
            </Button>
          }
        />
      ) : (
        <Row
          title={t("settings.closeTitle")}
          body={t("settings.closeBody")}
          action={
            <Button variant="outline" size="sm" disabled={close.isPending} onClick={() => close.mutate(matter.id)}>
              {t("settings.closeButton")}
            </Button>
          }
        />
      )}
      <Row
        title={t("settings.deleteTitle")}
        body={t("settings.deleteBody")}
        action={
          <Button variant="outline" size="sm" className="btn-error" onClick={() => setAsking(true)}>
            {t("settings.deleteButton")}
          </Button>
        }
      />
      <DeleteMatterModal
        title={asking ? matter.title : undefined}
        withCaveat={false}
        busy={remove.isPending}
        onCancel={() => setAsking(false)}
        onConfirm={() => void confirmDelete()}
      />
    </div>
  );
}

function Row({ title, body, action }: { title: string; body: string; action: ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-4 p-4">
      <div>
        <p className="font-medium">{title}</p>
        <p className="text-sm text-ink-2">{body}</p>
      </div>
      {action}
    </div>
  );
}
