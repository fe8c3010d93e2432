// The system's words for an error number (errno), safe from any thread.
#pragma once

#include <string>

std::string ErrorText(int error);
