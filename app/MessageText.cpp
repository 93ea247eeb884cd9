/*
 * Turns messages built without Qt into text in the user's language. Each part's template is
 * translated and its arguments are put in; an argument may itself be made of parts, so argText and
 * partText call each other until only plain text remains. The parts are then joined in order with
 * nothing between them.
 */
#include "MessageText.h"

#include <QCoreApplication>

namespace quarlo {

namespace {

QString partText(const MessagePart& part);

QString argText(const MessageArg& arg)
{
    if (arg.parts.empty())
        return QString::fromStdString(arg.text);
    QString text;
    for (const MessagePart& part : arg.parts)
        text += partText(part);
    return text;
}

QString partText(const MessagePart& part)
{
    if (!part.id)
        return part.args.empty() ? QString() : argText(part.args.front());
    // one pass, as the English text was made: an argument holding "%2" stays as it is
    const QString templ = QCoreApplication::translate("Message", part.id);
    QString out;
    out.reserve(templ.size() + 32);
    for (qsizetype i = 0; i < templ.size(); ++i) {
        const QChar c = templ[i];
        // Only one digit is read, so "%12" is argument 1 followed by a "2". With one argument,
        // "%2" fails the size check below and is copied unchanged.
        if (c == u'%' && i + 1 < templ.size() && templ[i + 1] >= u'1' && templ[i + 1] <= u'9') {
            const auto n = static_cast<size_t>(templ[i + 1].unicode() - u'1');
            if (n < part.args.size()) {
                out += argText(part.args[n]);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

QString messageText(const Message& message)
{
    QString text;
    for (const MessagePart& part : message.parts())
        text += partText(part);
    return text;
}

QString captionText(const std::string& caption)
{
    return QCoreApplication::translate("Message", caption.c_str());
}

QString messageText(const Error& error)
{
    return messageText(error.text());
}

} // namespace quarlo
