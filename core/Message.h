#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarlo {

class Message;
struct MessagePart;

// An argument of a message: a text shown as it is (a name, a number, the system's reason), or
// a message of its own, which the window translates too.
struct MessageArg {
    // defined below MessagePart: a vector of it is only complete there
    MessageArg(std::string plain);
    MessageArg(const char* plain);
    MessageArg(const Message& message);

    std::string text;               // in English
    std::vector<MessagePart> parts; // empty: a plain text
};

// One template of the message catalog with its arguments; without a template, the single
// argument is a text shown as it is.
struct MessagePart {
    const char* id = nullptr; // the English template, "%1".."%9" for the arguments
    std::vector<MessageArg> args;
};

inline MessageArg::MessageArg(std::string plain) : text(std::move(plain)) {}
inline MessageArg::MessageArg(const char* plain) : text(plain) {}

// Puts the arguments into a template in one pass, so that an argument holding "%2" stays as
// it is.
template <typename Arg, typename Text>
std::string formatMessage(std::string_view templ, const std::vector<Arg>& args, const Text& textOf)
{
    std::string out;
    out.reserve(templ.size() + 32);
    for (size_t i = 0; i < templ.size(); ++i) {
        const char c = templ[i];
        if (c == '%' && i + 1 < templ.size() && templ[i + 1] >= '1' && templ[i + 1] <= '9') {
            const auto n = static_cast<size_t>(templ[i + 1] - '1');
            if (n < args.size()) {
                out += textOf(args[n]);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// A user-visible text by message id: its English text, and the templates and arguments it
// was made of, so that the window can show it in the user's language.
class Message {
public:
    Message() = default;
    explicit Message(const char* id, std::vector<MessageArg> args = {})
        : text_(formatMessage(id, args, [](const MessageArg& a) -> const std::string& { return a.text; }))
    {
        parts_.push_back(MessagePart{id, std::move(args)});
    }
    // A text with no template: shown in every language as it is.
    static Message plain(std::string text)
    {
        Message m;
        m.parts_.push_back(MessagePart{nullptr, {MessageArg(text)}});
        m.text_ = std::move(text);
        return m;
    }
    static Message fromParts(std::string text, std::vector<MessagePart> parts)
    {
        Message m;
        m.text_ = std::move(text);
        m.parts_ = std::move(parts);
        return m;
    }

    const std::string& text() const { return text_; }
    const std::vector<MessagePart>& parts() const { return parts_; }
    bool empty() const { return text_.empty(); }

    Message& operator+=(const Message& more)
    {
        text_ += more.text_;
        parts_.insert(parts_.end(), more.parts_.begin(), more.parts_.end());
        return *this;
    }
    friend Message operator+(Message a, const Message& b) { return a += b; }

private:
    std::string text_;
    std::vector<MessagePart> parts_;
};

inline MessageArg::MessageArg(const Message& message) : text(message.text()), parts(message.parts()) {}

} // namespace quarlo
