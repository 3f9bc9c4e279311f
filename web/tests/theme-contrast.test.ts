// @vitest-environment node
import { readFileSync } from "node:fs";
import { describe, expect, test } from "vitest";

// Every pairing of text and background that the themes offer reaches the
// 4.5:1 contrast of ordinary text, in both themes: each colour with its own
// content colour (badges, buttons, alerts), the colours that are also used as
// text on the page, and the three inks on the three page shades. The scan in
// the real window sees only the colours a screen happens to show; this sees
// them all.

type Rgb = [number, number, number];

// OKLCH to linear sRGB (Björn Ottosson's matrices), clipped to the gamut.
function linearRgb(lightness: number, chroma: number, hue: number): Rgb {
  const a = chroma * Math.cos((hue * Math.PI) / 180);
  const b = chroma * Math.sin((hue * Math.PI) / 180);
  const l = (lightness + 0.3963377774 * a + 0.2158037573 * b) ** 3;
  const m = (lightness - 0.1055613458 * a - 0.0638541728 * b) ** 3;
  const s = (lightness - 0.0894841775 * a - 1.291485548 * b) ** 3;
  const clip = (v: number) => Math.min(Math.max(v, 0), 1);
  return [
    clip(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
    clip(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
    clip(-0.0041960863 * l - 0.7034186147 * m + 1.707614701 * s),
  ];
}

function contrast(one: Rgb, two: Rgb): number {
  const luminance = ([r, g, b]: Rgb) => 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const [light, dark] = [luminance(one), luminance(two)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

function themes(): Map<string, Map<string, Rgb>> {
  const css = readFileSync(new URL("../src/styles.css", import.meta.url), "utf8");
  const found = new Map<string, Map<string, Rgb>>();
  for (const [, name, body] of css.matchAll(/name: "([\w-]+)";([^}]*)}/g)) {
    const colours = new Map<string, Rgb>();
    for (const [, key, l, c, h] of body.matchAll(/--([\w-]+): oklch\(([\d.]+)% ([\d.]+) ([\d.]+)\);/g)) {
      colours.set(key, linearRgb(Number(l) / 100, Number(c), Number(h)));
    }
    found.set(name, colours);
  }
  return found;
}

const semantic = ["primary", "secondary", "accent", "neutral", "info", "success", "warning", "error"];
const pages = ["color-base-100", "color-base-200", "color-base-300"];

function pairs(): [string, string][] {
  return [
    ...semantic.map((name): [string, string] => [`color-${name}`, `color-${name}-content`]),
    ...semantic.map((name): [string, string] => [`color-${name}`, "color-base-100"]),
    ...["color-base-content", "pn-ink-2", "pn-ink-3"].flatMap((ink) =>
      pages.map((page): [string, string] => [ink, page]),
    ),
  ];
}

describe.each(["pellarion-light", "pellarion-dark"])("%s", (theme) => {
  test.each(pairs())("%s on %s reaches 4.5:1", (text, background) => {
    const colours = themes().get(theme)!;
    expect(colours.has(text) && colours.has(background), `${text} or ${background} missing`).toBe(true);
    expect(contrast(colours.get(text)!, colours.get(background)!)).toBeGreaterThanOrEqual(4.5);
  });
});
