/*
 * Lists the elements of the save's variable array with a type and a text for each, and replaces
 * chosen elements with whole numbers. Filling walks the Marshal dump and keeps the byte position
 * of each element; writing depends on those positions, so it fills again when the save's revision
 * has moved on. A batch is checked, reduced to one write per row and handed over as a single
 * replacement, after which the stored positions are shifted instead of being read again. The
 * remaining functions pair row numbers with names and search the resulting captions.
 */
#include "VariableEditor.h"

#include "MarshalReader.h"
#include "QuarloError.h"
#include "Settings.h"
#include "SwitchEditor.h"
#include "TextBytes.h"

#include <algorithm>

namespace quarlo {

namespace {

std::string_view bytesAt(std::span<const uint8_t> bytes, size_t pos, size_t n)
{
    // The position is limited first so that the subtraction below cannot wrap; a length from the
    // file that runs past the image is then shortened to what is left.
    pos = std::min(pos, bytes.size());
    n = std::min(n, bytes.size() - pos);
    return {reinterpret_cast<const char*>(bytes.data()) + pos, n};
}

// A length-prefixed body (string, float, regexp source, class name) at pos.
std::string_view lengthPrefixed(std::span<const uint8_t> bytes, int32_t pos)
{
    const std::optional<FixnumBody> length = decodeFixnum(bytes, static_cast<size_t>(pos));
    if (!length || length->value <= 0)
        return {};
    // The body starts behind the length's own encoding, which takes one byte or more. In the bytes
    // 08 61 62 63 the 08 stands for length 3, so the text "abc" starts one byte on.
    return bytesAt(bytes, static_cast<size_t>(pos) + static_cast<size_t>(length->length), static_cast<size_t>(length->value));
}

// Text on one line, at most MaxTextBytes, never cut inside a UTF-8 sequence.
std::string shortText(std::string_view text)
{
    std::string out(text.substr(0, VariableEditor::MaxTextBytes));
    if (text.size() > out.size()) {
        size_t cut = out.size();
        // A UTF-8 character has at most three continuation bytes, which also bounds the loop on
        // text in another encoding. The lead byte goes next, so a multi-byte character at the
        // limit is dropped entirely even if its last byte still fitted.
        for (int back = 0; back < 3 && cut > 0 && (static_cast<uint8_t>(out[cut - 1]) & 0xC0) == 0x80; ++back)
            --cut;
        if (cut > 0 && static_cast<uint8_t>(out[cut - 1]) >= 0xC0)
            --cut; // the lead byte of the sequence cut off
        out.resize(cut);
        out += "...";
    }
    // Compared as unsigned, because bytes from 0x80 up are negative where char is signed and would
    // be turned into spaces.
    for (char& c : out) {
        if (static_cast<uint8_t>(c) < 0x20)
            c = ' ';
    }
    return out;
}

// A Bignum's decimal text: a sign byte, a length in 16-bit words, the magnitude little-endian.
std::string bignumText(std::span<const uint8_t> bytes, int32_t start)
{
    // The start is the type byte; the sign follows it and the word count follows the sign.
    const size_t signPos = static_cast<size_t>(start) + 1;
    const std::optional<FixnumBody> words = signPos < bytes.size() ? decodeFixnum(bytes, signPos + 1) : std::nullopt;
    if (!words || words->value < 0)
        return {};
    const std::string_view magnitude = bytesAt(bytes, signPos + 1 + static_cast<size_t>(words->length),
                                               2 * static_cast<size_t>(words->value));
    // beyond a few thousand digits the number is not read but measured
    if (magnitude.size() > 1024)
        return "a whole number of " + std::to_string(magnitude.size()) + " bytes";
    // Rounded up to whole limbs: 6 bytes need 2. Byte 5 then lands in the first limb, shifted by 8
    // bits.
    std::vector<uint32_t> limbs((magnitude.size() + 3) / 4); // base 2^32, most significant first
    for (size_t b = 0; b < magnitude.size(); ++b)
        limbs[limbs.size() - 1 - b / 4] |= static_cast<uint32_t>(static_cast<uint8_t>(magnitude[b])) << (8 * (b % 4));
    // With leading zero limbs gone, an empty vector means zero, which is what the loop below ends
    // on.
    while (!limbs.empty() && limbs.front() == 0)
        limbs.erase(limbs.begin());
    std::string digits;
    // Long division of the whole number by 1,000,000,000: each pass leaves the quotient in the
    // limbs and nine decimal digits in the remainder. As the remainder is below the divisor, each
    // partial quotient fits 32 bits.
    while (!limbs.empty()) {
        uint64_t rest = 0;
        for (uint32_t& limb : limbs) {
            const uint64_t part = (rest << 32) | limb;
            limb = static_cast<uint32_t>(part / 1'000'000'000);
            rest = part % 1'000'000'000;
        }
        while (!limbs.empty() && limbs.front() == 0)
            limbs.erase(limbs.begin());
        // Digits come out lowest first. While limbs remain, the group is padded to nine digits;
        // the topmost group stops at its last nonzero digit. 5000000007 leaves 7, written as 7 and
        // eight zeros, and then 5.
        for (int d = 0; d < 9 && (rest > 0 || !limbs.empty()); ++d) {
            digits += static_cast<char>('0' + rest % 10);
            rest /= 10;
        }
    }
    if (digits.empty())
        digits = "0";
    // Appended last because the reversal brings it to the front.
    if (bytes[signPos] == '-')
        digits += '-';
    std::reverse(digits.begin(), digits.end());
    return digits;
}

std::string countText(int64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Type and text of a value that is neither nil nor a Fixnum.
void describeOther(const MarshalStructure& s, std::span<const uint8_t> bytes, int32_t k, VariableRow& row, int hops = 0)
{
    const MarshalNode& node = s.nodes[static_cast<size_t>(k)];
    const int32_t body = node.start + 1;
    row.type = marshalTypeName(node.type);
    // the wrapped value of 'I' (a string with its encoding) and 'e' (an extended object)
    auto inner = [&](int32_t skip) -> int32_t {
        // A node's first child directly follows it, and next is the index behind a node's whole
        // subtree, so following next goes from sibling to sibling. The result is -1 when no such
        // child was kept or four hops are used up.
        int32_t child = k + 1;
        for (int32_t i = 0; i < skip && child < node.next; ++i)
            child = s.nodes[static_cast<size_t>(child)].next;
        return child < node.next && hops < 4 ? child : -1;
    };
    switch (node.type) {
    case 'T':
    case 'F':
        row.text = row.type;
        break;
    case 'l':
        row.text = bignumText(bytes, node.start);
        break;
    case 'f': {
        // the games' Ruby wrote mantissa bytes after a NUL
        const std::string_view text = lengthPrefixed(bytes, body);
        // Without a NUL, find returns npos and substr keeps the whole text.
        row.text = shortText(text.substr(0, text.find('\0')));
        break;
    }
    case '"':
        row.text = "\"" + shortText(lengthPrefixed(bytes, body)) + "\"";
        break;
    case '/':
        row.text = "/" + shortText(lengthPrefixed(bytes, body)) + "/";
        break;
    case 'c':
    case 'm':
    case 'M':
        row.text = shortText(lengthPrefixed(bytes, body));
        break;
    case ':':
    case ';':
        row.text = ":" + shortText(s.symbolText(node.symbol));
        break;
    case '[':
        // The count comes from the array's own header, so its elements need not be among the nodes
        // kept.
        row.text = countText(decodeFixnum(bytes, static_cast<size_t>(body)).value_or(FixnumBody{}).value, "element", "elements");
        break;
    case '{':
    case '}':
        row.text = countText(decodeFixnum(bytes, static_cast<size_t>(body)).value_or(FixnumBody{}).value, "pair", "pairs");
        break;
    case 'I':
    case 'e':
        // An 'e' node has the module's name as its first child, hence the skip of one. The nested
        // call overwrites the type, so a string with an encoding is shown as a string and not as
        // its wrapper.
        if (const int32_t wrapped = inner(node.type == 'I' ? 0 : 1); wrapped >= 0)
            return describeOther(s, bytes, wrapped, row, hops + 1);
        break;
    // Links share the hop count with the wrappers above, so a chain that leads back to itself
    // ends; the row then keeps the type name set last.
    case '@':
        // the same object as an earlier value of the dump
        if (node.link >= 0 && hops < 4)
            return describeOther(s, bytes, node.link, row, hops + 1);
        break;
    default:
        // objects, structs and user types carry their class name
        if (const std::string_view name = s.nameOf(k); !name.empty()) {
            row.type = shortText(name);
            row.text = "#<" + row.type + ">";
        }
        break;
    }
}

} // namespace

std::string_view variableTypeName(const VariableRow& row)
{
    switch (row.kind) {
    case VariableKind::Nil: return "nil";
    case VariableKind::Fixnum: return "Fixnum";
    case VariableKind::Other: break;
    }
    // This view points into the row and lasts only as long as its type text is neither changed nor
    // destroyed; the names above are literals.
    return row.type;
}

std::string variableValueText(const VariableRow& row)
{
    switch (row.kind) {
    case VariableKind::Nil: return {};
    case VariableKind::Fixnum: return std::to_string(row.value);
    case VariableKind::Other: break;
    }
    return row.text;
}

void VariableEditor::reset()
{
    rows_.clear();
    elementCount_ = 0;
    endText_ = {};
    revision_ = 0;
}

bool VariableEditor::fill(SaveDocument& doc)
{
    reset();
    if (!doc.loaded() || !doc.checkPageFields())
        return false;
    // Ties the positions read below to this state of the save; setValues relies on it to tell
    // whether they still hold.
    revision_ = doc.revision();
    const int32_t slot = doc.position(PosVariables);
    // Not a failure of the save: the list stays empty, the end text says why, and the fill counts
    // as done.
    if (slot == 0) {
        endText_ = doc.variablesProblemMessage();
        return true;
    }
    const std::span<const uint8_t> bytes = doc.image().bytes();
    const std::optional<int32_t> dump = doc.dumpStartAt(slot);
    MarshalReadOptions options;
    options.keepDepth = 3; // the array, its elements, and what an element wraps
    const MarshalStructure s = dump ? readMarshalDump(bytes, *dump, options) : MarshalStructure{};
    // The slot points at the element count, one byte behind the '[' that opens the array, so the
    // node sought starts at slot - 1. The binary search relies on nodes lying in ascending order
    // of start.
    const auto at = std::lower_bound(s.nodes.begin(), s.nodes.end(), slot - 1,
                                     [](const MarshalNode& n, int32_t start) { return n.start < start; });
    if (at == s.nodes.end() || at->start != slot - 1 || at->type != '[') {
        // the index no longer points at the array it was taken from
        doc.closeOnError({ErrorKind::Internal, msg::InternalError});
        return false;
    }
    const auto array = static_cast<int32_t>(at - s.nodes.begin());
    elementCount_ = decodeFixnum(bytes, static_cast<size_t>(slot)).value_or(FixnumBody{}).value;
    // An element takes at least one byte, so the image size bounds the reservation when a damaged
    // count is huge.
    rows_.reserve(static_cast<size_t>(std::clamp<int64_t>(elementCount_, 0, static_cast<int64_t>(bytes.size()))));
    // Going by next skips whatever an element contains, so each step is one element and the row
    // index equals the element number.
    for (int32_t k = array + 1; k < at->next; k = s.nodes[static_cast<size_t>(k)].next) {
        const MarshalNode& node = s.nodes[static_cast<size_t>(k)];
        // An element that was not read whole ends the list, as nothing behind it can be placed.
        if (!node.complete)
            break;
        VariableRow& row = rows_.emplace_back();
        row.pos = node.start;
        if (node.type == TypeNil) {
            row.kind = VariableKind::Nil;
        } else if (node.type == TypeFixnum) {
            row.kind = VariableKind::Fixnum;
            row.value = decodeFixnum(bytes, static_cast<size_t>(node.start) + 1).value_or(FixnumBody{}).value;
        } else {
            row.kind = VariableKind::Other;
            describeOther(s, bytes, k, row);
        }
    }
    // With 30 rows of 50 elements the message gets "#0030", the first one missing, and "#0049",
    // the last.
    if (static_cast<int64_t>(rows_.size()) < elementCount_) {
        endText_ = Message(msg::VariablesStopDamaged,
                           {switchNumberText(static_cast<int64_t>(rows_.size())), switchNumberText(elementCount_ - 1)});
    }
    return true;
}

bool VariableEditor::setValue(SaveDocument& doc, size_t row, int64_t value)
{
    const VariableWrite write{row, value};
    return setValues(doc, std::span<const VariableWrite>(&write, 1));
}

bool VariableEditor::setValues(SaveDocument& doc, std::span<const VariableWrite> writes)
{
    if (!doc.loaded())
        return false;
    // positions from a walk of the save as it is now
    if (!current(doc) && !fill(doc))
        return false;
    // The whole batch is checked before anything changes, so one refused row or number refuses all
    // of it.
    for (const VariableWrite& write : writes) {
        if (!editable(write.row) || !doc.checkWholeNumber(write.value))
            return false;
    }
    if (!writes.empty() && !doc.checkNotShared(PosVariables, "Game_Variables' @data"))
        return false;
    // each row's last value, rows ascending, which is the order of their positions
    std::vector<VariableWrite> sorted(writes.begin(), writes.end());
    // The sort must be stable: writes to the same row keep the caller's order, and the last one
    // wins below. Rows 3, 1, 3 with values 10, 5, 20 become row 1 with 5 and row 3 with 20.
    std::stable_sort(sorted.begin(), sorted.end(), [](const VariableWrite& a, const VariableWrite& b) { return a.row < b.row; });
    std::vector<VariableWrite> last;
    last.reserve(sorted.size());
    for (const VariableWrite& write : sorted) {
        if (!last.empty() && last.back().row == write.row)
            last.back() = write;
        else
            last.push_back(write);
    }

    // Ruby's own form of each new value, in one buffer the ranges point into
    struct Change {
        size_t row = 0;
        int32_t delta = 0;
        size_t at = 0; // the new bytes in `written`
        size_t size = 0;
    };
    std::vector<Change> changes;
    std::vector<RangeEdit> ranges;
    std::vector<uint8_t> written;
    const std::span<const uint8_t> bytes = doc.image().bytes();
    for (const VariableWrite& write : last) {
        const VariableRow& row = rows_[write.row];
        if (row.kind == VariableKind::Fixnum && row.value == write.value)
            continue; // there already: nothing is written, as WriteWholeNumber does
        // Counts the bytes replaced, starting with the type byte; a Fixnum adds its body. Putting
        // 300 in place of nil removes 1 byte and writes 4, a delta of 3.
        int32_t removed = 1; // nil
        if (row.kind == VariableKind::Fixnum) {
            const std::optional<FixnumBody> body = decodeFixnum(bytes, static_cast<size_t>(row.pos) + 1);
            if (!body) {
                // the walk just read it whole
                doc.closeOnError({ErrorKind::Internal, msg::InternalError});
                return false;
            }
            removed += body->length;
        }
        const size_t at = written.size();
        written.push_back(TypeFixnum);
        const std::vector<uint8_t> body = encodeRubyFixnumBody(write.value);
        written.insert(written.end(), body.begin(), body.end());
        const size_t size = written.size() - at;
        // The bytes stay empty for now, because the buffer may be reallocated as it grows and
        // would leave earlier spans dangling.
        ranges.push_back(RangeEdit{row.pos, removed, {}});
        changes.push_back(Change{write.row, static_cast<int32_t>(size) - removed, at, size});
    }
    // The buffer is final from here on. Ranges and changes were appended in pairs, so one index
    // serves both.
    for (size_t k = 0; k < ranges.size(); ++k)
        ranges[k].bytes = std::span<const uint8_t>(written).subspan(changes[k].at, changes[k].size);
    const SaveDocument::EditGroup group(doc, "Set Variable");
    // A batch that changes nothing skips the replacement and still succeeds. After a failure, or
    // when the save was closed by it, the rows are left as they were.
    if (!ranges.empty() && (!doc.replaceRanges(ranges) || !doc.loaded()))
        return false;

    for (const VariableWrite& write : last) {
        rows_[write.row].kind = VariableKind::Fixnum;
        rows_[write.row].value = write.value;
    }
    // every row behind a written one moves by what that one grew or shrank
    int32_t moved = 0;
    // Changes ascend by row, so one pass is enough. A row takes the shifts of those before it, and
    // its own delta counts only for those behind: with +3 at row 2 and -1 at row 5, rows 3 to 5
    // move by 3 and later ones by 2.
    auto change = changes.begin();
    for (size_t r = 0; r < rows_.size(); ++r) {
        rows_[r].pos += moved;
        if (change != changes.end() && change->row == r)
            moved += (change++)->delta;
    }
    // The shifted positions match the save again, so the next write needs no new walk unless
    // something else edits it first.
    revision_ = doc.revision();
    return true;
}

std::string variableCaption(int64_t number, const Settings& settings)
{
    std::string caption = switchNumberText(number);
    // the name is appended where it lies: a page captions thousands of rows
    const NameTable& names = settings.VariableNames;
    // An entry with an empty name is treated like a missing one, so the caption remains the number
    // alone.
    if (const std::optional<size_t> entry = names.find(std::to_string(number)); entry && !names.value(*entry).empty()) {
        caption.reserve(caption.size() + 3 + names.value(*entry).size());
        caption += " - ";
        caption += names.value(*entry);
    }
    return caption;
}

std::vector<std::string> variableCaptions(const VariableEditor& editor, const Settings& settings)
{
    std::vector<std::string> captions;
    captions.reserve(editor.count());
    for (size_t r = 0; r < editor.count(); ++r)
        captions.push_back(variableCaption(static_cast<int64_t>(r), settings));
    return captions;
}

std::optional<size_t> findCaption(const std::vector<std::string>& captions, std::string_view text, size_t first)
{
    // An empty text would match at the start of any caption, so it is refused before the search.
    if (text.empty())
        return std::nullopt;
    const auto same = [](char a, char b) { return foldAscii(static_cast<uint8_t>(a)) == foldAscii(static_cast<uint8_t>(b)); };
    // The search does not wrap round: it ends at the last caption, and a start at or beyond the
    // end finds nothing. Letter case is ignored as far as foldAscii folds it.
    for (size_t r = first; r < captions.size(); ++r) {
        if (std::search(captions[r].begin(), captions[r].end(), text.begin(), text.end(), same) != captions[r].end())
            return r;
    }
    return std::nullopt;
}

} // namespace quarlo
