/*
 * Stores, reads and deletes secrets as items of the desktop Secret Service through libsecret's
 * blocking calls. Each public operation first runs check_entry, so a name that breaks the limits
 * is refused before the service is contacted. The same two attributes, service and account, are
 * used to store, find and clear an item; the label is built for storing alone. GError and
 * SecretValue results go straight into owning pointers, so every return path frees them.
 */
#include "providers/secret_service_key_store.h"

#include <fmt/format.h>
#include <libsecret/secret.h>

#include <memory>

#include "base/unicode.h"

namespace pelr::providers {
namespace {

constexpr std::size_t kMaxAccountUnits = 513;
constexpr std::size_t kMaxLabelUnits = 32'767;
constexpr std::size_t kMaxSecretBytes = 2'560;

// Lookups match the attributes only, so the schema name is informational.
const SecretSchema kSchema = {
    "org.pellarion.Secret",
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
};

struct ErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
struct ValueDeleter {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;

// Counts what the text would take in UTF-16 without converting it. Callers validate the text as
// UTF-8 first. A code point above U+FFFF needs a surrogate pair: U+1F600 is four bytes here and
// counts as 2, while "é" is two bytes and counts as 1.
std::size_t utf16_units(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    auto decoded = base::decode_utf8_at(text, pos);
    units += decoded.value > 0xFFFF ? 2 : 1;
    pos += decoded.size;
  }
  return units;
}

// Copes with a null error, because set also comes here when the store call returns false without
// giving one.
std::string describe(const GError* error) {
  return error != nullptr && error->message != nullptr ? error->message : "unknown failure";
}

}  // namespace

SecretServiceKeyStore::SecretServiceKeyStore(std::string service) : service_(std::move(service)) {}

// Validation comes before the length checks because utf16_units is meant for well-formed text.
Result<void> SecretServiceKeyStore::check_entry(std::string_view account) const {
  if (!base::is_valid_utf8(account) || !base::is_valid_utf8(service_)) {
    return fail(key_store_error(KeyStoreError::kBackend, "the entry's name is not UTF-8 text"));
  }
  if (utf16_units(account) > kMaxAccountUnits) {
    return fail(key_store_error(
        KeyStoreError::kBackend,
        fmt::format("the account name is longer than {} characters", kMaxAccountUnits)));
  }
  // The 1 is the dot that set puts between account and service in the label. With an account of
  // 513 units the service may have at most 32,253.
  if (utf16_units(account) + 1 + utf16_units(service_) > kMaxLabelUnits) {
    return fail(key_store_error(
        KeyStoreError::kBackend,
        fmt::format("the entry's name is longer than {} characters", kMaxLabelUnits)));
  }
  return {};
}

Result<void> SecretServiceKeyStore::set(std::string_view account, std::string_view secret) {
  if (auto checked = check_entry(account); !checked) return checked;
  if (!base::is_valid_utf8(secret)) {
    return fail(key_store_error(KeyStoreError::kBackend, "the secret is not UTF-8 text"));
  }
  // The limit applies to the UTF-16 size, two bytes per unit, although UTF-8 is what gets stored:
  // 1,280 ASCII characters make exactly 2,560 bytes and pass, 1,281 do not.
  if (utf16_units(secret) * 2 > kMaxSecretBytes) {
    return fail(key_store_error(
        KeyStoreError::kBackend,
        fmt::format("the secret is longer than the store allows ({} bytes)", kMaxSecretBytes)));
  }
  // A string_view need not end in a null character, and libsecret takes the attribute values as C
  // strings, so the account is copied.
  std::string account_text(account);
  std::string label = account_text + "." + service_;
  // The explicit length lets the secret be passed without a terminator.
  std::unique_ptr<SecretValue, ValueDeleter> value(
      secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
  // GLib requires the error pointer to be null before the call.
  GError* raw_error = nullptr;
  // An item that already has these attributes is replaced. The last nullptr ends the variable list
  // of attribute pairs and must stay.
  gboolean stored = secret_password_store_binary_sync(
      &kSchema, SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(), nullptr, &raw_error,
      "service", service_.c_str(), "account", account_text.c_str(), nullptr);
  ErrorPtr error(raw_error);
  if (!stored || error)
    return fail(key_store_error(KeyStoreError::kBackend, describe(error.get())));
  return {};
}

Result<std::optional<std::string>> SecretServiceKeyStore::get(std::string_view account) {
  if (auto checked = check_entry(account); !checked) return fail(checked.error());
  std::string account_text(account);
  GError* raw_error = nullptr;
  std::unique_ptr<SecretValue, ValueDeleter> value(
      secret_password_lookup_binary_sync(&kSchema, nullptr, &raw_error, "service", service_.c_str(),
                                         "account", account_text.c_str(), nullptr));
  ErrorPtr error(raw_error);
  if (error) return fail(key_store_error(KeyStoreError::kUnavailable, describe(error.get())));
  // No value and no error means that nothing is stored for this account, which is a successful,
  // empty result.
  if (!value) return std::optional<std::string>();
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  // The bytes belong to the SecretValue, so they are copied before it is released on return.
  std::string secret(bytes, length);
  if (!base::is_valid_utf8(secret)) {
    return fail(key_store_error(KeyStoreError::kBackend, "the stored secret is not UTF-8 text"));
  }
  return std::optional<std::string>(std::move(secret));
}

Result<void> SecretServiceKeyStore::remove(std::string_view account) {
  if (auto checked = check_entry(account); !checked) return checked;
  std::string account_text(account);
  GError* raw_error = nullptr;
  secret_password_clear_sync(&kSchema, nullptr, &raw_error, "service", service_.c_str(), "account",
                             account_text.c_str(), nullptr);
  ErrorPtr error(raw_error);
  // FALSE without an error means there was nothing to delete.
  if (error) return fail(key_store_error(KeyStoreError::kBackend, describe(error.get())));
  return {};
}

Result<void> SecretServiceKeyStore::probe() {
  constexpr std::string_view kProbeAccount = "__probe__";
  // Checked here as well as in get: a bad service name gives kBackend, which the test below would
  // otherwise take for an answer from the store.
  if (auto checked = check_entry(kProbeAccount); !checked) return checked;
  auto read = get(kProbeAccount);
  // A value, none, or a value that does not decode: the store answered.
  if (!read && read.error().is(KeyStoreError::kUnavailable)) return fail(read.error());
  return {};
}

}  // namespace pelr::providers
