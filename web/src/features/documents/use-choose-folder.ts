import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { showChangeFailure } from "../../components/ui/change-failure";
import { chooseFolder, filesApi } from "../../lib/ipc";
import { queryKeys } from "../../lib/query/keys";
import { useTrustFolder } from "./api";
import { filesToAttach } from "./attachable";

// Points the matter at a folder the user picks, then offers to attach what
// it holds. `attached` is the set of attached names as the screen knows it
// when the user starts; files under those names are not offered.
export function useChooseFolder(matterId: string, attached: ReadonlySet<string>) {
  const client = useQueryClient();
  const trust = useTrustFolder(matterId);
  const [prompting, setPrompting] = useState(false);

  const choose = async () => {
    const known = attached;
    let answer: unknown;
    try {
      answer = await chooseFolder();
    } catch (error) {
      // The shell refuses a choice it cannot hand on unchanged.
      showChangeFailure(error);
      return;
    }
    // Anything but a path is a cancelled dialog.
    const path = typeof answer === "string" ? answer.trim() : "";
    if (path === "") return;
    try {
      await trust.mutateAsync(path);
    } catch {
      return; // Shown as a toast by the query cache.
    }
    try {
      const files = await client.fetchQuery({
        queryKey: queryKeys.matterFiles(matterId),
        queryFn: () => filesApi.listMatterFiles(matterId),
      });
      if (filesToAttach(files, known).length > 0) setPrompting(true);
    } catch {
      // The tab shows the failed listing itself.
    }
  };

  return { choose, trusting: trust.isPending, prompting, closePrompt: () => setPrompting(false) };
}
