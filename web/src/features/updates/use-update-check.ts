import { useCallback, useEffect, useState } from "react";
import { checkSignedUpdate, downloadAndInstall, restartApp, updatesApi } from "../../lib/ipc";

export type UpdateState =
  | { status: "idle" }
  | { status: "checking" }
  | { status: "upToDate" }
  | { status: "available"; version: string; downloadUrl: string; canInstall: boolean }
  | { status: "downloading"; downloaded: number; total?: number }
  | { status: "failed"; message: string };

const dailyMs = 86_400_000;

function failureText(error: unknown): string {
  return typeof error === "string" ? error : error instanceof Error ? error.message : String(error);
}

// Looks for a newer version both ways at once: the shell's signed updater
// (which can install) and the plain native check (which can only point to a
// download). Checks when mounted and once a day; each instance keeps its own
// state, so the banner and the status screen do not disturb each other.
export function useUpdateCheck() {
  const [state, setState] = useState<UpdateState>({ status: "idle" });

  const check = useCallback(async (manual: boolean) => {
    setState({ status: "checking" });
    const [plain, signed] = await Promise.allSettled([updatesApi.checkUpdateFallback(), checkSignedUpdate()]);
    const signedUpdate = signed.status === "fulfilled" ? signed.value : null;
    const fallback = plain.status === "fulfilled" ? plain.value : null;
    if (signedUpdate) {
      setState({
        status: "available",
        version: signedUpdate.version,
        downloadUrl: fallback?.downloadUrl ?? "",
        canInstall: true,
      });
    } else if (fallback) {
      setState({
        status: "available",
        version: fallback.version,
        downloadUrl: fallback.downloadUrl,
        canInstall: false,
      });
    } else if (plain.status === "rejected") {
      setState(manual ? { status: "failed", message: failureText(plain.reason) } : { status: "idle" });
    } else {
      setState({ status: "upToDate" });
    }
  }, []);

  useEffect(() => {
    void check(false);
    const timer = setInterval(() => void check(false), dailyMs);
    return () => clearInterval(timer);
  }, [check]);

  const checkNow = useCallback(() => check(true), [check]);

  const installAndRestart = useCallback(async () => {
    try {
      const update = await checkSignedUpdate();
      if (!update) {
        setState({ status: "upToDate" });
        return;
      }
      let downloaded = 0;
      let total: number | undefined;
      setState({ status: "downloading", downloaded: 0 });
      await downloadAndInstall(update, (progress) => {
        if (progress.event === "Started") {
          total = progress.data.contentLength;
          downloaded = 0;
          setState({ status: "downloading", downloaded, total });
        } else if (progress.event === "Progress") {
          downloaded += progress.data.chunkLength;
          setState({ status: "downloading", downloaded, total });
        }
      });
      await restartApp();
    } catch (error) {
      setState({ status: "failed", message: failureText(error) });
    }
  }, []);

  return { state, checkNow, installAndRestart };
}

// The share downloaded, 0 to 100, or undefined when the total is not known.
export function downloadPercent(downloaded: number, total?: number): number | undefined {
  if (total === undefined || total <= 0) return undefined;
  return Math.min(100, Math.round((downloaded * 100) / total));
}
