#pragma once

#include <QByteArray>
#include <QObject>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace quarlo::test {

// A control of the window by its object name, as a user finds it by its caption. A missing
// one ends the test run at once: every later step would only report a null pointer.
template <typename T>
T* child(const QObject* root, const char* name)
{
    T* found = root ? root->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!found) {
        std::fprintf(stderr, "no control named %s of the expected type\n", name);
        std::abort();
    }
    return found;
}

template <typename T, typename U>
T* child(const std::unique_ptr<U>& root, const char* name)
{
    return child<T>(root.get(), name);
}

} // namespace quarlo::test
