// The field codec by declaration only, for headers that declare the codec of a type of their own
// (engine/assets/Fields.h holds the codecs of the common types).
#pragma once

#include "engine/assets/JsonFwd.h"

namespace Engine {

struct LoadContext;
struct SaveContext;

// How a field of type F is read from a data file and written back:
//   static void Read(const Json&, F&, const LoadContext&);
//   static void Write(const F&, Json& out, const SaveContext&);
template <class F, class Enable = void> struct FieldCodec;

} // namespace Engine
