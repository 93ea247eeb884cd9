#include "CliTree.h"

#include "JsonWriter.h"
#include "TextBytes.h"

namespace quarlo::cli {

namespace {

std::string pathOrPlace(ObjectTree& tree, ObjectRef ref)
{
    const std::optional<SavePath> path = tree.pathOf(ref);
    return path ? savePathText(*path) : "#" + std::to_string(ref.dump) + " at byte " + std::to_string(tree.offsetOf(ref));
}

void textRows(ObjectTree& tree, ObjectRef ref, const std::string& name, int level, std::optional<int> depth, std::string& out)
{
    const ValueDescription d = tree.describe(ref);
    out.append(static_cast<size_t>(level) * 2, ' ');
    out += name;
    if (d.type == "link") {
        out += " -> " + d.text + "\n";
        return;
    }
    const size_t rows = tree.rowCount(ref);
    if (rows == 0 && d.type != "Array" && d.type != "Hash") {
        out += " = ";
        out += d.type == "String" ? (d.utf8 ? "\"" + d.text + "\"" : "bytes " + d.text) : d.text;
        out += "\n";
        return;
    }
    out += " : " + (d.type == "Array" || d.type == "Hash" ? d.text : d.type) + "\n";
    if (depth && level >= *depth)
        return;
    for (size_t r = 0; r < rows; ++r) {
        const ObjectRef child = *tree.row(ref, r);
        textRows(tree, child, tree.nameOf(child), level + 1, depth, out);
    }
}

void jsonValue(ObjectTree& tree, ObjectRef ref, int level, std::optional<int> depth, JsonWriter& json)
{
    const ValueDescription d = tree.describe(ref);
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
    const size_t rows = tree.rowCount(ref);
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
        json.field("path", pathOrPlace(tree, ref));
        json.endObject();
        return;
    }
    if (type == "Array") {
        json.beginArray();
        for (size_t r = 0; r < rows; ++r)
            jsonValue(tree, *tree.row(ref, r), level + 1, depth, json);
        json.endArray();
        return;
    }
    if (type == "Hash") {
        json.beginObject();
        json.key("hash");
        json.beginArray();
        std::optional<ObjectRef> defaultValue;
        for (size_t r = 0; r < rows; ++r) {
            const ObjectRef child = *tree.row(ref, r);
            const std::optional<ObjectRef> key = tree.keyOf(child);
            if (!key) { // the default has no key
                defaultValue = child;
                continue;
            }
            json.beginArray();
            jsonValue(tree, *key, level + 1, std::nullopt, json);
            jsonValue(tree, child, level + 1, depth, json);
            json.endArray();
        }
        json.endArray();
        if (defaultValue) {
            json.key("default");
            jsonValue(tree, *defaultValue, level + 1, depth, json);
        }
        json.endObject();
        return;
    }
    // an object, a struct, a user class's data: by class, what it holds by name
    json.beginObject();
    json.field("class", type);
    json.key("ivars");
    json.beginObject();
    for (size_t r = 0; r < rows; ++r) {
        const ObjectRef child = *tree.row(ref, r);
        json.key(tree.nameOf(child));
        jsonValue(tree, child, level + 1, depth, json);
    }
    json.endObject();
    json.endObject();
}

} // namespace

std::string treeText(ObjectTree& tree, const TreeRequest& request)
{
    std::string out;
    if (request.start) {
        const std::optional<SavePath> path = tree.pathOf(*request.start);
        textRows(tree, *request.start, path ? savePathText(*path) : tree.nameOf(*request.start), 0, request.depth, out);
        return out;
    }
    for (size_t d = 0; d < tree.dumpCount(); ++d)
        textRows(tree, tree.dumpRow(d), tree.nameOf(tree.dumpRow(d)), 0, request.depth, out);
    return out;
}

std::string treeJson(ObjectTree& tree, const TreeRequest& request)
{
    JsonWriter json;
    if (request.start) {
        jsonValue(tree, *request.start, 0, request.depth, json);
    } else {
        json.beginArray();
        for (size_t d = 0; d < tree.dumpCount(); ++d)
            jsonValue(tree, tree.dumpRow(d), 0, request.depth, json);
        json.endArray();
    }
    return json.take();
}

} // namespace quarlo::cli
