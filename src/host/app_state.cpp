#include "host/app_state.h"

#include <utility>

namespace pelr::host {

namespace {

// Destroys what `field` held now, leaving it empty.
template <class T>
void release(T& field) {
  [[maybe_unused]] T released = std::move(field);
}

}  // namespace

AppState::~AppState() {
  release(notifications);
  release(commands);
  release(projection);
  release(read_pool);
  release(read_cache);
  release(chat_memory);
  release(extraction_recorder);
  release(settings);
  release(event_store);
  release(key_store);
  release(key_verifier);
  release(data_dir);
}

}  // namespace pelr::host
