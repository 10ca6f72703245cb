// The editor's one session: the library and everything the editor knows of
// it for a run (its settings, preview, history, file, revisions, autosave,
// the selector's buffers). Commands, the display, cycling and the unsaved
// work all get it passed in; the layer's and the toolkit's hooks, which call
// up without one, reach it through current_session().
//
// Thread rule: only the thread that made the session (the main thread)
// touches it. The layer's other threads never call into the editor: the
// layer runs its keep hook on the main thread alone, and the toolkit runs its
// wait hook inside the main thread's waits. When the main thread cannot come
// to keep the work, what it autosaved last is what the next start adopts.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/encode.h"
#include "core/file_io.h"
#include "core/flows.h"
#include "core/preview.h"
#include "editor/history.h"
#include "toolkit/fsel.h"

// The decoded frame being shown and the decoder's buffers, kept between
// preview steps so that a running preview does not allocate once its largest
// frame has been seen.
struct FrameView {
    std::vector<uint8_t> decoded;
    DecodeScratch buffers;
};

// This editor's autosave file and what it holds.
struct Autosave {
    std::string path;               // empty before the first write
    FileLock lock;                  // held on it while the editor runs
    int64_t written_revision = -1;  // the revision it holds
    int64_t failed_revision = -1;   // a write of this revision failed: wait for the next change
    bool pending = false;           // a change not yet written was seen
    int64_t changed_at = 0;         // when that change was seen, in milliseconds
    int64_t written_at = INT64_MIN / 2;
    bool writing = false;  // a write is under way (its failure alert waits)
};

// A kept file of a library this editor replaced, held while it runs.
struct HeldKept {
    std::string path;
    FileLock lock;
};

struct EditorSession {
    EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    pid_t thread;  // the thread that made it, the only one that touches it

    // [SECTION] The library and how it is shown
    Workspace workspace;       // the library, its frame settings and base picture, the picture being cut
    PreviewState preview;      // the preview's place; a cleared library starts it afresh
    FrameView view;            // the frame last decoded for the screen
    int16_t timer_events = 0;  // timer events since start; wraps 32767 -> -32768
    std::string shown_title;   // what the window's title shows

    // [SECTION] Its history and its file
    UndoHistory history;
    LibraryOrigin origin;       // the library's file, part of every state
    int64_t revision = 0;       // the file content's revision; every command that changes the content gives a new one
    int64_t last_revision = 0;  // revisions are never given twice
    int64_t last_opened = 0;    // the number of the last New or Reuse
    // what each file holds as this editor last read or wrote it, by revision
    std::map<std::string, int64_t> file_revisions;
    // while a command runs: the library as the last finished command left it
    const LibrarySnapshot* command_before = nullptr;

    // [SECTION] The file selector's buffers
    char file_path[FSEL_PATH_BYTES] = "";  // directory of New, Add and Reuse
    char save_path[FSEL_PATH_BYTES] = "";  // directory of Save
    char file_name[FSEL_NAME_BYTES] = "";  // the name field, preset with the mask

    // [SECTION] Unsaved work
    Autosave autosave;
    std::deque<HeldKept> held_kept;  // kept files of replaced libraries, held while this editor runs
    bool problem_told = false;       // a problem keeping work was told; not again until keeping works
    std::string problem_pending;     // a problem to tell at the command loop, where an alert can go up
    bool kept_at_end = false;        // the ending's keeping was done
};

// The library as the last finished command left it: while a command runs the
// library it started from, else the workspace's; with its revision and file.
struct FinishedState {
    const TileLibrary& library;
    int64_t revision;
    const LibraryOrigin& origin;
};
FinishedState finished_state(const EditorSession& session);

// The one "unsaved" rule: a library with frames whose file does not hold it
// (no file, or the file holds another revision). An empty library is never
// unsaved work.
bool state_unsaved(const EditorSession& session, const TileLibrary& library, int64_t revision,
                   const LibraryOrigin& origin);

// The finished state is unsaved work.
bool library_unsaved(const EditorSession& session);

// The session of the running editor, made current by a CurrentSession; null
// when none is, or when asked from another thread than its own.
EditorSession* current_session();

// Makes a session current for its lifetime (run_editor, tests).
class CurrentSession {
public:
    explicit CurrentSession(EditorSession& session);
    ~CurrentSession();
    CurrentSession(const CurrentSession&) = delete;
    CurrentSession& operator=(const CurrentSession&) = delete;

private:
    EditorSession* previous;
};

// Checks (in the test and sanitizer builds) that this is the session's thread.
void check_session_thread(const EditorSession& session);
