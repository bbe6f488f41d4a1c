/*
 * Holds one constant set of record layouts that the name reader and the routing rewrite share, so
 * a layout and the value list passed with it must change together.
 */
#pragma once
// Brenlow's fixed record formats, each parsed once on first use.

#include "common/record_format.h"

namespace streams {

struct StreamFormats {
  common::RecordFormat whole_line{"(a)"};
  common::RecordFormat console_line{"(1x,a)"};
  common::RecordFormat monaug_echo{"(1x,a12,1x,12i2)"};
  common::RecordFormat augflow_echo{"(10f8.2)"};
  common::RecordFormat item1{"(4i5,2f10.5,2i5)"};
  common::RecordFormat item1_echo{"(1x,4i5,2f10.5,2i5)"};
  common::RecordFormat reach{"(5i5,f8.1,1x,a)"};
  common::RecordFormat item5_first{"(3i5,30x,a)"};
  common::RecordFormat item5{"(3i5,30x,a,i5)"};
  common::RecordFormat item6a_with_iprior{"(5i5,2f16.2,2F13.7)"};
  common::RecordFormat item6a{"(4i5,2f16.2,2F13.7)"};
  common::RecordFormat item6bc{"(f10.6,f6.2,f10.3,2f10.2)"};
  common::RecordFormat log_line{"(1x,a,i5,1x,3f16.2,1x,a)"};
};

inline const StreamFormats& formats() {
  // The set is built on the first call and lasts until the program ends, so callers may keep
  // references to its members.
  static const StreamFormats parsed;
  return parsed;
}

}  // namespace streams
