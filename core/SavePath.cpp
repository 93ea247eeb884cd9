/*
 * Turns path text such as Game_Party.@items{3} into steps, walks those steps through the node tree
 * of one Marshal dump, and describes or rewrites the value they lead to. PathParser makes the
 * steps, pathDump picks the dump, followSteps walks its tree, and resolveSavePath joins the two
 * and hands back the node together with its tree. A node number means something only in the tree
 * it came from, and a node's offsets only in the bytes that tree was read from. Writing takes two
 * stages: valueEditAt checks the value and works out the bytes to replace without changing
 * anything, then writeValueAt passes them to the document. The text functions go the other way, so
 * that messages can quote a path or key in the same syntax.
 */
#include "SavePath.h"

#include "KindMessage.h"
#include "SaveDocument.h"
#include "TextBytes.h"
#include "ValueCodec.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace quarlo {

namespace {

bool isNameStart(char c)
{
    // The cast is needed because char may be signed: a byte above 0x7F would then be negative, and
    // std::isalpha is undefined for negative values other than EOF.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// A Bignum's value in decimal: its sign byte, its length in 16-bit words, then the words,
// lowest first.
std::string bignumText(std::span<const uint8_t> bytes, int32_t start)
{
    // start is the offset of the type byte, so the sign byte lies one behind it.
    const auto at = static_cast<size_t>(start) + 1;
    if (at >= bytes.size())
        return "?";
    const bool negative = bytes[at] == '-';
    const std::optional<FixnumBody> words = decodeFixnum(bytes, at + 1);
    if (!words || words->value < 0)
        return "?";
    // words->length is how many bytes the word count itself took up, words->value is the count.
    const size_t first = at + 1 + static_cast<size_t>(words->length);
    const size_t count = static_cast<size_t>(words->value) * 2;
    // The min keeps the subtraction from wrapping round when first already lies past the end;
    // comparing with what is left also avoids adding up a huge count.
    if (count > bytes.size() - std::min(first, bytes.size()))
        return "?";
    std::vector<uint8_t> digits(bytes.begin() + static_cast<ptrdiff_t>(first),
                                bytes.begin() + static_cast<ptrdiff_t>(first + count)); // base 256, lowest first
    std::string text;
    // Long division by ten: each pass divides the whole number from its highest byte down, and the
    // final remainder is the next decimal digit, lowest first. The bytes 2C 01 (300) give
    // remainder 0 and leave 30, then 0 and leave 3, then 3 and leave 0, so text is "003" before it
    // is turned round.
    while (std::any_of(digits.begin(), digits.end(), [](uint8_t d) { return d != 0; })) {
        unsigned remainder = 0;
        for (size_t k = digits.size(); k-- > 0;) {
            // remainder is at most 9, so value is at most 2559 and its tenth, at most 255, fits
            // the byte it goes back into.
            const unsigned value = (remainder << 8) | digits[k];
            digits[k] = static_cast<uint8_t>(value / 10);
            remainder = value % 10;
        }
        text += static_cast<char>('0' + remainder);
    }
    // A number whose words are all zero, or that has no words, never enters the loop and still
    // needs a digit.
    if (text.empty())
        text = "0";
    // The sign goes on last because the text is reversed on return.
    if (negative)
        text += '-';
    return {text.rbegin(), text.rend()};
}

// The shortest text that reads back as the same double, always with a point or an exponent,
// as Ruby writes a Float.
std::string floatText(double real)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, real);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // 5.0 comes out of to_chars as "5" and becomes "5.0", while "1e+20" stays as it is. The n in
    // the set catches "inf" and "nan", which must not get a ".0".
    if (text.find_first_of(".en") == std::string::npos)
        text += ".0";
    return text;
}

// A recursive-descent reader of the path syntax; every failure says where.
class PathParser {
public:
    // The parser keeps a view, so the text must outlive it. With stopAtEquals a path may end at an
    // = sign; without it that sign is an error.
    explicit PathParser(std::string_view text, bool stopAtEquals = false) : text_(text), stopAtEquals_(stopAtEquals) {}

    // Reads the root, then steps until the text ends. A root with no steps is a valid path and
    // names the whole dump. When stopAtEquals is set, at_ is left on the = for valueAfterEquals to
    // take up.
    Result<SavePath> parse()
    {
        SavePath path;
        if (eat('#')) {
            // No sign is accepted, so the number is zero or more and the cast to size_t below
            // keeps its value.
            const std::optional<int64_t> n = number(false);
            if (!n)
                return fail(msg::NeedsDumpNumber);
            path.dump = static_cast<size_t>(*n);
        } else {
            // a class name, namespaces included (RPG::Map)
            const size_t start = at_;
            // Each round takes one part of the name. "RPG::Map" needs two; in "RPG::" the colons
            // are left unread because no name follows, and the step loop then refuses them.
            while (at_ < text_.size() && isNameStart(text_[at_])) {
                while (at_ < text_.size() && isNameChar(text_[at_]))
                    ++at_;
                // The size test comes first because text_[at_ + 2] may be read only when three
                // characters are left.
                if (text_.substr(at_, 3).size() == 3 && text_.substr(at_, 2) == "::" && isNameStart(text_[at_ + 2]))
                    at_ += 2;
                else
                    break;
            }
            if (at_ == start)
                return fail(msg::NeedsDumpStart);
            path.rootClass = std::string(text_.substr(start, at_ - start));
        }
        // The = is looked for between steps only. One inside a key, as in {"a=b"}, has been
        // consumed by literal() before this test runs again.
        while (at_ < text_.size() && !(stopAtEquals_ && text_[at_] == '=')) {
            PathStep step;
            if (eat('.')) {
                if (!eat('@'))
                    return fail(msg::NeedsAtAfterDot);
                const size_t start = at_;
                while (at_ < text_.size() && isNameChar(text_[at_]))
                    ++at_;
                if (at_ == start)
                    return fail(msg::NeedsIvarName);
                step.kind = PathStep::Kind::Ivar;
                // The name is kept with its @, the way an object's symbols spell it; member()
                // takes it off again for a Struct.
                step.name = "@" + std::string(text_.substr(start, at_ - start));
            } else if (eat('[')) {
                // No spaces are skipped here, so "[ 3]" is refused, while a key in braces may have
                // spaces around it.
                const std::optional<int64_t> n = number(false);
                if (!n || !eat(']'))
                    return fail(msg::NeedsElementNumber);
                step.kind = PathStep::Kind::Index;
                step.index = *n;
            } else if (eat('{')) {
                step.kind = PathStep::Kind::Key;
                Result<PathLiteral> key = literal(0);
                if (!key)
                    return key.error();
                step.key = std::move(*key);
                if (!eat('}'))
                    return fail(msg::NeedsKeyClose);
            } else {
                return fail(msg::NeedsStep);
            }
            path.steps.push_back(std::move(step));
        }
        return path;
    }

    // After a path read with stopAtEquals: = and the value to write, to the end of the text.
    Result<PathLiteral> valueAfterEquals()
    {
        // Relies on a successful parse() having left at_ on the = sign. If the path ran to the end
        // of the text there is nothing to eat, and the missing value is reported.
        if (!eat('='))
            return fail(msg::NeedsValue);
        return valueToWrite();
    }

    // Looks ahead over every character a number may hold to tell a Float from the rest. "1.5" and
    // "-3e2" have a point or an exponent and are read here; "15" has neither and goes to literal()
    // as a whole number.
    Result<PathLiteral> valueToWrite()
    {
        spaces();
        const size_t start = at_;
        while (at_ < text_.size() && std::string_view("0123456789+-.eE").find(text_[at_]) != std::string_view::npos)
            ++at_;
        const std::string number(text_.substr(start, at_ - start));
        // Going back to the start lets literal() read the same characters itself, and makes a bad
        // Float's message point at where the number begins.
        at_ = start;
        Result<PathLiteral> value = PathLiteral{};
        if (!number.empty() && number.find_first_of(".eE") != std::string::npos) {
            char* end = nullptr;
            const double real = std::strtod(number.c_str(), &end);
            // "1.2.3" stops strtod after "1.2", so the end does not match; "1e999" overflows to
            // infinity. Both are refused.
            if (end != number.c_str() + number.size() || !std::isfinite(real))
                return fail(msg::NeedsFloat);
            PathLiteral l;
            l.kind = PathLiteral::Kind::Float;
            l.real = real;
            at_ += number.size();
            value = l;
        } else {
            value = literal(0);
            if (!value)
                return value;
        }
        spaces();
        // Anything left behind the value is an error, so "5 6" does not quietly write 5.
        if (at_ != text_.size())
            return fail(msg::NeedsNothingMore);
        return value;
    }

private:
    // A failed eat leaves at_ where it was, which lets callers try one alternative after another.
    bool eat(char c)
    {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    bool word(std::string_view w)
    {
        // The character behind the word must not continue a name: "nil]" matches nil, "nilly" does
        // not.
        if (text_.substr(at_, w.size()) != w || (at_ + w.size() < text_.size() && isNameChar(text_[at_ + w.size()])))
            return false;
        at_ += w.size();
        return true;
    }

    void spaces()
    {
        while (at_ < text_.size() && text_[at_] == ' ')
            ++at_;
    }

    // Reads decimal digits at at_, with a leading minus only when sign is set. Gives nothing when
    // there is no digit or the number is too large.
    std::optional<int64_t> number(bool sign)
    {
        const bool negative = sign && eat('-');
        const size_t start = at_;
        int64_t value = 0;
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            // Tested before multiplying, so that value * 10 + 9 still fits and signed overflow
            // cannot happen. The bound is the same for each digit, so numbers from
            // 9223372036854775800 up are refused too, although the last few would fit.
            if (value > (INT64_MAX - 9) / 10)
                return std::nullopt;
            value = value * 10 + (text_[at_] - '0');
            ++at_;
        }
        if (at_ == start)
            return std::nullopt;
        return negative ? -value : value;
    }

    // Reads a key or a value to write, and skips the spaces on both sides so that a caller can
    // test for its closing character at once. depth counts the arrays around this literal.
    Result<PathLiteral> literal(int depth)
    {
        spaces();
        PathLiteral l;
        // Bounds the recursion: a long run of [ would otherwise use up the stack.
        if (depth > 16)
            return fail(msg::NeedsShallowerKey);
        // A point is not part of a number here, so the key {1.5} reads 1 and then fails at the
        // point for want of a closing brace.
        if (at_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '-')) {
            const std::optional<int64_t> n = number(true);
            if (!n)
                return fail(msg::NeedsWholeNumber);
            l.kind = PathLiteral::Kind::Integer;
            l.integer = *n;
        } else if (eat('"')) {
            l.kind = PathLiteral::Kind::String;
            for (;;) {
                if (at_ >= text_.size())
                    return fail(msg::NeedsClosingQuote);
                const char c = text_[at_++];
                if (c == '"')
                    break;
                if (c != '\\') {
                    l.text += c;
                    continue;
                }
                if (at_ >= text_.size())
                    return fail(msg::NeedsEscapedCharacter);
                const char e = text_[at_++];
                // \x and two hex digits give one raw byte: \x41 is the letter A. This is how bytes
                // that are not readable text can be put into a string.
                if (e == 'x') {
                    const std::string_view hex = text_.substr(at_, 2);
                    // With both characters known to be hex digits, std::stoi below cannot throw.
                    if (hex.size() != 2 || !std::isxdigit(static_cast<unsigned char>(hex[0])) ||
                        !std::isxdigit(static_cast<unsigned char>(hex[1])))
                        return fail(msg::NeedsHexDigits);
                    l.text += static_cast<char>(std::stoi(std::string(hex), nullptr, 16));
                    at_ += 2;
                } else if (e == '"' || e == '\\') {
                    l.text += e;
                } else {
                    // Other escapes are refused instead of being kept as written, so "\n" is an
                    // error and a line feed has to be given as \x0A.
                    return fail(msg::NeedsEscape);
                }
            }
        } else if (eat(':')) {
            const size_t start = at_;
            // Wider than a plain name, since Ruby symbols such as :@gold, :empty? and :name= are
            // allowed. The stored text leaves out the colon.
            while (at_ < text_.size() && (isNameChar(text_[at_]) || text_[at_] == '@' || text_[at_] == '?' ||
                                          text_[at_] == '!' || text_[at_] == '='))
                ++at_;
            if (at_ == start)
                return fail(msg::NeedsSymbolName);
            l.kind = PathLiteral::Kind::Symbol;
            l.text = std::string(text_.substr(start, at_ - start));
        } else if (word("true")) {
            l.kind = PathLiteral::Kind::True;
        } else if (word("false")) {
            l.kind = PathLiteral::Kind::False;
        } else if (word("nil")) {
            l.kind = PathLiteral::Kind::Nil;
        } else if (eat('[')) {
            l.kind = PathLiteral::Kind::Array;
            spaces();
            // An empty array is handled before the loop, because after a comma an element must
            // follow: "[]" is accepted and "[1,]" is not.
            if (!eat(']')) {
                for (;;) {
                    Result<PathLiteral> element = literal(depth + 1);
                    if (!element)
                        return element.error();
                    l.elements.push_back(std::move(*element));
                    spaces();
                    if (eat(']'))
                        break;
                    if (!eat(','))
                        return fail(msg::NeedsArrayNext);
                }
            }
        } else {
            return fail(msg::NeedsKey);
        }
        spaces();
        return l;
    }

    // The position in the message counts bytes from 1 and is where reading stopped, which may lie
    // behind the start of the part that was wrong.
    Error fail(const char* expected) const
    {
        return {ErrorKind::Usage, Message(msg::NoPath, {std::string(text_), std::to_string(at_ + 1), Message(expected)})};
    }

    std::string_view text_;
    bool stopAtEquals_ = false;
    // The next unread byte. It may equal text_.size() but must not pass it, since substr throws
    // beyond the end.
    size_t at_ = 0;
};

std::string stepText(const PathStep& step)
{
    // The name of an Ivar step already carries its @, so the point alone is added.
    switch (step.kind) {
    case PathStep::Kind::Ivar: return "." + step.name;
    case PathStep::Kind::Index: return "[" + std::to_string(step.index) + "]";
    case PathStep::Kind::Key: return "{" + literalText(step.key) + "}";
    }
    return {};
}

// The node a link names, as often as it takes; the node itself otherwise.
int32_t followed(const MarshalStructure& tree, int32_t node)
{
    // The hop limit ends a ring of links. A link that names nothing yields its negative number,
    // which is why callers test for node < 0 before they use the result.
    for (int hops = 0; node >= 0 && tree.nodes[static_cast<size_t>(node)].type == '@' && hops < 64; ++hops)
        node = tree.nodes[static_cast<size_t>(node)].link;
    return node;
}

// Works for a String ('"') and a Float ('f') alike, as both store a type byte, a length and then
// that many bytes. node must be one of these, not the wrapper around it.
std::string stringBytes(const MarshalStructure& tree, int32_t node, std::span<const uint8_t> bytes)
{
    const MarshalNode& n = tree.nodes[static_cast<size_t>(node)];
    const std::optional<FixnumBody> length = decodeFixnum(bytes, static_cast<size_t>(n.start) + 1);
    if (!length || length->value < 0)
        return {};
    const size_t first = static_cast<size_t>(n.start) + 1 + static_cast<size_t>(length->length);
    // A length that runs past the end is cut to the bytes that are there.
    const size_t count = std::min(static_cast<size_t>(length->value), bytes.size() - std::min(first, bytes.size()));
    return {reinterpret_cast<const char*>(bytes.data()) + first, count};
}

// A String's node, its wrapper ('I', which carries the encoding) looked through.
std::optional<int32_t> stringNode(const MarshalStructure& tree, int32_t node)
{
    const MarshalNode& n = tree.nodes[static_cast<size_t>(node)];
    if (n.type == '"')
        return node;
    // A node's first child is the node right behind it, and next is the first number past
    // everything it contains, so this asks whether there is a child and whether it is a string.
    if (n.type == 'I' && n.childrenKept && node + 1 < n.next && tree.nodes[static_cast<size_t>(node) + 1].type == '"')
        return node + 1;
    return std::nullopt;
}

bool keyMatches(const MarshalStructure& tree, int32_t node, const PathLiteral& key, std::span<const uint8_t> bytes)
{
    // A key object that occurred earlier in the dump may be stored as a link, so the link is
    // followed before kinds are compared.
    node = followed(tree, node);
    if (node < 0)
        return false;
    const MarshalNode& n = tree.nodes[static_cast<size_t>(node)];
    switch (key.kind) {
    case PathLiteral::Kind::Integer: {
        // Only a Fixnum can match; a key stored as a Bignum does not.
        if (n.type != 'i')
            return false;
        const std::optional<FixnumBody> body = decodeFixnum(bytes, static_cast<size_t>(n.start) + 1);
        return body && body->value == key.integer;
    }
    case PathLiteral::Kind::String: {
        const std::optional<int32_t> s = stringNode(tree, node);
        // The raw bytes are compared and the encoding marks are not, so the same text in another
        // encoding is a different key.
        return s && stringBytes(tree, *s, bytes) == key.text;
    }
    case PathLiteral::Kind::Symbol:
        // ':' is a symbol written out and ';' a reference back to one; both carry the symbol's
        // number.
        return (n.type == ':' || n.type == ';') && tree.symbolText(n.symbol) == key.text;
    case PathLiteral::Kind::True: return n.type == 'T';
    case PathLiteral::Kind::False: return n.type == 'F';
    case PathLiteral::Kind::Nil: return n.type == '0';
    case PathLiteral::Kind::Float:
        return false; // a float is no key
    case PathLiteral::Kind::Array: {
        if (n.type != '[')
            return false;
        const std::vector<int32_t> elements = tree.children(node);
        if (elements.size() != key.elements.size())
            return false;
        // The recursion goes down the literal, whose nesting is finite, so even an array that
        // links to itself cannot keep it running.
        for (size_t k = 0; k < elements.size(); ++k) {
            if (!keyMatches(tree, elements[k], key.elements[k], bytes))
                return false;
        }
        return true;
    }
    }
    return false;
}

// The instance variables of an object, a struct's members, or a wrapper's marks.
std::optional<int32_t> member(const MarshalStructure& tree, int32_t node, std::string_view name)
{
    const MarshalNode& n = tree.nodes[static_cast<size_t>(node)];
    if (n.type == 'o')
        return tree.ivar(node, name);
    if (n.type != 'I' && n.type != 'S')
        return std::nullopt;
    const std::vector<int32_t> children = tree.children(node);
    // 'S': the class, then name, value...; 'I': the wrapped value, then name, value...
    const std::string_view wanted = n.type == 'S' && name.starts_with('@') ? name.substr(1) : name;
    // a name given twice keeps its last value, as Ruby's loader does
    std::optional<int32_t> found;
    // Starting at 1 passes over the class or the wrapped value. A name with no value behind it is
    // left out by the k + 1 test.
    for (size_t k = 1; k + 1 < children.size(); k += 2) {
        const MarshalNode& key = tree.nodes[static_cast<size_t>(children[k])];
        if ((key.type == ':' || key.type == ';') && tree.symbolText(key.symbol) == wanted)
            found = children[k + 1];
    }
    return found;
}

} // namespace

Result<SavePath> parseSavePath(std::string_view text)
{
    return PathParser(text).parse();
}

Result<PathEdit> parsePathEdit(std::string_view text)
{
    // Both halves must use the same parser, because valueAfterEquals goes on from where parse()
    // stopped. "#0.@gold=5" gives the path "#0.@gold" and the integer 5.
    PathParser parser(text, true);
    Result<SavePath> path = parser.parse();
    if (!path)
        return path.error();
    Result<PathLiteral> value = parser.valueAfterEquals();
    if (!value)
        return value.error();
    return PathEdit{std::move(*path), std::move(*value)};
}

Result<PathLiteral> parseValue(std::string_view text)
{
    return PathParser(text).valueToWrite();
}

// A quick look that parses nothing, so a true result does not mean that parsePathEdit will
// succeed.
bool looksLikePathEdit(std::string_view text)
{
    if (text.empty())
        return false;
    if (text[0] == '#')
        return true;
    // a class name and a step; "GOLD=5" is the pages' gold edit in capitals
    const std::string_view left = text.substr(0, text.find('='));
    // Only the part before the first = counts: "Game_Party.@gold=5" has a step there, while
    // "NAME=a.b" has its point in the value and is no path. Without an = the whole text is
    // searched.
    return text[0] >= 'A' && text[0] <= 'Z' && left.find_first_of(".[{") != std::string_view::npos;
}

std::string literalText(const PathLiteral& literal)
{
    // Writes the syntax that literal() and valueToWrite() read. Strings are escaped so that a
    // quote or control byte inside cannot end or break the text.
    switch (literal.kind) {
    case PathLiteral::Kind::Integer: return std::to_string(literal.integer);
    case PathLiteral::Kind::String: {
        static constexpr char Hex[] = "0123456789ABCDEF";
        std::string out = "\"";
        for (const char c : literal.text) {
            const auto b = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out += '\\';
                // Bytes from 0x80 up pass through below unescaped, so UTF-8 text stays readable; a
                // line feed, 0x0A, becomes \x0A.
                out += c;
            } else if (b < 0x20 || b == 0x7F) {
                out += "\\x";
                out += Hex[b >> 4];
                out += Hex[b & 0xF];
            } else {
                out += c;
            }
        }
        return out + "\"";
    }
    case PathLiteral::Kind::Symbol: return ":" + literal.text;
    case PathLiteral::Kind::True: return "true";
    case PathLiteral::Kind::False: return "false";
    case PathLiteral::Kind::Nil: return "nil";
    case PathLiteral::Kind::Float: return floatText(literal.real);
    case PathLiteral::Kind::Array: {
        std::string out = "[";
        for (size_t k = 0; k < literal.elements.size(); ++k)
            out += (k ? "," : "") + literalText(literal.elements[k]);
        return out + "]";
    }
    }
    return {};
}

std::string savePathText(const SavePath& path)
{
    // A dump number wins over the class name, as it does in pathDump.
    std::string out = path.dump ? "#" + std::to_string(*path.dump) : path.rootClass;
    for (const PathStep& step : path.steps)
        out += stepText(step);
    return out;
}

// Reads just the first bytes of a dump, without building its tree, which lets pathDump ask about
// one dump after another. Whatever cannot be read keeps its default.
RootInfo rootInfo(const SaveDocument& doc, size_t dump)
{
    RootInfo info;
    const std::optional<std::pair<int32_t, int32_t>> extent = doc.dumpExtent(dump);
    if (!extent)
        return info;
    // Cut at the dump's end but not at its start: positions stay those of the whole image, while a
    // damaged length cannot reach into the next dump.
    const std::span<const uint8_t> bytes =
        doc.image().bytes().subspan(0, static_cast<size_t>(extent->second));
    auto pos = static_cast<size_t>(extent->first) + 2; // behind 04 08
    if (pos >= bytes.size())
        return info;
    info.type = static_cast<char>(bytes[pos++]);
    if (info.type == '[' || info.type == '{' || info.type == '}') {
        // For a hash this is the number of pairs, not of keys and values together.
        if (const std::optional<FixnumBody> count = decodeFixnum(bytes, pos))
            info.count = count->value;
    } else if (info.type == 'o' && pos < bytes.size() && bytes[pos] == ':') {
        // a dump's first symbol is always written out
        const std::optional<FixnumBody> length = decodeFixnum(bytes, pos + 1);
        if (!length || length->value < 0)
            return info;
        // Past the colon and the bytes of the length itself.
        const size_t name = pos + 1 + static_cast<size_t>(length->length);
        if (name + static_cast<size_t>(length->value) > bytes.size())
            return info;
        info.className = {reinterpret_cast<const char*>(bytes.data()) + name, static_cast<size_t>(length->value)};
        // Behind the class name comes the number of instance variables.
        if (const std::optional<FixnumBody> count = decodeFixnum(bytes, name + static_cast<size_t>(length->value)))
            info.count = count->value;
    }
    return info;
}

Result<size_t> pathDump(const SaveDocument& doc, const SavePath& path)
{
    if (!doc.loaded())
        return Error{ErrorKind::Internal, msg::InternalError};
    if (path.dump) {
        if (*path.dump >= doc.dumpCount())
            return Error{ErrorKind::MissingField,
                         Message(msg::NoSuchDump, {std::to_string(*path.dump), std::to_string(doc.dumpCount())})};
        return *path.dump;
    }
    // The first dump whose root has this class wins; a later one of the same class has to be named
    // by number. Roots that are not objects have no class name here and are reached by number as
    // well.
    for (size_t d = 0; d < doc.dumpCount(); ++d) {
        if (rootInfo(doc, d).className == path.rootClass)
            return d;
    }
    return Error{ErrorKind::MissingField, Message(msg::NoDumpRoot, {path.rootClass})};
}

// t must be the tree of the dump that path names, as only the steps are followed here; the root is
// used for messages. bytes is the whole image the node offsets count in.
Result<int32_t> followSteps(const MarshalStructure& t, std::span<const uint8_t> bytes, const SavePath& path)
{
    int32_t node = 0; // a dump's root is its first node
    if (t.nodes.empty())
        return Error{ErrorKind::Damaged, Message(msg::ThatDumpUnreadable)};
    std::string walked = path.dump ? "#" + std::to_string(*path.dump) : path.rootClass;
    for (const PathStep& step : path.steps) {
        // Links are followed before each step, because the step applies to the value and not to
        // the reference.
        node = followed(t, node);
        if (node < 0)
            return Error{ErrorKind::MissingField, Message(msg::LinkToNothing, {walked})};
        // an element or key lies inside what a wrapper holds: a subclass of Array or Hash
        if (step.kind != PathStep::Kind::Ivar)
            node = wrappedValue(t, node);
        const MarshalNode& n = t.nodes[static_cast<size_t>(node)];
        // here names the value the step is applied to and walked also includes the step, so a
        // message can say both what was reached and what failed.
        const std::string here = walked;
        walked += stepText(step);
        auto failed = [&](const Message& why) {
            return Error{ErrorKind::MissingField, Message(msg::LeadsNowhere, {walked, why})};
        };
        switch (step.kind) {
        case PathStep::Kind::Ivar: {
            if (n.type != 'o' && n.type != 'I' && n.type != 'S')
                return failed(Message(msg::HasNoIvars, {here, kindMessage(t, node)}));
            const std::optional<int32_t> value = member(t, node, step.name);
            if (!value)
                return failed(Message(msg::HasNoIvar, {here, kindMessage(t, node), step.name}));
            node = *value;
            break;
        }
        case PathStep::Kind::Index: {
            if (n.type != '[')
                return failed(Message(msg::NotAnArray, {here, kindMessage(t, node)}));
            const std::vector<int32_t> elements = t.children(node);
            // The sign is tested before the cast, which would turn a negative index into a huge
            // one.
            if (step.index < 0 || static_cast<size_t>(step.index) >= elements.size())
                return failed(Message(msg::HasElements, {here, std::to_string(elements.size())}));
            node = elements[static_cast<size_t>(step.index)];
            break;
        }
        case PathStep::Kind::Key: {
            if (n.type != '{' && n.type != '}')
                return failed(Message(msg::NotAHash, {here, kindMessage(t, node)}));
            const std::vector<int32_t> children = t.children(node);
            std::optional<int32_t> value;
            // Children alternate key and value, and the first matching key is taken. A single
            // child left over at the end, such as a default value, is not mistaken for a key.
            for (size_t k = 0; k + 1 < children.size() && !value; k += 2) {
                if (keyMatches(t, children[k], step.key, bytes))
                    value = children[k + 1];
            }
            if (!value)
                return failed(Message(msg::HasNoKey, {here, literalText(step.key)}));
            node = *value;
            break;
        }
        }
    }
    // The last step may have ended on a link too, so callers get the value it names.
    node = followed(t, node);
    if (node < 0)
        return Error{ErrorKind::MissingField, Message(msg::LinkToNothing, {walked})};
    return node;
}

Result<PathTarget> resolveSavePath(const SaveDocument& doc, const SavePath& path)
{
    const Result<size_t> dump = pathDump(doc, path);
    if (!dump)
        return dump.error();
    std::optional<MarshalStructure> tree = doc.dumpTree(*dump);
    if (!tree || tree->nodes.empty())
        return Error{ErrorKind::Damaged, Message(msg::DumpUnreadable, {std::to_string(*dump)})};
    PathTarget target;
    target.dump = *dump;
    // The tree is moved into the target before the walk, so the node found belongs to the tree
    // that is returned with it.
    target.tree = std::move(*tree);
    const Result<int32_t> node = followSteps(target.tree, doc.image().bytes(), path);
    if (!node)
        return node.error();
    target.node = *node;
    return target;
}

ValueDescription describeValue(const MarshalStructure& tree, int32_t node, std::span<const uint8_t> bytes)
{
    ValueDescription d;
    node = followed(tree, node);
    if (node < 0)
        return {"link", "?", true};
    const MarshalNode& n = tree.nodes[static_cast<size_t>(node)];
    d.type = std::string(marshalTypeName(n.type));
    // Asked before the switch, so that a string inside an 'I' wrapper is shown as a String and not
    // as its wrapper.
    if (const std::optional<int32_t> s = stringNode(tree, node)) {
        const std::string text = stringBytes(tree, *s, bytes);
        d.type = "String";
        // Text that is not UTF-8 is given as hex, the bytes 82 A0 as "82a0", and this flag tells
        // the caller which of the two forms text holds.
        d.utf8 = isUtf8(text);
        if (d.utf8) {
            d.text = text;
        } else {
            static constexpr char Hex[] = "0123456789abcdef";
            for (const char c : text) {
                d.text += Hex[static_cast<unsigned char>(c) >> 4];
                d.text += Hex[static_cast<unsigned char>(c) & 0xF];
            }
        }
        return d;
    }
    switch (n.type) {
    case 'i': {
        const std::optional<FixnumBody> body = decodeFixnum(bytes, static_cast<size_t>(n.start) + 1);
        d.text = body ? std::to_string(body->value) : "?";
        break;
    }
    case 'l': d.text = bignumText(bytes, n.start); break;
    case 'T': d.text = "true"; break;
    case 'F': d.text = "false"; break;
    case '0': d.text = "nil"; break;
    case ':':
    case ';': d.type = "Symbol"; d.text = ":" + std::string(tree.symbolText(n.symbol)); break;
    // A Float is stored as text, so it is shown as it stands in the file, with no conversion and
    // no rounding.
    case 'f': d.text = stringBytes(tree, node, bytes); break;
    case '[': d.text = "Array(" + std::to_string(tree.children(node).size()) + ")"; break;
    case '{':
    // Halving drops an odd child, such as a default value: 7 children are 3 pairs.
    case '}': d.text = "Hash(" + std::to_string(tree.children(node).size() / 2) + ")"; break;
    case 'o':
        d.type = std::string(tree.nameOf(node));
        d.text = d.type;
        break;
    default:
        // a user class's dump, a Struct, a subclass of a built-in: named by its class
        if (const std::string_view name = tree.nameOf(node); !name.empty())
            d.type = std::string(name);
        d.text = d.type;
        break;
    }
    return d;
}

int32_t wrappedValue(const MarshalStructure& tree, int32_t node)
{
    // Wrappers may be nested, so this repeats. With 'I' at node 5, 'C' at 6, its class symbol at 7
    // and '[' at 8, it goes from 5 to 6 to 8. A node that is no wrapper comes back unchanged, and
    // links are not followed.
    for (int hops = 0; node >= 0 && hops < MaxMarshalDepth; ++hops) {
        const MarshalNode& n = tree.nodes[static_cast<size_t>(node)];
        // Without kept children there is nothing to step into, and the wrapper itself is the
        // answer.
        if (!n.childrenKept || node + 1 >= n.next)
            break;
        if (n.type == 'I') {
            node = node + 1;
        } else if (n.type == 'C' || n.type == 'e') {
            // the class or module symbol, then the value
            const int32_t value = tree.nodes[static_cast<size_t>(node) + 1].next;
            if (value >= n.next)
                break;
            node = value;
        } else {
            break;
        }
    }
    return node;
}

std::optional<PathLiteral> keyLiteral(const MarshalStructure& tree, int32_t node, std::span<const uint8_t> bytes)
{
    // The opposite of keyMatches: gives the literal that would find this key again. Kinds the path
    // syntax has no key for, such as a Float, a Bignum or an object, give nothing.
    node = followed(tree, node);
    if (node < 0)
        return std::nullopt;
    const MarshalNode& n = tree.nodes[static_cast<size_t>(node)];
    PathLiteral l;
    if (const std::optional<int32_t> s = stringNode(tree, node)) {
        l.kind = PathLiteral::Kind::String;
        l.text = stringBytes(tree, *s, bytes);
        return l;
    }
    switch (n.type) {
    case 'i': {
        const std::optional<FixnumBody> body = decodeFixnum(bytes, static_cast<size_t>(n.start) + 1);
        if (!body)
            return std::nullopt;
        l.kind = PathLiteral::Kind::Integer;
        l.integer = body->value;
        return l;
    }
    case ':':
    case ';':
        l.kind = PathLiteral::Kind::Symbol;
        l.text = std::string(tree.symbolText(n.symbol));
        return l;
    case 'T': l.kind = PathLiteral::Kind::True; return l;
    case 'F': l.kind = PathLiteral::Kind::False; return l;
    case '0': l.kind = PathLiteral::Kind::Nil; return l;
    case '[':
        l.kind = PathLiteral::Kind::Array;
        for (const int32_t e : tree.children(node)) {
            std::optional<PathLiteral> element = keyLiteral(tree, e, bytes);
            // One element that cannot be written makes the whole array unusable as a key.
            if (!element)
                return std::nullopt;
            l.elements.push_back(std::move(*element));
        }
        return l;
    default:
        return std::nullopt;
    }
}

std::optional<std::string> stringValue(const MarshalStructure& tree, int32_t node, std::span<const uint8_t> bytes)
{
    // Links are not followed here, so a link to a string gives nothing.
    const std::optional<int32_t> s = stringNode(tree, node);
    if (!s)
        return std::nullopt;
    return stringBytes(tree, *s, bytes);
}

std::optional<int32_t> sharedAround(const MarshalStructure& tree, int32_t node)
{
    for (int32_t k = 0; k <= node && static_cast<size_t>(k) < tree.nodes.size(); ++k) {
        const MarshalNode& around = tree.nodes[static_cast<size_t>(k)];
        // Nodes are numbered parent before child, so a node k up to this one whose next lies
        // beyond it is the node itself or a container around it. For node 7, a node 3 with next 10
        // is around it and a node 5 with next 6 is not. Counting up from 0 finds the outermost.
        if (around.linkedTo && around.next > node)
            return k;
    }
    return std::nullopt;
}

Result<std::optional<ValueEdit>> valueEditAt(const SaveDocument& doc, const MarshalStructure& t, int32_t node,
                                             const PathLiteral& value)
{
    // t has to describe the document's present bytes, because its offsets are used on doc.image()
    // below.
    if (!doc.loaded() || node < 0 || static_cast<size_t>(node) >= t.nodes.size())
        return Error{ErrorKind::Internal, msg::InternalError};
    const MarshalNode& n = t.nodes[static_cast<size_t>(node)];
    if (!n.complete)
        return Error{ErrorKind::Refused, Message(msg::ValueCutShort)};
    // a link naming the value or a container around it would see the change too
    if (const std::optional<int32_t> k = sharedAround(t, node))
        return Error{ErrorKind::Refused, *k == node ? Message(msg::ValueShared) : Message(msg::ValueInShared, {kindMessage(t, *k)})};
    // These four take no object number in Marshal, so one can replace another without shifting the
    // numbers that '@' links count by. A Float or String in their place would shift them.
    const bool oneValue = n.type == 'i' || n.type == 'T' || n.type == 'F' || n.type == '0';
    auto refuse = [&](const Message& what) {
        return Error{ErrorKind::Refused, Message(msg::CannotWriteOver, {what, kindMessage(t, node)})};
    };
    // the pages read these as they are: a whole number stays one, a flag stays a flag
    auto kindKept = [&] {
        return Error{ErrorKind::Refused, Message(n.type == 'i' ? msg::KeptAsNumber : msg::KeptAsFlag)};
    };
    // The range starts as the whole value with its type byte; the cases that keep the type byte
    // narrow it.
    int32_t pos = n.start;
    int32_t removed = n.end - n.start;
    std::vector<uint8_t> bytes;
    auto appendLength = [&](size_t length) {
        const std::vector<uint8_t> body = encodeFixnumBody(static_cast<int64_t>(length));
        bytes.insert(bytes.end(), body.begin(), body.end());
    };
    switch (value.kind) {
    case PathLiteral::Kind::Integer: {
        if (!oneValue)
            return refuse(Message(msg::WritesWholeNumber));
        // Both limits are tested before encoding, so the encoder gets no number outside them.
        if (value.integer > GameFixnumMax)
            return Error{ErrorKind::Refused, tooLarge(value.integer)};
        if (value.integer < GameFixnumMin)
            return Error{ErrorKind::Refused, tooSmall(value.integer)};
        const std::vector<uint8_t> body = encodeRubyFixnumBody(value.integer);
        if (n.type == 'i') {
            // only the body, as every other whole-number edit: what points at it stays put
            pos = n.start + 1;
            // Worked out from the moved pos, so the range still ends at the value's end. For an
            // 'i' at offset 100 that ends at 102, the edit removes one byte at 101.
            removed = n.end - pos;
        } else {
            // The index points at a flag's type byte but at a number's body, hence n.start here
            // and n.start + 1 in the case below.
            if (doc.isIndexed(n.start))
                return kindKept();
            bytes.push_back('i');
        }
        bytes.insert(bytes.end(), body.begin(), body.end());
        break;
    }
    case PathLiteral::Kind::True:
    case PathLiteral::Kind::False:
    case PathLiteral::Kind::Nil:
        if (!oneValue)
            return refuse(Message::plain(literalText(value)));
        if (n.type == 'i' && doc.isIndexed(n.start + 1))
            return kindKept();
        bytes.push_back(value.kind == PathLiteral::Kind::True ? 'T' : value.kind == PathLiteral::Kind::False ? 'F' : '0');
        break;
    case PathLiteral::Kind::Float: {
        // Only a Float can be written over by a Float; a whole number has to stay one.
        if (n.type != 'f')
            return refuse(Message(msg::WritesFloat));
        const std::string text = floatText(value.real);
        // the type byte stays: what points at the length stays put
        pos = n.start + 1;
        removed = n.end - pos;
        appendLength(text.size());
        bytes.insert(bytes.end(), text.begin(), text.end());
        break;
    }
    case PathLiteral::Kind::String: {
        const std::optional<int32_t> s = stringNode(t, node);
        if (!s)
            return refuse(Message(msg::WritesText));
        // only the string itself: an 'I' wrapper's marks behind it stay as they are
        const MarshalNode& string = t.nodes[static_cast<size_t>(*s)];
        pos = string.start + 1;
        removed = string.end - pos;
        appendLength(value.text.size());
        bytes.insert(bytes.end(), value.text.begin(), value.text.end());
        break;
    }
    case PathLiteral::Kind::Symbol:
    case PathLiteral::Kind::Array:
        // These two can be read as keys but are refused as values, whatever stands at the node.
        return refuse(Message(value.kind == PathLiteral::Kind::Symbol ? msg::WritesSymbol : msg::WritesArray));
    }
    // The ranges may differ in length, in which case std::equal answers false. The same bytes give
    // an empty result, which is success with nothing to do.
    if (std::equal(bytes.begin(), bytes.end(), doc.image().bytes().begin() + pos,
                   doc.image().bytes().begin() + pos + removed))
        return std::optional<ValueEdit>{}; // already there
    return std::optional<ValueEdit>(ValueEdit{pos, removed, std::move(bytes)});
}

// After a successful write t still describes the old bytes, so a further edit needs the path
// resolved again.
Status writeValueAt(SaveDocument& doc, const MarshalStructure& t, int32_t node, const PathLiteral& value)
{
    const Result<std::optional<ValueEdit>> edit = valueEditAt(doc, t, node, value);
    if (!edit)
        return edit.error();
    // The value was there already, so the document is left untouched.
    if (!*edit)
        return {};
    const RangeEdit range = (*edit)->range();
    if (!doc.replaceRanges(std::span<const RangeEdit>(&range, 1)))
        return Error{ErrorKind::Internal, msg::InternalError};
    return {};
}

} // namespace quarlo
