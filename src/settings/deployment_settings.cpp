/*
 * Passes settings reads and changes on to actors and writes settings as JSON. A read asks the
 * settings actor directly, while a change goes to the command actor and carries the reference to
 * the settings actor with it.
 */
#include "settings/deployment_settings.h"

#include "actors/command_messages.h"
#include "actors/settings_actor.h"
#include "base/json/codec.h"
#include "base/json/writer.h"
#include "domain/settings/deployment_settings_json.h"

namespace pelr::settings {

using domain::settings::DeploymentSettings;

Result<DeploymentSettings> read_deployment_settings(const host::AppState& state) {
  return actors::ask(state.settings, actors::GetSettings{});
}

Result<void> update_settings(const host::AppState& state, domain::settings::SettingsEvent change) {
  return actors::ask_command(state.commands,
                             actors::ChangeSettings{std::move(change), state.settings});
}

std::string deployment_settings_json(const DeploymentSettings& settings) {
  json::Writer w;
  w.begin_object();
  w.key("modelTier");
  json::encode(w, settings.tier);
  // The test covers the key as well, because a key without a value would be malformed JSON.
  if (settings.general) {
    w.key("providerSelection");
    json::encode(w, *settings.general);
  }
  w.key("roleSelections");
  json::encode(w, settings.roles);
  w.key("corpusMode");
  json::encode(w, settings.corpus_mode);
  w.end_object();
  return w.take();
}

}  // namespace pelr::settings
