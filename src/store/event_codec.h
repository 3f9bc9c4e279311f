#pragma once

// The store is generic over `EventCodec` (base/event_codec.h): how the events
// of one stream type become the text of the `data` column and back. It knows
// nothing else about the events it keeps.

#include "base/event_codec.h"

namespace pelr::store {

using base::EventCodec;

}  // namespace pelr::store
