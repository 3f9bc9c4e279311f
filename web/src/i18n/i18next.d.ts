import type { resources } from "./index";

// Lookups are checked against the catalogue at compile time.
declare module "i18next" {
  interface CustomTypeOptions {
    defaultNS: "common";
    resources: (typeof resources)["en"];
  }
}
