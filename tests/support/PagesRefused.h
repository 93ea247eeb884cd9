#pragma once

#include "SaveDocument.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quarlo::test {

// After page edits on a save without the pages' fields: each refusal told the reason as
// MissingField, and the save is still open and as it was read.
inline void expectPagesRefused(const SaveDocument& doc, const std::vector<Error>& told, const std::vector<uint8_t>& original)
{
    for (const Error& error : told) {
        EXPECT_EQ(error.kind, ErrorKind::MissingField);
        EXPECT_EQ(error.message, doc.pagesProblem());
    }
    EXPECT_TRUE(doc.loaded());
    EXPECT_FALSE(doc.modified());
    EXPECT_EQ(std::vector<uint8_t>(doc.image().bytes().begin(), doc.image().bytes().end()), original);
}

} // namespace quarlo::test
