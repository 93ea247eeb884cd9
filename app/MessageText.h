#pragma once

#include "QuarloError.h"

#include <QString>

namespace quarlo {

// A message of the Qt-free layers in the user's language: each template translated (context
// "Message"), its arguments put in; a text made without an id is shown as it is.
QString messageText(const Message& message);
QString messageText(const Error& error);

// A caption the core names a value by (a statistic's, msg::StatCaptions) in the user's language.
QString captionText(const std::string& caption);

} // namespace quarlo
