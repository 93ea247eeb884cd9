#pragma once

#include "MarshalReader.h"
#include "Message.h"
#include "MessageCatalog.h"

#include <string>
#include <string_view>

namespace quarlo {

// What a value is, as marshalKindWords and MarshalStructure::kindWords say it ("a String",
// "an Array", "a Game_Party object", "nil"), by message id: the English words stay theirs.
inline Message kindMessage(char type)
{
    const std::string words = marshalKindWords(type);
    const std::string name(marshalTypeName(type));
    if (words == "a " + name)
        return Message(msg::KindA, {name});
    if (words == "an " + name)
        return Message(msg::KindAn, {name});
    return Message::plain(words); // nil, true, false: Ruby's own words
}

inline Message kindMessage(const MarshalStructure& s, int32_t node)
{
    const char type = s.nodes[static_cast<size_t>(node)].type;
    if (type != 'o')
        return kindMessage(type);
    const std::string words = s.kindWords(node);
    const std::string name(s.nameOf(node));
    return words == "a " + name + " object" ? Message(msg::KindObject, {name}) : Message::plain(words);
}

// Why the walk found a dump broken, by message id where the reason is one the walk gives.
inline Message damageReasonMessage(const std::string& reason)
{
    for (const char* id : {msg::DamageEndsEarly, msg::DamageNegativeLength, msg::DamageNegativeCount,
                           msg::DamageSymbolExpected, msg::DamageSymbolLink, msg::DamageObjectLink, msg::DamageNoDump,
                           msg::DamageEndsBeforeOldEnd, msg::DamageOutsideImage, msg::DamageDumpsApart}) {
        if (reason == id)
            return Message(id);
    }
    const std::string_view unknown = "an unknown type byte 0x";
    if (reason.starts_with(unknown))
        return Message(msg::DamageUnknownType, {reason.substr(unknown.size())});
    return Message::plain(reason);
}

} // namespace quarlo
