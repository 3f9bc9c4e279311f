import { Outlet } from "@tanstack/react-router";
import { useTranslation } from "react-i18next";

export default function SettingsLayout() {
  const { t } = useTranslation("settings");
  return (
    <div className="flex flex-col">
      <header className="border-b border-line px-6 py-4">
        <h1 className="font-doc text-2xl">{t("page.heading")}</h1>
        <p className="text-ink-2">{t("page.subheading")}</p>
      </header>
      <Outlet />
    </div>
  );
}
