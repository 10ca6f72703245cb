// The editor's alert texts: every refusal of the core and of the editor's own
// commands is worded here, and nowhere else.
#pragma once
#include <ctime>
#include <string>

#include "core/flows.h"
#include "core/library.h"

constexpr const char* ABOUT_TEXT = "Morvek|07/11/02";  // the about alert's two lines

// The alert string "[0][line|line][OK]" of a refused result; empty for
// RESULT_OK and RESULT_DECLINED, which show nothing. A file that could not be
// created or written has why on a third line, when that is known.
std::string alert_text(const CoreResult& result);

// The name an alert gives a file: the path's last part, cut to 32 characters,
// with '|', '[' and ']' (which would break the alert string apart) as '_'.
std::string alert_file_name(const std::string& path);

// What a frame just stored does not show of its picture: "[1][Frame N: P
// pixels changed|...][OK]", a line for each cause (at most 5 lines of 32
// characters); empty when it shows the picture exactly.
std::string frame_changes_text(const FrameChanges& changes);

// [SECTION] The editor's questions and notices about unsaved work

// Save's question before it replaces a file: "[2][NAME exists.|Replace
// it?][Replace|Cancel]", or with "changed on disk." for the library's own file
// that another program changed; the name on a line of its own when the first
// line would pass an alert's 32 characters.
std::string replace_question_text(const std::string& path, bool changed_on_disk);

// The offer at start: "[1][Unsaved library from|DD.MM. HH:MM|kept in the
// unsaved folder.][Reuse|Later]" for the local time when (the time on a line
// of its own, as with it the first line would pass 32 characters).
std::string recovery_question_text(std::time_t when);

// "[1][Can't keep unsaved work|REASON][OK]", the reason cut to one line.
std::string keep_problem_text(const std::string& reason);

// At Exit, when the work cannot be kept: "[1][Can't keep unsaved work|REASON|Save
// it before you quit?][Quit|Back]", the reason cut to one line.
std::string exit_keep_problem_text(const std::string& reason);

// Save was chosen with the mask's wildcards still in the name.
constexpr const char* NAME_NEEDED_TEXT = "[1][Type a name for|the library][OK]";
