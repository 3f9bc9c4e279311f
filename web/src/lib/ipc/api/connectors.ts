import type { Invoke } from "./invoke";
import type { Connector } from "../types";

export function createConnectorsApi(invoke: Invoke) {
  return {
    listConnectors: () => invoke("list_connectors", {}) as Promise<Connector[]>,
    // The native side reads an absent header and a null one alike; the key is
    // always sent so the call's shape never depends on the caller.
    addConnector: (name: string, url: string, tokenHeader?: string | null) =>
      invoke("add_connector", { name, url, tokenHeader: tokenHeader ?? null }) as Promise<null>,
    removeConnector: (name: string) => invoke("remove_connector", { name }) as Promise<null>,
    setConnectorEnabled: (name: string, enabled: boolean) =>
      invoke("set_connector_enabled", { name, enabled }) as Promise<null>,
    setConnectorToken: (name: string, token: string) => invoke("set_connector_token", { name, token }) as Promise<null>,
    deleteConnectorToken: (name: string) => invoke("delete_connector_token", { name }) as Promise<null>,
    listConnectorTools: (name: string) => invoke("list_connector_tools", { name }) as Promise<string[]>,
  };
}
