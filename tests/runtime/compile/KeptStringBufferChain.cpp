// Compiled, never run: each KEPT_FORM is one way of keeping what a changing method of StringBuffer returns.
// Form 0 keeps it in JavaPtrs and must compile; forms 1 to 3 would hold the buffer without a count and must
// not compile.
#include "runtime/StringBuffer.h"

using java::lang::StringBuffer;

#if KEPT_FORM == 0
JavaPtr<StringBuffer> keptFromLocal() {
    JavaPtr<StringBuffer> b = jnew<StringBuffer>();
    return b->append(1)->append(u'x');
}

int keep() {
    JavaPtr<StringBuffer> sb = jnew<StringBuffer>()->append(2);
    auto lambda = [kept = JavaPtr<StringBuffer>(jnew<StringBuffer>()->append(7))] { return kept->length(); };
    return sb->length() + keptFromLocal()->length() + lambda();
}
#elif KEPT_FORM == 1
int keep() {
    auto sb = jnew<StringBuffer>()->append(2);
    return sb->length();
}
#elif KEPT_FORM == 2
auto keptFromLocal() {
    JavaPtr<StringBuffer> b = jnew<StringBuffer>();
    return b->append(1);
}

int keep() {
    return keptFromLocal()->length();
}
#elif KEPT_FORM == 3
int keep() {
    auto lambda = [kept = jnew<StringBuffer>()->append(7)] { return kept->length(); };
    return lambda();
}
#else
#error "KEPT_FORM names no form"
#endif
