/*
 * Loads the stream names into a table indexed from 1 and hands them out trimmed. The table is
 * const once returned, and both functions check an index against kReaches before touching the
 * array.
 */
#include "streams/stream_names.h"

#include "common/fault.h"
#include "common/free_format_reader.h"
#include "common/whole_line.h"
#include "streams/statements.h"

namespace streams {

std::unique_ptr<const StreamNames> read_stream_names(common::ProgramFrame& frame,
                                                     const ScenarioParameters& p) {
  // The names' own constructors blank every entry: nothing to value-initialize.
  auto names = std::make_unique_for_overwrite<StreamNames>();
  common::Channel& in = frame.open(stmt::kOpenStreamNameFile, 1, p.stream_name_file.view(),
                                   common::OpenMode::Default, common::Use::Input);
  common::Text<80> head;  // the file's first value says nothing Brenlow needs
  common::read_free_format(in, stmt::kReadStreamNameFileHead, head);
  // A numseg of 0 or less reads no names and leaves every entry blank; one above kReaches faults
  // at the first index past the table, before that line is read.
  for (long i = 1; i <= p.numseg; ++i) {
    common::check_bounds(stmt::kCheckStreamNameIndex, "chstrm", 1, i, 1, kReaches);
    common::read_line(in, stmt::kReadStreamName, names->chstrm[i - 1]);
  }
  frame.close(stmt::kCloseStreamNameFile, 1);
  return names;
}

// The caller passes its own statement number, so a fault names the place of the lookup. The view
// points into names, which must outlive it.
std::string_view stream_name(int statement, const StreamNames& names, long i) {
  common::check_bounds(statement, "chstrm", 1, i, 1, kReaches);
  return names.chstrm[i - 1].trimmed();
}

}  // namespace streams
