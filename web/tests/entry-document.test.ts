// @vitest-environment node
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";

// The native shell serves the entry document under a policy that admits no
// inline script or style and no policy of the page's own.
test("the entry document holds nothing the content-security policy would refuse", () => {
  const html = readFileSync(join(process.cwd(), "index.html"), "utf8");
  expect(html).toMatch(/<html lang="en" data-theme="pellarion-light">/);
  expect(html).toContain('<div id="root"></div>');
  expect(html).toContain('<link rel="icon" type="image/svg+xml" href="/favicon.svg" />');
  const scripts = [...html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/g)];
  expect(scripts).toHaveLength(1);
  expect(scripts[0][1]).toContain('type="module"');
  expect(scripts[0][2].trim()).toBe("");
  expect(html).not.toMatch(/<style|\son[a-z]+=|http-equiv/i);
});
