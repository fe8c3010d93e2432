#include <string.h>

#include "system/error_text.h"

std::string ErrorText(int error) {
  char buffer[256] = {};
  // GNU's strerror_r gives its text, which may or may not be the buffer.
  return strerror_r(error, buffer, sizeof(buffer));
}
