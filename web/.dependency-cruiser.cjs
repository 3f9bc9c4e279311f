// The front end's floors, read from its imports: app/ composes the features;
// a feature uses lib/, components/ and i18n/ (and another feature's api or
// screens where it must), never app/; lib/ is the ground floor and
// components/ stands on it, and neither reaches up into a feature. No module
// may come back to itself through its imports. `npm test` runs this check.
/** @type {import('dependency-cruiser').IConfiguration} */
module.exports = {
  forbidden: [
    {
      name: "no-circular",
      severity: "error",
      comment: "A circle of imports: split out what both sides need.",
      from: {},
      to: { circular: true },
    },
    {
      name: "features-not-into-app",
      severity: "error",
      comment: "app/ composes the features; move what a feature needs from it into lib/ or components/.",
      from: { path: "^src/features/" },
      to: { path: "^src/app/" },
    },
    {
      name: "shared-not-into-features",
      severity: "error",
      comment: "lib/ and components/ serve every feature and know none of them: pass what they need in.",
      from: { path: "^src/(lib|components)/" },
      to: { path: "^src/(features|app)/" },
    },
    {
      name: "lib-not-into-components",
      severity: "error",
      comment: "lib/ is the ground floor: it draws nothing.",
      from: { path: "^src/lib/" },
      to: { path: "^src/components/" },
    },
  ],
  options: {
    doNotFollow: { path: "node_modules" },
    exclude: { path: "^src/.*\\.d\\.ts$" },
    tsPreCompilationDeps: true,
    tsConfig: { fileName: "tsconfig.app.json" },
    enhancedResolveOptions: {
      exportsFields: ["exports"],
      conditionNames: ["import", "require", "node", "default", "types"],
      extensions: [".ts", ".tsx", ".js", ".mjs", ".cjs", ".json"],
    },
  },
};
