// The names of store files in the data directory: "rs_" + number for a store, "rs_tmp" + number for
// a store being created (or one a killed process left behind), "rs_swap" + number for a save's new
// file and, once swapped in, the store's version before it, kept for the next save to write over until
// the program ends. No scan reads a "rs_swap" file as a store: a kill leaves nothing older there for a
// later start to take.
#pragma once

#include "runtime/JavaPtr.h"

namespace java::io {
class FileOutputStream;
}
namespace java::lang {
class String;
}

namespace javax::microedition::rms {

inline constexpr const char* kStoreFilePrefix = "rs_";
inline constexpr const char* kTemporaryFilePrefix = "rs_tmp";
inline constexpr const char* kSwapFilePrefix = "rs_swap";

// Whether name is prefix followed by nothing but ASCII digits.
bool isNumberedName(const JavaPtr<::java::lang::String>& name, const char* prefix);
// A new file under the first free name of prefix + number from first on, claimed by creating it
// exclusively; null (and no file) when none could be made.
JavaPtr<::java::io::FileOutputStream> claimNumberedFile(const char* prefix, int first,
                                                        JavaPtr<::java::lang::String>& claimed);

}  // namespace javax::microedition::rms
