#pragma once

#include "CliArgs.h"

#include <vector>

namespace quarlo::cli {

class Session;

// Applies one edit to the image in memory, the way the page would. Throws CliError (data
// error) when the save cannot take it; the image may then hold earlier edits, so the caller
// must not save.
void ApplyEdit(Session& session, const Edit& edit);

// Points the actor edits at the stored actor with this id (--actor). Throws CliError (data
// error) naming the ids the save has when it has no such actor.
void SelectActor(Session& session, int64_t id);

} // namespace quarlo::cli
