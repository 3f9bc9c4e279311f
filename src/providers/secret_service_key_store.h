#pragma once

#include <string>

#include "providers/key_store.h"

namespace pelr::providers {

// The KeyStore of the desktop: the Secret Service (gnome-keyring, KWallet)
// over D-Bus through libsecret. One item per secret in the default (login)
// collection, found by the attributes {service, account} and labelled
// "{account}.{service}"; the secret is stored as UTF-8 text.
//
// Entries are held to the limits the credential store of the other desktop
// platform has, so a key stored here would fit there too: account at most
// 513 UTF-16 units, the label at most 32,767, the secret at most 2,560
// bytes as UTF-16; names and secrets must be UTF-8. A longer or broken value
// is refused with kBackend and nothing is written.
//
// Failures: `get` and `probe` report a store that cannot be reached (no
// session bus, no Secret Service, a locked collection) as kUnavailable;
// `set` and `remove` report every failure as kBackend, as does `get` for a
// stored secret that is not UTF-8. Each call is a blocking D-Bus round trip
// (an unlock prompt may wait for the user): call from worker threads only.
// Thread-safe; keeps no state but the service name.
class SecretServiceKeyStore final : public KeyStore {
 public:
  explicit SecretServiceKeyStore(std::string service);

  Result<void> set(std::string_view account, std::string_view secret) override;
  Result<std::optional<std::string>> get(std::string_view account) override;
  Result<void> remove(std::string_view account) override;
  Result<void> probe() override;

 private:
  Result<void> check_entry(std::string_view account) const;

  std::string service_;
};

}  // namespace pelr::providers
