#pragma once

#include "CliArgs.h"

#include <vector>

namespace quarlo::cli {

class Session;

// Applies one edit to the image in memory, the way the page would. Throws CliError (data
// error) when the save cannot take it; the image may then hold earlier edits, so the caller
// must not save.
void ApplyEdit(Session& session, const Edit& edit);

} // namespace quarlo::cli
