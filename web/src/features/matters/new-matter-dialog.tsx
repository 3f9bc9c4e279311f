import { Plus } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { Modal } from "../../components/ui/modal";
import type { MatterDetails } from "../../lib/ipc";
import { useCreateMatter } from "./api";
import { freshMatterDetails, parseMatterDetails, type MatterFormErrors } from "./matter-details";
import { MatterDetailsForm } from "./matter-details-form";

// The New matter button and its dialog. Each opening starts from a fresh
// form; a failed create keeps the dialog open with what was typed (the toast
// says why).
export function NewMatterButton() {
  const { t } = useTranslation("matters");
  const create = useCreateMatter();
  const [open, setOpen] = useState(false);
  const [value, setValue] = useState<MatterDetails>(freshMatterDetails);
  const [errors, setErrors] = useState<MatterFormErrors>({});

  const openDialog = () => {
    setValue(freshMatterDetails());
    setErrors({});
    create.reset();
    setOpen(true);
  };

  const submit = async () => {
    const parsed = parseMatterDetails(value);
    if (!parsed.ok) {
      setErrors(parsed.errors);
      return;
    }
    setErrors({});
    try {
      await create.mutateAsync(parsed.details);
      setOpen(false);
    } catch {
      // Shown as a toast by the query cache; the dialog stays.
    }
  };

  return (
    <>
      <Button onClick={openDialog}>
        <Plus size={16} aria-hidden="true" />
        {t("list.newMatterButton")}
      </Button>
      <Modal
        open={open}
        heading={t("list.newMatterModal.heading")}
        onClose={() => setOpen(false)}
        onSubmit={() => void submit()}
        actions={
          <>
            <Button variant="ghost" onClick={() => setOpen(false)}>
              {t("list.newMatterModal.cancel")}
            </Button>
            <Button type="submit" loading={create.isPending}>
              {create.isPending ? t("list.newMatterModal.submitting") : t("list.newMatterModal.submit")}
            </Button>
          </>
        }
      >
        <MatterDetailsForm value={value} errors={errors} onChange={setValue} />
      </Modal>
    </>
  );
}
