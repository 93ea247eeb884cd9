#include "CliTree.h"

#include "JsonWriter.h"
#include "SaveDocument.h"
#include "TextBytes.h"
#include "ValueCodec.h"

#include <unordered_map>

namespace quarlo::cli {

namespace {

bool isWrapper(char type)
{
    return type == 'I' || type == 'C' || type == 'e';
}

bool isContainer(char type)
{
    return type == '[' || type == '{' || type == '}' || type == 'o' || type == 'S' || type == 'U';
}

// Texts are appended piece by piece: GCC 12 warns falsely of "literal" + std::string at -O3.
std::string enclosed(char open, std::string_view inner, char close)
{
    std::string text(1, open);
    text += inner;
    text += close;
    return text;
}

std::string placeText(size_t dump, int32_t offset, std::string_view at = " at byte ")
{
    std::string text = "#";
    text += std::to_string(dump);
    text += at;
    text += std::to_string(offset);
    return text;
}

// Prints a value and all it holds from one walk of its bytes that keeps every node, as the
// tree's rows would show them: asking the tree row by row costs a walk and an entry per row.
// Only what the walk cannot tell as the tree does is asked of the tree: where a link leads, a
// hash key holding a link, a value cut short by damage or nested past what the walk kept.
class TreePrinter {
public:
    // sink: where the text goes, a piece at a time
    TreePrinter(ObjectTree& tree, std::optional<int> depth, std::ostream& sink)
        : tree_(tree), bytes_(tree.document().image().bytes()), depth_(depth), sink_(sink)
    {
    }

    // Passes on what was made so far.
    void drain(std::string& text)
    {
        sink_.write(text.data(), static_cast<std::streamsize>(text.size()));
        text.clear();
    }

    void text(ObjectRef start, const std::string& name, std::string& out)
    {
        Row root = begin(start);
        out_ = &out;
        textRow(root, name, 0);
    }

    void json(ObjectRef start, JsonWriter& json)
    {
        Row root = begin(start);
        json_ = &json;
        jsonRow(root, 0, depth_);
    }

private:
    // A row being printed: its value's node in the walk (-1 when only the tree reads it), and
    // its row in the tree, named only when it is asked for.
    struct Row {
        int32_t node = -1;
        std::optional<ObjectRef> ref;
        Row* parent = nullptr;
        size_t row = 0;
        bool key = false; // a hash key: parent is the row of its value
    };

    // A path step; a hash key's literal is read only when a path is asked for.
    struct Step {
        enum class Kind { Step, Key, NoPath, AskTree } kind = Kind::Step;
        PathStep step;
        int32_t keyNode = -1;
    };

    // The rows of a node of the walk, one after another: the key (or name) and value nodes.
    class Rows {
    public:
        Rows(const MarshalStructure& w, int32_t core) : w_(w)
        {
            const MarshalNode& c = at(core);
            type_ = c.type;
            complete_ = c.complete;
            end_ = c.next;
            next_ = core + 1;
            if ((type_ == 'o' || type_ == 'S' || type_ == 'U') && next_ < end_)
                next_ = skip(next_); // the class symbol
            if (!isContainer(type_))
                next_ = end_;
        }
        char type() const { return type_; }
        // The next row's key (or name) and value nodes, -1 where the walk has none; false past
        // the last.
        bool next(int32_t& key, int32_t& value, bool& isDefault)
        {
            key = -1;
            value = -1;
            isDefault = false;
            if (next_ < 0 || next_ >= end_)
                return false;
            if (type_ == '[' || type_ == 'U') {
                value = next_;
                next_ = type_ == 'U' ? -1 : skip(next_);
                return true;
            }
            key = next_;
            next_ = skip(next_);
            if (next_ < 0 || next_ >= end_) {
                if (type_ == '}' && complete_) { // the default has no key
                    value = key;
                    key = -1;
                    isDefault = true;
                }
                next_ = -1;
                return true;
            }
            value = next_;
            next_ = skip(next_);
            return true;
        }

    private:
        const MarshalNode& at(int32_t n) const { return w_.nodes[static_cast<size_t>(n)]; }
        int32_t skip(int32_t n) const { return at(n).next > n ? at(n).next : -1; }

        const MarshalStructure& w_;
        char type_ = 0;
        bool complete_ = false;
        int32_t next_ = -1;
        int32_t end_ = 0;
    };

    Row begin(ObjectRef start)
    {
        dump_ = start.dump;
        // asked first, as a dump's root is described from its first bytes before its walk
        rootDescription_ = tree_.describe(start);
        prefix_ = tree_.pathOf(start);
        steps_.clear();
        noPath_ = 0;
        askTree_ = 0;
        links_.clear();
        walk_ = MarshalStructure{};
        const std::optional<ObjectTree::Extent> extent = tree_.extentOf(start);
        const MarshalStructure* symbols = tree_.symbolsOf(start.dump);
        if (extent && symbols) {
            MarshalReadOptions options;
            // past the depth only whether a container holds rows is asked, and the keys
            if (depth_)
                options.keepDepth = *depth_ + 4;
            // as the document reserves for a dump's walk: room not touched costs no memory
            else if (extent->complete && extent->end > extent->start.pos)
                options.reserveNodes = static_cast<size_t>(extent->end - extent->start.pos) / 2 + 16;
            walk_ = readMarshalValues(bytes_, *symbols, extent->start, 1, options);
        }
        Row root;
        root.node = walk_.nodes.empty() ? -1 : 0;
        root.ref = start;
        return root;
    }

    const MarshalNode& node(int32_t n) const { return walk_.nodes[static_cast<size_t>(n)]; }

    ObjectRef refOf(Row& r)
    {
        if (!r.ref) {
            const ObjectRef parent = refOf(*r.parent);
            r.ref = (r.key ? tree_.keyOf(parent) : tree_.row(parent, r.row)).value_or(ObjectRef{dump_, -1});
        }
        return *r.ref;
    }

    // The value a wrapper holds, or -1 when the walk did not keep it whole.
    int32_t core(int32_t n) const
    {
        const int32_t c = wrappedValue(walk_, n);
        const MarshalNode& m = node(c);
        if (isWrapper(m.type) || (isContainer(m.type) && !m.childrenKept))
            return -1;
        return c;
    }

    // Whether the walk tells the row as the tree does.
    bool fast(const Row& r) const
    {
        if (r.node < 0)
            return false;
        const MarshalNode& m = node(r.node);
        if (!m.complete)
            return false;
        if (isWrapper(m.type))
            return m.childrenKept && core(r.node) >= 0;
        return !isContainer(m.type) || m.childrenKept;
    }

    // A key the walk holds whole and without links: its literal is read from the walk.
    bool plainKey(int32_t k) const
    {
        if (k < 0)
            return false;
        const int32_t end = node(k).next;
        for (int32_t n = k; n < end; ++n) {
            const MarshalNode& m = node(n);
            if (!m.complete || m.type == '@' || ((isContainer(m.type) || isWrapper(m.type)) && !m.childrenKept))
                return false;
        }
        return end > k;
    }

    std::string linkText(int32_t n)
    {
        const std::optional<FixnumBody> number = decodeFixnum(bytes_, static_cast<size_t>(node(n).start) + 1);
        if (!number)
            return "?";
        const auto found = links_.find(number->value);
        if (found != links_.end())
            return found->second;
        std::string where = "?";
        if (const std::optional<ObjectRef> target = tree_.objectRow(dump_, number->value)) {
            const std::optional<SavePath> path = tree_.pathOf(*target);
            where = path ? savePathText(*path) : placeText(dump_, tree_.offsetOf(*target), " at ");
        }
        return links_.emplace(number->value, std::move(where)).first->second;
    }

    // What the tree's describe says of a value the walk holds.
    ValueDescription describe(int32_t n)
    {
        const MarshalNode& m = node(n);
        switch (m.type) {
        case '@': return {"link", linkText(n), true};
        case '[':
        case '{':
        case '}': {
            const std::optional<FixnumBody> count = decodeFixnum(bytes_, static_cast<size_t>(m.start) + 1);
            const std::string size = std::to_string(count ? count->value : 0);
            return m.type == '[' ? ValueDescription{"Array", "Array(" + size + ")", true}
                                 : ValueDescription{"Hash", "Hash(" + size + ")", true};
        }
        case 'o':
        case 'S':
        case 'u':
        case 'U':
        case 'd':
        case 'C':
        case 'e': {
            std::string name(walk_.symbolText(m.symbol));
            if (m.type == 'o' || !name.empty())
                return {name, name, true};
            const std::string type(marshalTypeName(m.type));
            return {type, type, true};
        }
        case 'I':
            if (static_cast<size_t>(m.start) + 1 < bytes_.size() && bytes_[static_cast<size_t>(m.start) + 1] == '"')
                return describeValue(walk_, n, bytes_);
            return {"Object", "Object", true};
        default: return describeValue(walk_, n, bytes_);
        }
    }

    size_t rowCount(int32_t n) const
    {
        const MarshalNode& m = node(n);
        if (!isContainer(m.type) && !isWrapper(m.type))
            return 0;
        Rows rows(walk_, core(n));
        size_t count = 0;
        int32_t k = 0;
        int32_t v = 0;
        bool d = false;
        while (rows.next(k, v, d))
            ++count;
        return count;
    }

    Step stepOf(char type, size_t row, int32_t key, bool isDefault) const
    {
        Step step;
        switch (type) {
        case '[':
            step.step.kind = PathStep::Kind::Index;
            step.step.index = static_cast<int64_t>(row);
            break;
        case '{':
        case '}':
            step.kind = isDefault ? Step::Kind::NoPath : Step::Kind::Key;
            step.keyNode = key;
            break;
        case 'o':
        case 'S': {
            const std::string_view name = walk_.symbolText(node(key).symbol);
            step.step.kind = PathStep::Kind::Ivar;
            std::string ivar;
            ivar.reserve(name.size() + 1);
            if (!name.starts_with('@'))
                ivar.push_back('@');
            ivar.append(name);
            step.step.name = std::move(ivar);
            break;
        }
        default: step.kind = Step::Kind::NoPath; break;
        }
        return step;
    }

    // What the tree's nameOf says of a row the walk holds.
    std::string nameOf(char type, size_t row, int32_t key, bool isDefault, Row& child)
    {
        switch (type) {
        case '[': return enclosed('[', std::to_string(row), ']');
        case '{':
        case '}': {
            if (isDefault)
                return "default";
            if (!plainKey(key))
                return tree_.nameOf(refOf(child));
            if (const std::optional<PathLiteral> literal = keyLiteral(walk_, key, bytes_))
                return enclosed('{', literalText(*literal), '}');
            return enclosed('{', describe(key).text, '}');
        }
        case 'o':
        case 'S': return std::string(walk_.symbolText(node(key).symbol));
        default: return "data";
        }
    }

    void push(Step step)
    {
        if (step.kind == Step::Kind::NoPath)
            ++noPath_;
        else if (step.kind == Step::Kind::AskTree)
            ++askTree_;
        steps_.push_back(std::move(step));
    }

    void pop()
    {
        if (steps_.back().kind == Step::Kind::NoPath)
            --noPath_;
        else if (steps_.back().kind == Step::Kind::AskTree)
            --askTree_;
        steps_.pop_back();
    }

    // What the tree's pathOf gives of the row, or its place when it has no path.
    std::string pathText(Row& r)
    {
        bool ask = askTree_ > 0 || !fast(r);
        for (size_t s = 0; s < steps_.size() && !ask; ++s)
            ask = steps_[s].kind == Step::Kind::Key && !plainKey(steps_[s].keyNode);
        if (ask) {
            const ObjectRef ref = refOf(r);
            const std::optional<SavePath> path = tree_.pathOf(ref);
            return path ? savePathText(*path) : placeText(ref.dump, tree_.offsetOf(ref));
        }
        if (noPath_ == 0 && prefix_) {
            SavePath path = *prefix_;
            bool whole = true;
            for (const Step& s : steps_) {
                if (s.kind != Step::Kind::Key) {
                    path.steps.push_back(s.step);
                    continue;
                }
                std::optional<PathLiteral> literal = keyLiteral(walk_, s.keyNode, bytes_);
                if (!literal) {
                    whole = false;
                    break;
                }
                PathStep step;
                step.kind = PathStep::Kind::Key;
                step.key = std::move(*literal);
                path.steps.push_back(std::move(step));
            }
            if (whole)
                return savePathText(path);
        }
        return placeText(dump_, node(r.node).start);
    }

    // Calls each(child, name, key, isDefault, byTree) for every row of r, from the walk where
    // it holds r whole, else from the tree (rows the walk holds whole printed from the walk).
    template <typename Each>
    void eachRow(Row& r, bool named, Each&& each)
    {
        if (fast(r)) {
            Rows rows(walk_, core(r.node));
            int32_t k = 0;
            int32_t v = 0;
            bool isDefault = false;
            for (size_t i = 0; rows.next(k, v, isDefault); ++i) {
                Row child;
                child.node = v;
                child.parent = &r;
                child.row = i;
                const std::string name = named ? nameOf(rows.type(), i, k, isDefault, child) : std::string();
                push(stepOf(rows.type(), i, k, isDefault));
                each(child, name, k, isDefault, false);
                pop();
            }
            return;
        }
        const ObjectRef ref = refOf(r);
        const size_t count = tree_.rowCount(ref);
        std::optional<Rows> rows;
        if (r.node >= 0 && node(r.node).childrenKept) {
            const int32_t c = wrappedValue(walk_, r.node);
            if (!isWrapper(node(c).type) && (!isContainer(node(c).type) || node(c).childrenKept))
                rows.emplace(walk_, c);
        }
        for (size_t i = 0; i < count; ++i) {
            Row child;
            child.parent = &r;
            child.row = i;
            child.ref = tree_.row(ref, i).value_or(ObjectRef{dump_, -1});
            int32_t k = -1;
            int32_t v = -1;
            bool isDefault = false;
            if (rows && !rows->next(k, v, isDefault))
                rows.reset();
            child.node = v;
            Step step;
            step.kind = Step::Kind::AskTree;
            push(std::move(step));
            each(child, named ? tree_.nameOf(*child.ref) : std::string(), k, false, true);
            pop();
        }
    }

    ValueDescription describeRow(Row& r)
    {
        if (r.parent == nullptr && !r.key)
            return rootDescription_;
        return fast(r) ? describe(r.node) : tree_.describe(refOf(r));
    }
    size_t rowsOf(Row& r) { return fast(r) ? rowCount(r.node) : tree_.rowCount(refOf(r)); }

    void textRow(Row& r, const std::string& name, int level)
    {
        std::string& out = *out_;
        if (out.size() >= DrainAt)
            drain(out);
        const ValueDescription d = describeRow(r);
        out.append(static_cast<size_t>(level) * 2, ' ');
        out += name;
        if (d.type == "link") {
            out += " -> ";
            out += d.text;
            out += '\n';
            return;
        }
        const size_t rows = rowsOf(r);
        if (rows == 0 && d.type != "Array" && d.type != "Hash") {
            out += " = ";
            if (d.type == "String") {
                if (d.utf8) {
                    out += '"';
                    out += d.text;
                    out += '"';
                } else {
                    out += "bytes ";
                    out += d.text;
                }
            } else {
                out += d.text;
            }
            out += '\n';
            return;
        }
        out += " : ";
        out += d.type == "Array" || d.type == "Hash" ? d.text : d.type;
        out += '\n';
        if (depth_ && level >= *depth_)
            return;
        eachRow(r, true, [&](Row& child, const std::string& childName, int32_t, bool, bool) { textRow(child, childName, level + 1); });
    }

    void jsonRow(Row& r, int level, std::optional<int> depth)
    {
        JsonWriter& json = *json_;
        if (json.text().size() >= DrainAt)
            drain(json.text());
        const ValueDescription d = describeRow(r);
        const std::string& type = d.type;
        if (type == "link") {
            json.beginObject();
            json.field("link", d.text);
            json.endObject();
            return;
        }
        if (type == "Fixnum") {
            json.value(static_cast<int64_t>(std::stoll(d.text)));
            return;
        }
        if (type == "true" || type == "false") {
            json.value(type == "true");
            return;
        }
        if (type == "nil") {
            json.null();
            return;
        }
        if (type == "String" || type == "Symbol") {
            const bool text = type == "String" ? d.utf8 : isUtf8(d.text);
            if (type == "String" && text) {
                json.value(d.text);
                return;
            }
            json.beginObject();
            if (type == "Symbol")
                json.field("symbol", d.text.substr(1));
            else
                json.field("bytes", d.text);
            json.endObject();
            return;
        }
        const size_t rows = rowsOf(r);
        const bool container = rows > 0 || type == "Array" || type == "Hash";
        if (!container) {
            // a Bignum or Float as written (JSON numbers need not fit 64 bits), a user class's
            // dump by its class
            if (type == "Bignum" || type == "Float") {
                json.value(d.text);
            } else {
                json.beginObject();
                json.field("class", type);
                json.endObject();
            }
            return;
        }
        if (depth && level >= *depth) {
            json.beginObject();
            json.field("cut", type == "Array" || type == "Hash" ? d.text : type);
            json.field("path", pathText(r));
            json.endObject();
            return;
        }
        if (type == "Array") {
            json.beginArray();
            eachRow(r, false, [&](Row& child, const std::string&, int32_t, bool, bool) { jsonRow(child, level + 1, depth); });
            json.endArray();
            return;
        }
        if (type == "Hash") {
            json.beginObject();
            json.key("hash");
            json.beginArray();
            bool hasDefault = false;
            Row defaultRow;
            eachRow(r, false, [&](Row& child, const std::string&, int32_t key, bool isDefault, bool byTree) {
                Row keyRow;
                keyRow.parent = &child;
                keyRow.key = true;
                keyRow.node = key;
                if (byTree) {
                    const std::optional<ObjectRef> k = tree_.keyOf(*child.ref);
                    isDefault = !k;
                    if (k)
                        keyRow.ref = *k;
                }
                if (isDefault) { // printed behind the pairs; its parent is still r
                    hasDefault = true;
                    defaultRow = child;
                    return;
                }
                json.beginArray();
                jsonRow(keyRow, level + 1, std::nullopt);
                jsonRow(child, level + 1, depth);
                json.endArray();
            });
            json.endArray();
            if (hasDefault) {
                json.key("default");
                Step step;
                step.kind = Step::Kind::NoPath;
                push(std::move(step));
                jsonRow(defaultRow, level + 1, depth);
                pop();
            }
            json.endObject();
            return;
        }
        // an object, a struct, a user class's data: by class, what it holds by name
        json.beginObject();
        json.field("class", type);
        json.key("ivars");
        json.beginObject();
        eachRow(r, true, [&](Row& child, const std::string& name, int32_t, bool, bool) {
            json.key(name);
            jsonRow(child, level + 1, depth);
        });
        json.endObject();
        json.endObject();
    }

    ObjectTree& tree_;
    std::span<const uint8_t> bytes_;
    std::optional<int> depth_;
    size_t dump_ = 0;
    MarshalStructure walk_;
    std::optional<SavePath> prefix_;
    ValueDescription rootDescription_;
    std::vector<Step> steps_;
    int noPath_ = 0;
    int askTree_ = 0;
    std::unordered_map<int64_t, std::string> links_; // by object number: where a link leads
    static constexpr size_t DrainAt = 1 << 20;
    std::ostream& sink_;
    std::string* out_ = nullptr;
    JsonWriter* json_ = nullptr;
};

} // namespace

void writeTreeText(ObjectTree& tree, const TreeRequest& request, std::ostream& out)
{
    std::string text;
    TreePrinter printer(tree, request.depth, out);
    if (request.start) {
        const std::optional<SavePath> path = tree.pathOf(*request.start);
        printer.text(*request.start, path ? savePathText(*path) : tree.nameOf(*request.start), text);
    } else {
        for (size_t d = 0; d < tree.dumpCount(); ++d)
            printer.text(tree.dumpRow(d), tree.nameOf(tree.dumpRow(d)), text);
    }
    printer.drain(text);
}

void writeTreeJson(ObjectTree& tree, const TreeRequest& request, std::ostream& out)
{
    JsonWriter json;
    TreePrinter printer(tree, request.depth, out);
    if (request.start) {
        printer.json(*request.start, json);
    } else {
        json.beginArray();
        for (size_t d = 0; d < tree.dumpCount(); ++d)
            printer.json(tree.dumpRow(d), json);
        json.endArray();
    }
    json.text() += '\n';
    printer.drain(json.text());
}

} // namespace quarlo::cli
