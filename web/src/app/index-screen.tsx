import { useNavigate, useRouter } from "@tanstack/react-router";
import { useEffect, useState } from "react";
import { useMatters } from "../features/matters/api";
import { OnboardingScreen } from "../features/onboarding/onboarding-screen";
import { useProviderKeyStates } from "../features/settings/api";

// What "/" shows: nothing while the matters and the key states load; then
// the matters list once there is a matter or a key (or the user dismissed
// the first-run screen during this visit), else the first-run screen. A
// failed read counts as empty. The rule follows the data: a key saved on the
// first-run screen moves on by itself once the key states are read again.
export default function IndexScreen() {
  const navigate = useNavigate();
  const router = useRouter();
  const matters = useMatters();
  const keyStates = useProviderKeyStates();
  const [dismissed, setDismissed] = useState(false);
  // Once both reads have settled, a later fetch of a read without data (the
  // key card on the first-run screen fetches its failed read again) must not
  // blank the screen, or the card would be unmounted and mounted for ever.
  const [settled, setSettled] = useState(false);

  // Nearly every launch goes on to the roster: its code is fetched while the
  // reads that decide it are still on their way, not after them.
  useEffect(() => {
    void router.loadRouteChunk(router.routesById["/matters/"]);
  }, [router]);

  const loading = !settled && (matters.isPending || keyStates.isPending);
  useEffect(() => {
    if (!loading) setSettled(true);
  }, [loading]);
  const leave =
    !loading &&
    (dismissed ||
      (matters.data?.length ?? 0) > 0 ||
      (keyStates.data ?? []).some((state) => state.status.status === "set"));

  useEffect(() => {
    if (leave) void navigate({ to: "/matters", replace: true });
  }, [leave, navigate]);

  if (loading || leave) return null;
  return <OnboardingScreen onDismiss={() => setDismissed(true)} />;
}
