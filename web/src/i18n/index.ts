import i18next from "i18next";
import { initReactI18next } from "react-i18next";
import chat from "./locales/en/chat";
import common from "./locales/en/common";
import documents from "./locales/en/documents";
import drafting from "./locales/en/drafting";
import matters from "./locales/en/matters";
import onboarding from "./locales/en/onboarding";
import playbooks from "./locales/en/playbooks";
import review from "./locales/en/review";
import settings from "./locales/en/settings";
import tabular from "./locales/en/tabular";

export const resources = {
  en: { common, matters, documents, chat, review, settings, playbooks, tabular, drafting, onboarding },
};

export const namespaces = Object.keys(resources.en) as (keyof typeof resources.en)[];

// The one catalogue of the front end, ready before the first render: the
// resources are compiled in and initialisation is synchronous.
export const i18n = i18next.createInstance();

void i18n.use(initReactI18next).init({
  resources,
  lng: "en",
  fallbackLng: "en",
  ns: namespaces,
  defaultNS: "common",
  initAsync: false,
  // React renders texts as text, never as markup, so values go in unescaped.
  // A placeholder without a value stays as written, and a value is never
  // read as a further placeholder (the library's defaults).
  interpolation: { escapeValue: false },
  returnNull: false,
  showSupportNotice: false,
});
