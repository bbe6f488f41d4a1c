#include "streams/stream_names.h"

#include "common/fault.h"
#include "common/free_format_reader.h"
#include "common/whole_line.h"
#include "streams/statements.h"

namespace streams {

void read_stream_names(common::ProgramFrame& frame, StreamScenario& s) {
  common::Channel& in = frame.open(stmt::kOpenStreamNameFile, 1, s.stream_name_file.view(),
                                   common::OpenMode::Default, common::Use::Input);
  common::Text<80> head;  // the file's first value says nothing Brenlow needs
  common::read_free_format(in, stmt::kReadStreamNameFileHead, head);
  for (long i = 1; i <= s.numseg; ++i) {
    common::check_bounds(stmt::kCheckStreamNameIndex, "chstrm", 1, i, 1, kReaches);
    common::read_line(in, stmt::kReadStreamName, s.chstrm[i - 1]);
  }
  frame.close(stmt::kCloseStreamNameFile, 1);
}

std::string_view stream_name(int statement, const StreamScenario& s, long i) {
  common::check_bounds(statement, "chstrm", 1, i, 1, kReaches);
  return s.chstrm[i - 1].trimmed();
}

}  // namespace streams
