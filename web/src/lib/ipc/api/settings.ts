import type { Invoke } from "./invoke";
import type {
  CorpusMode,
  DeploymentSettings,
  ModelInfo,
  ModelRole,
  ModelTier,
  ProposedRoute,
  ProviderKeyState,
  ProviderSelection,
  RoleAssignment,
  RoutingIntent,
} from "../types";

export function createSettingsApi(invoke: Invoke) {
  return {
    getDeploymentSettings: () => invoke("get_deployment_settings", {}) as Promise<DeploymentSettings>,
    setModelTier: (tier: ModelTier) => invoke("set_model_tier", { tier }) as Promise<null>,
    setProviderSelection: (selection: ProviderSelection) =>
      invoke("set_provider_selection", { selection }) as Promise<null>,
    setCorpusMode: (mode: CorpusMode) => invoke("set_corpus_mode", { mode }) as Promise<null>,
    // A null selection clears the job's route.
    setRoleSelection: (role: ModelRole, selection: ProviderSelection | null) =>
      invoke("set_role_selection", { role, selection }) as Promise<null>,
    listModelRoles: () => invoke("list_model_roles", {}) as Promise<RoleAssignment[]>,
    listProviderModels: (provider: string) => invoke("list_provider_models", { provider }) as Promise<ModelInfo[]>,
    proposeRouting: (provider: string, model: string, intent: RoutingIntent) =>
      invoke("propose_routing", { provider, model, intent }) as Promise<ProposedRoute[]>,
    listProviderKeyStates: () => invoke("list_provider_key_states", {}) as Promise<ProviderKeyState[]>,
    setProviderKey: (provider: string, key: string) => invoke("set_provider_key", { provider, key }) as Promise<null>,
    deleteProviderKey: (provider: string) => invoke("delete_provider_key", { provider }) as Promise<null>,
  };
}
