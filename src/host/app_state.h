#pragma once

// `AppState`: the one shared state of the running application, through which
// every command body reaches the rest of the system. It holds handles only:
// the settings live in the settings actor, the durable record in the event
// store, the queryable views in the read-model database.
//
// Only the start-up sequence (startup.h) builds it, once per launch; it is
// never changed afterwards, and command bodies receive it as `const AppState&`
// for the duration of one call. A task that outlives its call copies the
// handles it needs (each copy addresses the same actor, pool, store or bus)
// and never keeps the AppState itself.
//
// Invariants: `commands`, `chat_memory.commands` and the extraction
// recorder's actor address one command actor;
// `event_store`, `chat_memory.store` and the stores of the command and
// projection actors are one store; `read_pool` is the pool both actors write
// through. The bus's one receiver is not here: start-up hands it to the event
// bridge. Because AppState holds a reference to each actor, none of the three
// mailboxes closes while it lives.
//
// Thread-safe for reading: every handle may be used from many threads at once.

#include <filesystem>
#include <memory>

#include "actors/chat_memory.h"
#include "actors/command_messages.h"
#include "actors/extraction_recorder.h"
#include "actors/projection_actor.h"
#include "actors/settings_actor.h"
#include "base/sqlite/pool.h"
#include "host/notification.h"
#include "providers/key_store.h"
#include "providers/model_list.h"
#include "readmodel/read_cache.h"
#include "store/sql_event_store.h"

namespace pelr::host {

struct AppState {
  // Releases the fields in declaration order: the bus first, so the event
  // bridge ends before the actors and databases go.
  // (app_state.cpp lists every field; a new field joins that list.)
  ~AppState();

  NotificationSender notifications;
  actors::CommandActor commands;
  actors::ProjectionActor projection;
  base::sqlite::Pool read_pool;
  // The large listings' last answers, kept while nothing is written through
  // read_pool; one per application, so every command call shares it.
  std::shared_ptr<readmodel::ReadCache> read_cache = std::make_shared<readmodel::ReadCache>();
  actors::ChatMemory chat_memory;
  // Every text extraction is recorded through it, so that extractions read at
  // the same time share their durable writes.
  std::shared_ptr<const actors::ExtractionRecorder> extraction_recorder;
  actors::SettingsActor settings;
  std::shared_ptr<const store::SqlEventStore> event_store;
  std::shared_ptr<providers::KeyStore> key_store;
  std::shared_ptr<const providers::KeyVerifier> key_verifier;
  std::filesystem::path data_dir;  // the application data folder
};

}  // namespace pelr::host
