#pragma once

// The whole JSON layer in one include:
//   value.h   Value, the parsed tree (ordered objects, duplicates kept, exact integers)
//   reader.h  parse(text) -> Result<Value>, strict, with places
//   writer.h  Writer and write(Value): compact (or pretty) with the exact escaping
//   errors.h  the texts of data errors (invalid type, missing field, unknown variant...)
//   codec.h   read_text<T>, read_value<T>, write(T), and Codec<T> for your types
//   record.h  Record<R>: structs as objects (or arrays) of declared fields
//   enum.h    Enum<E>: value enums as code strings
//   tagged.h  TaggedEnum<std::variant<...>>: tagged choices, tag found anywhere
//   arguments.h  Arguments: IPC command arguments with their error texts

#include "base/json/arguments.h"
#include "base/json/codec.h"
#include "base/json/enum.h"
#include "base/json/errors.h"
#include "base/json/reader.h"
#include "base/json/record.h"
#include "base/json/tagged.h"
#include "base/json/value.h"
#include "base/json/writer.h"
