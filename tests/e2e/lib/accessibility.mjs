// An accessibility scan of whatever the real window shows, in both themes.
// Any end-to-end test can call `scanAccessibility(app, label)` once its
// screen (or dialog) is on show; the scan fails the test on any serious or
// critical finding and names each one with the elements it concerns.

import assert from "node:assert/strict";

import { AxeBuilder } from "@axe-core/webdriverjs";

export const THEMES = ["pellarion-light", "pellarion-dark"];

const BLOCKING = new Set(["serious", "critical"]);

// Shows `theme` and jumps every transition it started to its end, so the
// contrast check sees the final colours. (Spinners run forever; they are
// left alone.)
async function showTheme(driver, theme) {
  await driver.executeAsyncScript(
    `const [theme, done] = arguments;
     document.documentElement.dataset.theme = theme;
     requestAnimationFrame(() => {
       for (const animation of document.getAnimations()) {
         if (animation.effect?.getComputedTiming().endTime !== Infinity) animation.finish();
       }
       requestAnimationFrame(() => done());
     });`,
    theme,
  );
}

function describeFindings(label, theme, violations) {
  return violations
    .map(({ id, impact, help, nodes }) => {
      const where = nodes
        .slice(0, 5)
        .map((node) => `    ${node.target.join(" ")}: ${node.failureSummary?.split("\n").join(" ")}`)
        .join("\n");
      return `${label} (${theme}): ${impact} ${id}: ${help}\n${where}`;
    })
    .join("\n");
}

// The findings of one scan of the current page in `theme`, serious and
// critical only.
export async function blockingFindings(app, theme) {
  await showTheme(app.driver, theme);
  // The page cannot open the blank window in which axe would merge partial
  // results, so the whole scan runs inside the page.
  const results = await new AxeBuilder(app.driver).setLegacyMode(true).analyze();
  return results.violations.filter((violation) => BLOCKING.has(violation.impact));
}

// Scans the page in each theme, then puts back the theme it found.
export async function scanAccessibility(app, label) {
  const original = await app.driver.executeScript("return document.documentElement.dataset.theme");
  const report = [];
  try {
    for (const theme of THEMES) {
      const findings = await blockingFindings(app, theme);
      if (findings.length > 0) report.push(describeFindings(label, theme, findings));
    }
  } finally {
    await showTheme(app.driver, original);
  }
  assert.equal(report.join("\n"), "", `accessibility findings on ${label}`);
}
