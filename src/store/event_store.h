#pragma once

// The event store in one include: records and errors, opening, appending,
// reading, listing and rehydrating (see sql_event_store.h for the map).

#include "store/append.h"
#include "store/errors.h"
#include "store/event_codec.h"
#include "store/list.h"
#include "store/open.h"
#include "store/read.h"
#include "store/records.h"
#include "store/rehydrate.h"
#include "store/sql_event_store.h"
