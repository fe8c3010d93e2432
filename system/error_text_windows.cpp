/*
 * strerror_s fills a zeroed buffer; when it fails, a fixed text is returned instead.
 */
#include <string.h>

#include "system/error_text.h"

std::string ErrorText(int error) {
  char buffer[256] = {};
  return strerror_s(buffer, sizeof(buffer), error) == 0 ? std::string(buffer) : std::string("unknown error");
}
