import type { CommandName } from "../command-names";

// What every family factory receives: one call of a named application
// command with its argument object (empty for commands without arguments).
export type Invoke = (cmd: CommandName, args: Record<string, unknown>) => Promise<unknown>;
