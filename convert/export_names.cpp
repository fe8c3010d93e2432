/*
 * Derives the DIF file names for an export and decides, by file identity rather than by name,
 * whether a target may be written. A target is refused when it is the log itself or a file written
 * earlier in the same run.
 */
#include "convert/export_names.h"

#include <algorithm>

#include "convert/path_ops.h"
#include "convert/text_rules.h"

namespace {

std::u16string FileNumberText(int64_t number) {
  // At least two digits, never cut: "_99.dif" is followed by "_100.dif".
  const std::u16string digits = IntText(number);
  return digits.size() < 2 ? PadLeft(digits, 2, u'0') : digits;
}

}  // namespace

std::vector<std::u16string> ExportFileNames(std::u16string_view logPath, size_t rowCount,
                                            std::u16string_view outputFolder) {
  // The output folder is joined to the stem without inserting a separator, so it must already end
  // in one. An empty folder means the log's own directory is used.
  const std::u16string base =
      (outputFolder.empty() ? DirectoryOf(logPath) : std::u16string(outputFolder)) + StemOf(logPath);
  const auto rows = static_cast<int64_t>(rowCount);
  if (rows <= kRowsPerFile) return {base + u".dif"};
  std::vector<std::u16string> names;
  // Rounds up: 65537 rows give 2 files, "_01.dif" and "_02.dif", while exactly 65536 rows return
  // early with one plain ".dif" name.
  const int64_t files = (rows + kRowsPerFile - 1) / kRowsPerFile;
  for (int64_t n = 1; n <= files; ++n) names.push_back(base + u"_" + FileNumberText(n) + u".dif");
  return names;
}

std::u16string ForbiddenTarget(const std::u16string& name, const FileId& log,
                               const std::vector<FileId>& writtenBefore) {
  FileId existing;
  // When name has no identity to look up, for instance because nothing exists there yet, it may be
  // written.
  if (!FileIdOf(name, existing)) return {};
  // The log is compared only when its identity is known.
  if (log.Known() && existing == log) return u"the output would replace the log itself";
  if (std::find(writtenBefore.begin(), writtenBefore.end(), existing) != writtenBefore.end()) {
    return u"the output would replace a file written earlier in this run";
  }
  return {};
}
