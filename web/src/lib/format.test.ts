// @vitest-environment node
import { describe, expect, test } from "vitest";
import { formatDate, formatDateTime, formatRelative, formatSize } from "./format";

describe("formats", () => {
  test.each([
    [0, "0 B"],
    [512, "512 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [1_048_575, "1024.0 KB"],
    [1_048_576, "1.0 MB"],
    [5.5 * 1024 ** 3, "5.5 GB"],
    [2 ** 40, "1.0 TB"],
    [2 ** 50, "1024.0 TB"],
  ])("%d bytes is written %s", (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });

  test("dates, with and without the time, on a 24-hour clock", () => {
    const local = new Date(2026, 2, 5, 14, 7);
    expect(formatDate(local)).toBe("5 Mar 2026");
    expect(formatDateTime(local)).toBe("5 Mar 2026, 14:07");
    expect(formatDate(local.toISOString())).toBe("5 Mar 2026");
  });

  test("a recent time is said in words with 'ago'", () => {
    expect(formatRelative(new Date(Date.now() - 3 * 60 * 60 * 1000))).toBe("about 3 hours ago");
  });
});
