#pragma once

#include "CliArgs.h"

#include <vector>

namespace quarlo::cli {

class Session;

// Applies the edits to the image in memory, the way the pages would: in the order given, but
// the variable edits all at once (one walk of the list, one move of what lies behind it) and
// the switch edits on one fill of theirs. Throws QuarloError at the first edit, in
// the order given, that the save cannot take; the image may then hold other edits, so the
// caller must not save.
void applyEdits(Session& session, const std::vector<Edit>& edits);

// Points the actor edits at the stored actor with this id (--actor). Throws QuarloError
// (Refused) naming the ids the save has when it has no such actor.
void selectActor(Session& session, int64_t id);

} // namespace quarlo::cli
