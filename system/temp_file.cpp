/*
 * Removes each plain file in folder that is named as our temporary and that LeftBehind judges left
 * behind.
 */
#include "system/temp_file.h"

#include <string_view>

void RemoveStaleTemporaries(const NativeName& folder) {
  const TemporaryOwner self = ThisProcessOwner();
  ListFolderEntries(folder, [&self](const FolderEntry& entry) {
    TemporaryOwner owner;
    if (!ParseTemporaryName(std::basic_string_view<NativeName::value_type>(entry.Name), owner)) return;
    // Negative means not a plain file: it is kept.
    const int64_t age = entry.PlainFileAge();
    if (age >= 0 && LeftBehind(owner, self, age, [&owner] { return MakerOf(owner); })) entry.Remove();
  });
}
