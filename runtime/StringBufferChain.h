// What StringBuffer's changing methods return: the buffer itself, seen through a base that only chains the
// next call (->) or becomes a counted reference (JavaPtr). It is returned by reference and can be neither
// copied nor moved, so the ways of keeping it that would outlive the buffer do not compile: a variable
// declared auto, a function with a deduced return type and a lambda capturing it by value. Kept in a
// JavaPtr, the buffer lives on; discarded or chained, it costs no count.
#pragma once

#include <type_traits>

#include "runtime/JavaPtr.h"

namespace java::lang {

class StringBuffer;

class StringBufferChain {
public:
    StringBufferChain(const StringBufferChain&) = delete;
    StringBufferChain(StringBufferChain&&) = delete;
    StringBufferChain& operator=(const StringBufferChain&) = delete;
    StringBufferChain& operator=(StringBufferChain&&) = delete;

    // Both are defined after StringBuffer, which they need whole.
    StringBuffer* operator->() noexcept;
    template <class T>
    requires std::is_convertible_v<StringBuffer*, T*>
    operator JavaPtr<T>();

protected:
    StringBufferChain() noexcept = default;
    ~StringBufferChain() = default;
};

}  // namespace java::lang
