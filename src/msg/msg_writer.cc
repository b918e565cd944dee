// The attach message writer and the numbering of message files.
#include "msg/msg_writer.h"

int16_t NextMsgNumber(const DirText& dir) {
  (void)dir;
  return 1;
}

void WriteAttachMsg(uint16_t attribute_base, const Text& subject, const Text& to_name) {
  (void)attribute_base;
  (void)subject;
  (void)to_name;
}
