import type { OnPart } from "../bridge";
import type { CommandName } from "../command-names";

// What every family factory receives: one call of a named application
// command with its argument object (empty for commands without arguments),
// and for a listing what has arrived of it so far (bridge.ts).
export type Invoke = (cmd: CommandName, args: Record<string, unknown>, onPart?: OnPart) => Promise<unknown>;
