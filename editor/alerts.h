// The editor's alert texts: every refusal of the core and of the editor's own
// commands is worded here, and nowhere else.
#pragma once
#include <string>

#include "core/library.h"

constexpr const char* ABOUT_TEXT = "Morvek|07/11/02";  // the about alert's two lines

// The alert string "[0][line|line][OK]" of a refused result; empty for
// RESULT_OK and RESULT_DECLINED, which show nothing.
std::string alert_text(const CoreResult& result);

// The name an alert gives a file: the path's last part, cut to 32 characters,
// with '|', '[' and ']' (which would break the alert string apart) as '_'.
std::string alert_file_name(const std::string& path);

// Why a file failed, in a few words: the refusal ("not a file", "larger than
// 256 MiB", "write-protected"), else the errno text; empty when neither is known.
std::string file_failure_reason(const CoreResult& result);
